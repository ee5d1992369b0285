// The control program against the real libmorvqv.so, copied beside this test
// program, on the sample PC's umockdev test bed and with no service on the
// private bus.

#include "foundation/DeviceClassIds.h"
#include "foundation/EngineAdminCallback.h"
#include "foundation/OrvelqvLibRealImplementation.h"
#include "foundation/OrvelqvLibSingleton.h"
#include "model/DevEnumerator.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

using namespace DevClassIds;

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
    EXPECT_EQ(engine.OqvGetTickCount(), 0u);
    EXPECT_EQ(engine.GetSuppInfoBuffer(), nullptr);
    EXPECT_EQ(engine.OqvGetSetPathCaps(nullptr), 0);
    engine.OqvLocalFree(nullptr);
}

TEST(RealEngine, DeviceObjectsMirrorTheSamplePc) {
    ensureQtApplication();
    QtMessageCapture quiet;
    // The engine writes its debug logs into the working directory.
    const char* tmp = std::getenv("ORVEL_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    ASSERT_EQ(chdir(tmp), 0);

    auto* engine = new OrvelqvLibRealImplementation();
    ASSERT_TRUE(engine->initialize());
    OrvelqvLibSingleton::setInstance(engine);
    ASSERT_TRUE(engine->OqvInitialize(&engineAdminCallback));
    std::uint32_t data = 0;
    EXPECT_EQ(engine->OqvCallAdminI(AdminContextResetSettings, &data, sizeof data), kAdminContextNotHandled);

    DevEnumerator* enumerator = DevEnumerator::instance();
    const DevIfcList outputs = enumerator->enumDevices(UUID_DEVINTERFACE_DISPLAY_ADAPTER);
    EXPECT_EQ(outputs.size(), 3);
    EXPECT_EQ(enumerator->enumDevices(UUID_DEVINTERFACE_MONITOR).size(), 3);
    EXPECT_EQ(enumerator->enumDevices(UUID_DEVINTERFACE_USB_HUB).size(), 5);
    EXPECT_FALSE(enumerator->enumDevices(UUID_DEVINTERFACE_KEYBOARD).isEmpty());
    EXPECT_FALSE(enumerator->enumDevices(UUID_DEVINTERFACE_MOUSE).isEmpty());

    QStringList outputNames;
    for (const DevIfcPtr& dev : outputs)
        outputNames << dev->name();
    EXPECT_TRUE(outputNames.contains(QString::fromUtf8("DEL DELL U2412M 24″ on HD Graphics 630->HDMI-A-1")))
        << outputNames.join(QLatin1Char('|')).toStdString();

    // Every object finds its own record by key, and devices below hubs are
    // linked to the hub objects.
    int belowHubs = 0;
    for (const DevIfcPtr& dev : enumerator->enumDevices(QUuid())) {
        ASSERT_NE(dev->orvelDevice(), nullptr) << dev->key().toStdString();
        EXPECT_EQ(DevEnumerator::deviceKey(dev->orvelDevice()), dev->key());
        if (const DevIfcPtr hub = dev->parentDevice()) {
            ++belowHubs;
            EXPECT_TRUE(qobject_cast<DevNodeIfc*>(hub.data())->children().contains(dev));
        }
    }
    EXPECT_GT(belowHubs, 0);

    engine->OqvUninitialize();
    OrvelqvLibSingleton::restoreInstance();
}

}  // namespace
