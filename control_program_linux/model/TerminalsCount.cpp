#include "model/TerminalsCount.h"

#include "model/DevIfc.h"

namespace {

int g_terminalsCount = 12;

}  // namespace

// The mask of all workplaces changes with it, and with it what counts as shared.
void setTerminalsCount(int count) {
    g_terminalsCount = count;
    DevIfc::masksMayHaveChanged();
}

int terminalsCount() { return g_terminalsCount; }

int maxTerminalsCount() { return 12; }

StationMask stationsMaskOfCount(int count) {
    if (count <= 0)
        return 0;
    if (count >= 32)
        return ~StationMask{0};
    return (StationMask{1} << count) - 1;
}

StationMask stationBitOf(int number) {
    if (number < 1 || number > 32)
        return 0;
    return StationMask{1} << (number - 1);
}
