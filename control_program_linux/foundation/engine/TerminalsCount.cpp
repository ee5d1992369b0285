/*
 * Holds the process-wide workplace count and builds station masks from counts and workplace
 * numbers.
 */
#include "foundation/engine/TerminalsCount.h"

namespace {

int g_terminalsCount = 12;

}  // namespace

void setTerminalsCount(int count) { g_terminalsCount = count; }

int terminalsCount() { return g_terminalsCount; }

int maxTerminalsCount() { return 12; }

StationMask stationsMaskOfCount(int count) {
    if (count <= 0)
        return 0;
    if (count >= 32)
        return ~StationMask{0};
    // E.g. count 3 gives 0b111 = 7; counts of 32 and over are handled above because a 32-bit shift
    // by 32 is undefined.
    return (StationMask{1} << count) - 1;
}

StationMask allStationsMask() { return stationsMaskOfCount(terminalsCount()); }

StationMask stationBitOf(int number) {
    // Workplace 1 is bit 0, so number 32 maps to the top bit.
    if (number < 1 || number > 32)
        return 0;
    return StationMask{1} << (number - 1);
}
