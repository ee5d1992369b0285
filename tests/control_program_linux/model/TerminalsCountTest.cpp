/*
 * Checks the workplace count, which reads 12 until the records are loaded, and
 * Terminal::allStationsMask(), which has one low bit per workplace: 3 gives 7, 32 gives all bits,
 * and zero or a negative count gives 0.
 */
#include "model/Terminal.h"
#include "model/TerminalsCount.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalsCount, TwelveWorkplacesUntilTheRecordsAreLoaded) {
    EXPECT_EQ(terminalsCount(), 12);
    EXPECT_EQ(maxTerminalsCount(), 12);
    EXPECT_EQ(Terminal::allStationsMask(), 4095u);
}

TEST(TerminalsCount, AllStationsMaskForEveryCount) {
    const std::pair<int, StationMask> cases[] = {
        {0, 0u}, {1, 1u}, {3, 7u}, {12, 4095u}, {31, 0x7fffffffu}, {32, 0xffffffffu}, {-1, 0u},
    };
    for (const auto& [count, mask] : cases) {
        setTerminalsCount(count);
        EXPECT_EQ(terminalsCount(), count);
        EXPECT_EQ(Terminal::allStationsMask(), mask) << count;
    }
    // Puts the count back to 12 so that later tests in the process start from the same state.
    setTerminalsCount(12);
}

}  // namespace
