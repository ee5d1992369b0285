// Stored files whose "MaxTerminals" differs from the workplaces the engine
// makes of them, as an older version or an administrator left them: the main
// window over the real engine (its library beside this program) on the
// sample PC (umockdev) shows them. The engine accepts a device for exactly
// the workplaces the window has, and before anything saves the file again a
// shutdown started elsewhere has the real service attach the seats through
// the logind stand-in. Each hub, keyboard and mouse goes to the seat of the
// first workplace whose view shows it, and to no other. One file per process
// (ORVEL_STORED_FILE names it): the window reads the workplaces once, and the
// shutdown ends the service. A second run of each file (the StoredFileApplied
// cases) first applies it unchanged, starts the program again (this program,
// beside the same service) and has the restarted window and engine show and
// accept what the first ones did, and the shutdown attach the seats the first
// window showed. The StoredFileRealLogind cases have Debian's own logind
// (in its covered namespace) attach them, and once udev has applied its
// rules and it has started again, have it seat every device where the
// window showed it.

#include "BusMonitor.hpp"
#include "SamplePcWithService.h"
#include "WindowViews.h"
#include "support/SamplePcPaths.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/LoginSeats.h"
#include "foundation/engine/OrvelqvLib.h"
#include "foundation/engine/TerminalsCount.h"
#include "mainwindow/ControlForm.h"

#include <QDir>

#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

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
        // Workplaces 1 to 3, and 5 behind a gap; the GeForce gives
        // workplace 2 a seat of its own (seat1, which logind makes only for
        // a display).
        {"AnEntryBehindAGap",
         file({device(kHub13, 7), device(kDellKeyboardStored, 2), device(kUsb3Hub, 4), device(kGeForce, 2)}, 3,
              {5})},
        // No workplace 1: the default twelve.
        {"NoWorkplaceEntry", file({device(kHub13, 2), device(kUsb3Hub, 4)}, 0, {})},
    };
    return files;
}

// Set in the run a StoredFileApplied case starts: the file the restarted
// program writes what it shows into.
std::string restartedRecord() { return samplepc::env("ORVEL_STORED_FILE_RESTARTED"); }

// Set for the StoredFileRealLogind cases.
bool withRealLogind() { return samplepc::env("ORVEL_STORED_FILE_REAL_LOGIND") == "1"; }

class StoredFile : public samplepc::Environment {
    bool startsService() const override { return restartedRecord().empty(); }
    RunningService* startService() const override {
        if (!withRealLogind())
            return new RunningService;
        return new RunningService(std::make_unique<orvel::test::RealLogind>(
            std::vector<std::string>{std::string(ORVEL_FIXTURES_DIR) + "/sample-pc.umockdev"}));
    }
    // The window reads the seats of the test's logind, never the machine's.
    void ready() override {
        if (!withRealLogind())
            return;
        const QString seats = QString::fromStdString(service->realLogind().seatsFolder());
        OrvelqvLibSingleton::getInstance()->setSeatSource(
            [seats] { return QDir(seats).entryList(QDir::Files | QDir::NoDotAndDotDot); });
    }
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

// The hubs, keyboards and mice: the devices logind gets a seat for.
std::vector<DevIfcPtr> seatDevices() {
    std::vector<DevIfcPtr> devices;
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        const QUuid cls = dev->classGuid();
        if (cls == UUID_DEVINTERFACE_USB_HUB || cls == UUID_DEVINTERFACE_KEYBOARD || cls == UUID_DEVINTERFACE_MOUSE)
            devices.push_back(dev);
    }
    return devices;
}

// The seat of the first workplace whose view shows the device, for each
// device beyond workplace 1 (the first workplace's seat is where everything
// is at start).
std::map<std::string, std::string> seatsShownBy(const ControlForm& window) {
    std::map<std::string, std::string> seats;
    for (const DevIfcPtr& dev : seatDevices()) {
        for (int n = 1; n <= Terminal::workplaceCount(); ++n) {
            if (windowviews::containerOf(window, n) && windowviews::pictureIn(window, n, dev)) {
                if (n > 1)
                    seats[seatDevicePath(dev)] = "seat" + std::to_string(n - 1);
                break;
            }
        }
    }
    return seats;
}

std::set<std::string> seatDevicePaths() {
    std::set<std::string> paths;
    for (const DevIfcPtr& dev : seatDevices())
        paths.insert(seatDevicePath(dev));
    EXPECT_GE(paths.size(), 8u);
    return paths;
}

// The seats the real service's attachment at a shutdown started elsewhere
// gives the devices at the paths, of those that leave seat0; the shutdown
// ends the service.
std::map<std::string, std::string> seatsAttachedAtShutdown(const std::set<std::string>& paths) {
    orvel::test::StandinControl& logind = samplepc::Environment::service->logind().control();
    logind.clearCalls();
    std::ofstream(samplepc::env("MORVSVC_CONFIG_DIR") + "/seat_info_updated") << "1";
    logind.emitPrepareForShutdown(true);
    orvel::test::ChildProcess& service = samplepc::Environment::service->service();
    EXPECT_EQ(service.wait(), 0) << service.output();

    return samplepc::seatsUnderCalls(logind.calls("AttachDevice"), paths);
}

// What an administrator sees of the workplaces and what the engine makes of
// them, one line each: the count, the workplace views, for every device the
// views that show it (System block -1, shared fold 0) and the workplaces the
// engine accepts it for on its own, and every record of the engine with its
// mask and hub, so that a device the engine lacks is told apart from one
// only the window lacks.
std::string whatTheProgramShows(const ControlForm& window) {
    std::ostringstream shown;
    shown << "workplaces " << Terminal::workplaceCount() << '\n';
    std::set<int> views;
    for (DevContainer* container : window.findChildren<DevContainer*>()) {
        if (container->terminal())
            views.insert(container->terminal()->number);
    }
    shown << "views";
    for (int number : views)
        shown << ' ' << number;
    shown << '\n';
    std::map<std::string, std::string> devices;
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        std::ostringstream line;
        line << "shown in";
        for (int number : views) {
            if (windowviews::pictureIn(window, number, dev))
                line << ' ' << number;
        }
        line << ", accepted for " << acceptedWorkplaces(dev);
        devices[dev->path().toStdString()] = line.str();
    }
    for (const auto& [path, line] : devices)
        shown << path << ": " << line << '\n';
    std::map<std::string, std::string> records;
    for (const ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        std::ostringstream line;
        line << "mask " << record->StationsMask << ", below "
             << (record->Parent && record->Parent->Path ? record->Parent->Path : "no hub");
        records[DevIfc::deviceKeyOf(record).toStdString()] = line.str();
    }
    for (const auto& [key, line] : records)
        shown << "engine " << key << ": " << line << '\n';
    return shown.str();
}

std::string programFile() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

}  // namespace

TEST(StoredFileEndToEnd, TheEngineAcceptsTheWorkplacesTheWindowHasAndNoOther) {
    const ControlForm window(nullptr);
    const int count = Terminal::workplaceCount();
    ASSERT_GE(count, 1) << "a stored file gives at least one workplace";
    for (DevContainer* container : window.findChildren<DevContainer*>()) {
        if (container->terminal()) {
            EXPECT_LE(container->terminal()->number, count) << "a view of a workplace the window does not count";
        }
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
    if (hub->orvelDevice()->StationsMask == all) {
        EXPECT_EQ(forKeyboard, all);
    } else {
        EXPECT_EQ(forKeyboard & ~all, 0u);
    }
}

TEST(StoredFileEndToEnd, EachDeviceGoesToTheSeatOfTheFirstWorkplaceThatShowsIt) {
    const ControlForm window(nullptr);
    const std::map<std::string, std::string> expected = seatsShownBy(window);
    ASSERT_FALSE(expected.empty()) << "every file has a device beyond workplace 1";
    EXPECT_EQ(seatsAttachedAtShutdown(seatDevicePaths()), expected);
}

// The file applied as it was read, and the program started again: the
// window, the engine and the seats are what they were before the Apply.
TEST(StoredFileApplied, AnUnchangedApplyAndARestartKeepTheWorkplacesMasksAndSeats) {
    const QByteArray stored = samplepc::storedConfigText();
    std::set<std::string> paths;
    std::string before;
    std::map<std::string, std::string> seats;
    {
        // The window first: it shows the devices the engine lists after it.
        ControlForm window(nullptr);
        paths = seatDevicePaths();
        before = whatTheProgramShows(window);
        seats = seatsShownBy(window);
        ASSERT_TRUE(window.applyConfig(true));
    }
    ASSERT_NE(samplepc::storedConfigText(), stored) << "the Apply stored nothing";
    OrvelqvLibSingleton::getInstance()->OqvUninitialize();

    const std::string record = samplepc::env("ORVEL_TEST_TMP") + "/restarted-shows.txt";
    orvel::test::ChildProcess restarted({programFile(), "--gtest_filter=StoredFileRestarted.*"},
                                        {"ORVEL_STORED_FILE_RESTARTED=" + record});
    const std::optional<int> status = restarted.wait(std::chrono::minutes(4));
    ASSERT_EQ(status, 0) << restarted.output();
    std::ifstream file(record);
    const std::string after((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before) << "after the Apply of\n" << stored.toStdString() << "\nthe service stored\n"
                             << samplepc::storedConfigText().toStdString();
    EXPECT_EQ(seatsAttachedAtShutdown(paths), seats);
}

// The program started again by the case above, beside its service.
TEST(StoredFileRestarted, WritesWhatItShows) {
    if (restartedRecord().empty()) {
        GTEST_SKIP() << "run by StoredFileApplied only";
    }
    const ControlForm window(nullptr);
    std::ofstream(restartedRecord()) << whatTheProgramShows(window);
}

// Debian's own logind takes every seat device the service gives it, and
// once udev has applied the rules it wrote and it has started again, each
// device has the seat of the first workplace that shows it, and logind has
// a seat for each workplace beyond the first that shows a display.
TEST(StoredFileRealLogind, LogindSeatsEachDeviceWhereTheWindowShowsIt) {
    if (!withRealLogind()) {
        GTEST_SKIP() << "run with ORVEL_STORED_FILE_REAL_LOGIND=1";
    }
    const ControlForm window(nullptr);
    const std::map<std::string, std::string> expected = seatsShownBy(window);
    ASSERT_FALSE(expected.empty()) << "every file of this column has a device beyond workplace 1";
    std::set<std::string> seats{"seat0"};
    for (int n = 2; n <= Terminal::workplaceCount(); ++n) {
        for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(UUID_DEVINTERFACE_DISPLAY_ADAPTER)) {
            if (windowviews::containerOf(window, n) && windowviews::pictureIn(window, n, dev))
                seats.insert("seat" + std::to_string(n - 1));
        }
    }
    const std::set<std::string> paths = seatDevicePaths();

    orvel::test::RealLogind& logind = samplepc::Environment::service->realLogind();
    orvel::test::BusMonitor monitor({"org.freedesktop.login1"}, "org.freedesktop.login1.Manager");
    std::ofstream(samplepc::env("MORVSVC_CONFIG_DIR") + "/seat_info_updated") << "1";
    // A reboot started elsewhere: the service attaches under its delay lock.
    auto connection = sdbus::createSystemBusConnection();
    sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1")
        ->callMethod("Reboot").onInterface("org.freedesktop.login1.Manager").withArguments(false);
    orvel::test::ChildProcess& service = samplepc::Environment::service->service();
    ASSERT_EQ(service.wait(), 0) << service.output();
    ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "false", std::chrono::seconds(30))) << logind.log();

    const auto calls = monitor.calls("AttachDevice");
    for (const orvel::test::AnsweredCall& call : calls)
        EXPECT_EQ(call.answer, "") << call;
    EXPECT_EQ(samplepc::seatsUnderCalls(calls, paths), expected);

    logind.applySeatRules();
    logind.stop();
    logind.start();
    std::map<std::string, std::string> seated;
    for (const auto& [path, seat] : logind.deviceSeats()) {
        if (paths.count(path) && seat != "seat0")
            seated[path] = seat;
    }
    EXPECT_EQ(seated, expected);
    std::vector<sdbus::Struct<std::string, sdbus::ObjectPath>> listed;
    sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1")
        ->callMethod("ListSeats").onInterface("org.freedesktop.login1.Manager").storeResultsTo(listed);
    std::set<std::string> logindSeats;
    for (const auto& seat : listed)
        logindSeats.insert(seat.get<0>());
    EXPECT_EQ(logindSeats, seats);
    // The window counts the workplaces this logind has started. Where that
    // includes seat1, which a machine of one seat lacks, a window that read
    // the machine's seats would count fewer.
    QStringList seatNames;
    for (const std::string& seat : logindSeats)
        seatNames << QString::fromStdString(seat);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->getStartedStationsMask(), LoginSeats::stationsMask(seatNames));
}
