// Stored files whose "MaxTerminals" differs from the workplaces the engine
// makes of them, as an older version or an administrator left them: the main
// window over the real engine (its library beside this program) on the
// sample PC (umockdev) shows them. The engine accepts a device for exactly
// the workplaces the window has, and before anything saves the file again a
// shutdown started elsewhere has the real service attach the seats through
// the logind stand-in. Each hub, keyboard and mouse goes to the seat of the
// first workplace whose view shows it, and to no other. One file per process
// (ORVEL_STORED_FILE names it): the window reads the workplaces once, and the
// shutdown ends the service.

#include "SamplePcWithService.h"
#include "WindowViews.h"
#include "support/SamplePcPaths.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/OrvelqvLib.h"
#include "foundation/engine/TerminalsCount.h"
#include "mainwindow/ControlForm.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

namespace {

using namespace samplepc::paths;
using namespace DevClassIds;

const QString kUsb3Hub = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-2");

QString device(const QString& path, int mask) {
    return QStringLiteral(R"({"Path":"%1","StationsMask":%2})").arg(path).arg(mask);
}

QString file(const QStringList& devices, int maxTerminals, const QList<int>& terminals) {
    QStringList entries;
    for (int index : terminals)
        entries << QStringLiteral(R"({"index":%1})").arg(index);
    return QStringLiteral(R"({"Devices":[%1],"Terminals":[%2],"MaxTerminals":%3,"ServiceEnabled":1})")
        .arg(devices.join(QLatin1Char(',')), entries.join(QLatin1Char(',')))
        .arg(maxTerminals);
}

const std::map<std::string, QString>& storedFiles() {
    static const std::map<std::string, QString> files{
        // Four workplaces: the hub of workplaces 1 to 3 is not shared by
        // all, and takes the keyboard below it along.
        {"MoreEntriesThanMaxTerminals",
         file({device(kHub13, 7), device(kDellKeyboardStored, 2), device(kUsb3Hub, 8)}, 3, {1, 2, 3, 4})},
        {"FewerEntriesThanMaxTerminals",
         file({device(kHub13, 31), device(kDellKeyboardStored, 2), device(kUsb3Hub, 16)}, 5, {1, 2})},
        {"MaxTerminals0", file({device(kHub13, 4)}, 0, {1, 2, 3})},
        // Workplaces 1 and 2: none is shown after the first number that has none.
        {"AGapInTheEntries",
         file({device(kHub13, 3), device(kDellKeyboardStored, 2), device(kUsb3Hub, 8)}, 0, {1, 2, 4})},
        // No workplace 1: the default twelve.
        {"NoWorkplaceEntry", file({device(kHub13, 2), device(kUsb3Hub, 4)}, 0, {})},
    };
    return files;
}

class StoredFile : public samplepc::Environment {
    std::string configText() const override {
        const char* name = std::getenv("ORVEL_STORED_FILE");
        const auto found = storedFiles().find(name ? name : "");
        EXPECT_NE(found, storedFiles().end()) << "ORVEL_STORED_FILE names no file";
        return found == storedFiles().end() ? "{}" : found->second.toStdString();
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StoredFile);

// The sysfs device logind is given for the device: an input device for its
// event node, a hub itself.
std::string seatDevicePath(const DevIfcPtr& dev) {
    const QString path = dev->path();
    const int event = path.lastIndexOf(QStringLiteral("/event"));
    return (event < 0 ? path : path.left(event)).toStdString();
}

// The workplaces the engine accepts the device for on its own, bit n - 1
// for workplace n.
StationMask acceptedWorkplaces(const DevIfcPtr& dev) {
    StationMask accepted = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (!OrvelqvLibSingleton::getInstance()->ValidateSettings(dev->orvelDevice(), 1u << bit, nullptr))
            accepted |= 1u << bit;
    }
    return accepted;
}

}  // namespace

TEST(StoredFileEndToEnd, TheEngineAcceptsTheWorkplacesTheWindowHasAndNoOther) {
    const ControlForm window(nullptr);
    const int count = Terminal::workplaceCount();
    ASSERT_GE(count, 1) << "a stored file gives at least one workplace";
    for (DevContainer* container : window.findChildren<DevContainer*>()) {
        if (container->terminal())
            EXPECT_LE(container->terminal()->number, count) << "a view of a workplace the window does not count";
    }
    const StationMask all = stationsMaskOfCount(count);
    const DevIfcPtr hub = samplepc::deviceAt(kHub13);
    const DevIfcPtr keyboard = samplepc::deviceAt(kDellKeyboard);
    ASSERT_TRUE(hub && keyboard);
    EXPECT_EQ(acceptedWorkplaces(hub), all);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->ValidateSettings(hub->orvelDevice(), all, nullptr), nullptr)
        << "a hub may be shared by all the workplaces the window has";
    if (count < 32) {
        EXPECT_NE(OrvelqvLibSingleton::getInstance()->ValidateSettings(hub->orvelDevice(), all | (all + 1), nullptr),
                  nullptr)
            << "a hub shared beyond the workplaces the window has";
    }
    // Below a hub the window shows as shared by all, the keyboard goes to
    // any workplace; below a hub of some, only where the hub goes.
    const StationMask forKeyboard = acceptedWorkplaces(keyboard);
    if (hub->orvelDevice()->StationsMask == all)
        EXPECT_EQ(forKeyboard, all);
    else
        EXPECT_EQ(forKeyboard & ~all, 0u);
}

TEST(StoredFileEndToEnd, EachDeviceGoesToTheSeatOfTheFirstWorkplaceThatShowsIt) {
    const ControlForm window(nullptr);
    std::set<std::string> seatDevices;
    std::map<std::string, std::string> expected;
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        const QUuid cls = dev->classGuid();
        if (cls != UUID_DEVINTERFACE_USB_HUB && cls != UUID_DEVINTERFACE_KEYBOARD && cls != UUID_DEVINTERFACE_MOUSE)
            continue;
        const std::string path = seatDevicePath(dev);
        seatDevices.insert(path);
        for (int n = 1; n <= Terminal::workplaceCount(); ++n) {
            if (windowviews::containerOf(window, n) && windowviews::pictureIn(window, n, dev)) {
                // The first workplace's seat is where everything is at start.
                if (n > 1)
                    expected[path] = "seat" + std::to_string(n - 1);
                break;
            }
        }
    }
    ASSERT_GE(seatDevices.size(), 8u);
    ASSERT_FALSE(expected.empty()) << "every file has a device beyond workplace 1";

    orvel::test::StandinControl& logind = samplepc::Environment::service->logind().control();
    logind.clearCalls();
    std::ofstream(samplepc::env("MORVSVC_CONFIG_DIR") + "/seat_info_updated") << "1";
    logind.emitPrepareForShutdown(true);
    orvel::test::ChildProcess& service = samplepc::Environment::service->service();
    ASSERT_EQ(service.wait(), 0) << service.output();

    std::map<std::string, std::string> attached;
    for (const orvel::test::RecordedCall& call : logind.calls("AttachDevice")) {
        const QStringList parts = QString::fromStdString(call.args).split(QLatin1Char(' '));
        const std::string path = parts.value(1).toStdString();
        if (seatDevices.count(path))
            attached[path] = parts.value(0).toStdString();
    }
    EXPECT_EQ(attached, expected);
}
