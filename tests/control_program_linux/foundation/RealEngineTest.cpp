// The control program against the real libmorvqv.so, copied beside this test
// program, on the sample PC's umockdev test bed and with no service on the
// private bus.

#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"

#include <gtest/gtest.h>

namespace {

TEST(RealEngine, EveryNameResolvesAndCallsAreForwarded) {
    OrvelqvLibRealImplementation engine;
    ASSERT_TRUE(engine.initialize());

    const OQV_STATUS* status = engine.OqvStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->ServiceEnabled, 0);
    EXPECT_EQ(engine.DeviceListFirst(), nullptr);
    EXPECT_EQ(engine.TerminalsList(), nullptr);
    bool needReboot = true;
    EXPECT_EQ(engine.ValidateSettings(nullptr, 0, &needReboot), nullptr);
    EXPECT_FALSE(needReboot);
    // Nothing is enumerated yet, so the multiseat mode cannot be switched.
    EXPECT_FALSE(engine.EnableServices(true, false));
    std::uint32_t data = 0;
    EXPECT_EQ(engine.OqvCallAdminI(AdminContextResetSettings, &data, sizeof data), 1);
    // The engine's clock runs, and never says 0 ("no activity").
    EXPECT_NE(engine.OqvGetTickCount(), 0u);
    EXPECT_EQ(engine.IndicateDevice(nullptr, true), 0);
    EXPECT_EQ(engine.GetSuppInfoBuffer(), nullptr);
    EXPECT_EQ(engine.OqvGetSetPathCaps(nullptr), 0);
    engine.OqvLocalFree(nullptr);
}

}  // namespace
