// The device objects the control program builds from the real engine's
// enumeration of the sample PC (umockdev test bed, no service on the bus).

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "model/DevEnumerator.h"
#include "model/DevNodeIfc.h"
#include "model/MonitorIfc.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

using namespace DevClassIds;

namespace {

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
    // Two root hubs, the external hub and the hub below it, the USB 3 hub.
    const DevIfcList hubs = enumerator->enumDevices(UUID_DEVINTERFACE_USB_HUB);
    EXPECT_EQ(hubs.size(), 5);
    for (const DevIfcPtr& hub : hubs) {
        if (hub->path().endsWith(QStringLiteral("/1-3.4"))) {
            ASSERT_TRUE(hub->parentDevice());
            EXPECT_TRUE(hub->parentDevice()->path().endsWith(QStringLiteral("/usb1/1-3")));
        }
    }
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

    // The status fields the engine owns, and those it only carries for the
    // control program.
    const OQV_STATUS* status = engine->OqvStatus();
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(status->AllCpusMask, cpus >= 32 ? 0xFFFFFFFFu : (1u << cpus) - 1);
    EXPECT_EQ(status->CapabilityFlags, 0);
    EXPECT_EQ(status->EngineState, 0);
    EXPECT_EQ(status->TerminalNumber, 0);
    EXPECT_EQ(status->VersionText, nullptr);
    EXPECT_EQ(status->ErrorText, nullptr);

    // A monitor hangs on its output and has no order; what the control
    // program writes into a monitor record stays through the engine's polls.
    for (const DevIfcPtr& dev : enumerator->enumDevices(UUID_DEVINTERFACE_MONITOR)) {
        ORVEL_DEVICE* record = dev->orvelDevice();
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->u.Monitor.OutputIndex, 0);
        EXPECT_EQ(record->u.Monitor.CurrentOutput, record->u.Monitor.OutputIndex);
        EXPECT_EQ(record->u.Monitor.ForcedOutput, 0);
        EXPECT_EQ(record->u.Monitor.MonitorOrder, 0u);
        EXPECT_EQ(qobject_cast<MonitorIfc*>(dev.data())->orderKey(), 0u);
        record->u.Monitor.ForcedOutput = 2;
        record->u.Monitor.MonitorOrder = 9;
    }
    enumerator->checkDevChanges();
    for (const DevIfcPtr& dev : enumerator->enumDevices(UUID_DEVINTERFACE_MONITOR)) {
        EXPECT_EQ(dev->orvelDevice()->u.Monitor.ForcedOutput, 2);
        EXPECT_EQ(dev->orvelDevice()->u.Monitor.MonitorOrder, 9u);
    }

    engine->OqvUninitialize();
    OrvelqvLibSingleton::restoreInstance();
}

}  // namespace
