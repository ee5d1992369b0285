/*
 * Tests the workplace count that terminalsCount and setTerminalsCount share, and the station bit
 * masks derived from it.
 */
#include "model/Terminal.h"
#include "foundation/engine/TerminalsCount.h"

#include <gtest/gtest.h>

namespace {

// Before any records are loaded there are 12 workplaces, so the mask is the low 12 bits, 4095.
TEST(TerminalsCount, TwelveWorkplacesUntilTheRecordsAreLoaded) {
    EXPECT_EQ(terminalsCount(), 12);
    EXPECT_EQ(maxTerminalsCount(), 12);
    EXPECT_EQ(Terminal::allStationsMask(), 4095u);
}

TEST(TerminalsCount, AllStationsMaskForEveryCount) {
    const std::pair<int, StationMask> cases[] = {
        {0, 0u}, {1, 1u}, {3, 7u}, {12, 4095u}, {31, 0x7fffffffu}, {32, 0xffffffffu}, {-1, 0u},
    };
    // A count n gives (1 << n) - 1 (3 gives 7); 32 gives every bit and a negative count gives 0.
    for (const auto& [count, mask] : cases) {
        setTerminalsCount(count);
        EXPECT_EQ(terminalsCount(), count);
        EXPECT_EQ(Terminal::allStationsMask(), mask) << count;
    }
    setTerminalsCount(12);
}

// System (-1) and Inventory (0) have no bit; nor has a number past 32.
TEST(TerminalsCount, BitOfAWorkplace) {
    const std::pair<int, StationMask> cases[] = {
        {-1, 0u}, {0, 0u}, {1, 1u}, {3, 4u}, {12, 0x800u}, {32, 0x80000000u}, {33, 0u}, {-32, 0u},
    };
    // Workplace n owns bit 1 << (n - 1) for n in 1..32, so 3 gives 4 and 12 gives 0x800.
    for (const auto& [number, bit] : cases)
        EXPECT_EQ(stationBitOf(number), bit) << number;
}

}  // namespace
