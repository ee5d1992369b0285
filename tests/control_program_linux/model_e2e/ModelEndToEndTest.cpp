// The device enumerator and the workplace objects over the real engine (its
// library beside this program), the real service on the private bus and the
// logind stand-in, on the sample PC. Devices come and go through the umockdev
// test bed this program builds itself, so it runs under umockdev-wrapper and
// each case in a process of its own (a removed umockdev device cannot come
// back).

#include "Harness.hpp"
#include "MockMachine.hpp"
#include "ServiceTestSupport.hpp"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/ProgDataFile.h"
#include "model/DevEnumerator.h"
#include "model/DevNodeIfc.h"
#include "model/Terminal.h"
#include "support/QtTestSupport.h"
#include "support/SamplePcPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace DevClassIds;
using orvel::test::LogindStandin;
using orvel::test::ServiceProcess;

namespace {

using namespace samplepc::paths;

// The real binding, noting the path of every record it is asked to free.
class FreeCountingEngine : public OrvelqvLibRealImplementation {
public:
    // Reads Path before handing the pointer on, so every non-null pointer freed through this
    // engine must be a device record. Null pointers are passed through without being noted.
    void OqvLocalFree(void* pointer) override {
        if (pointer)
            freedPaths.push_back(QString::fromUtf8(static_cast<ORVEL_DEVICE*>(pointer)->Path));
        OrvelqvLibRealImplementation::OqvLocalFree(pointer);
    }
    // Static, so tests can clear and read it without a pointer to the engine. It gathers entries
    // until it is cleared.
    static inline QStringList freedPaths;
};

// Owned by the global environment: created in its SetUp and reset in its TearDown, in reverse
// order.
std::unique_ptr<MockMachine> machine;
std::unique_ptr<LogindStandin> logind;
std::unique_ptr<ServiceProcess> service;

// Returns an empty string when the variable is not set.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs once per process, before and after all of its tests. The test bed comes first, then the
// stored configuration, the logind service, the service process, Qt, and last the engine.
class SamplePcWithService : public ::testing::Environment {
    void SetUp() override {
        // The test bed first: nothing may touch libudev or libusb before it.
        machine = std::make_unique<MockMachine>();
        // The device tree of the sample PC.
        machine->addFixture("sample-pc.umockdev");
        // The engine writes its debug logs into the working directory.
        ASSERT_EQ(::chdir(env("ORVEL_TEST_TMP").c_str()), 0);

        // A stored configuration of three workplaces, the second with a login.
        const std::string configDir = env("MORVSVC_CONFIG_DIR");
        std::filesystem::create_directories(configDir);
        // Written before the service process is started.
        std::ofstream(configDir + "/morvqv_settings.json")
            << R"({"Devices":[],"MaxTerminals":3,"ServiceEnabled":false,"Terminals":[)"
            << R"({"index":2,"DefaultUserName":"anna","DefaultDomainName":"","DefaultPassword":"s3cret"}]})";

        logind = std::make_unique<LogindStandin>();
        service = std::make_unique<ServiceProcess>();
        // On failure, the service's output is printed with the message.
        ASSERT_TRUE(service->waitUntilServing()) << service->process().output();

        ensureQtApplication();
        // Registers DevIfcPtr with Qt's meta-type system, which Qt needs to carry the type through
        // queued connections and signal spies.
        qRegisterMetaType<DevIfcPtr>();
        auto* engine = new FreeCountingEngine();
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        ASSERT_TRUE(engine->OqvInitialize(&engineAdminCallback));
        // The engine must report the stored settings as loaded before any test runs.
        ASSERT_EQ(engine->OqvStatus()->SettingsState, OQV_SETTINGS_LOADED);
    }
    void TearDown() override {
        // The engine is shut down and the singleton restored before the service stops.
        OrvelqvLibSingleton::getInstance()->OqvUninitialize();
        OrvelqvLibSingleton::restoreInstance();
        if (service) {
            service->process().signal(SIGTERM);
            // SIGTERM, then a wait that must return an exit status.
            EXPECT_TRUE(service->process().wait().has_value());
        }
        service.reset();
        logind.reset();
        machine.reset();
    }
};
// Registered during static initialization; gtest takes ownership of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SamplePcWithService);

struct Announcement {
    // True for sigDevAdded, false for sigDevRemoved.
    bool added;
    DevIfcPtr dev;
    bool flash;
};

class ModelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        enumerator = DevEnumerator::instance();
        connections = {
            QObject::connect(enumerator, &DevEnumerator::sigDevAdded,
                             [this](DevIfcPtr dev, bool flash) { log.push_back({true, dev, flash}); }),
            QObject::connect(enumerator, &DevEnumerator::sigDevRemoved,
                             [this](DevIfcPtr dev) { log.push_back({false, dev, false}); }),
        };
        // Catches Qt's messages for the test's lifetime.
        quiet = std::make_unique<QtMessageCapture>();
        // In a fresh process this is the first fill, so log receives one announcement per device
        // before the test body runs.
        enumerator->enumDevices(QUuid(), false);
    }
    void TearDown() override {
        // The lambdas capture this, so they must be disconnected before the fixture goes away.
        for (const auto& c : connections)
            QObject::disconnect(c);
    }

    // Polls every 50 ms, at most 5 s, until the condition holds.
    bool pollUntil(const std::function<bool()>& done) {
        // 100 rounds of 50 ms. The condition is tested after each poll, and false comes back only
        // if it never held.
        for (int i = 0; i < 100; ++i) {
            enumerator->checkDevChanges();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The announcements of the device with this path.
    std::vector<Announcement> about(const QString& path) const {
        std::vector<Announcement> result;
        for (const Announcement& a : log) {
            // Entries with a null device are skipped; a device matches by its path.
            if (a.dev && a.dev->path() == path)
                result.push_back(a);
        }
        return result;
    }
    // Walks the engine's own list. It returns null when no record has the path, or when that
    // record has no object.
    DevIfcPtr listed(const QString& path) const {
        for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
             record = record->Next) {
            if (QString::fromUtf8(record->Path) == path)
                return enumerator->deviceFor(record);
        }
        return DevIfcPtr();
    }

    DevEnumerator* enumerator = nullptr;
    std::vector<Announcement> log;
    std::vector<QMetaObject::Connection> connections;
    std::unique_ptr<QtMessageCapture> quiet;
};

TEST_F(ModelEndToEnd, MirrorsEveryDeviceAndTheWorkplaces) {
    int records = 0;
    for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record; record = record->Next) {
        ++records;
        const DevIfcPtr dev = enumerator->deviceFor(record);
        ASSERT_TRUE(dev) << record->Path;
        // Every record is mirrored by exactly one object, with the same class, key and record, and
        // announced once.
        EXPECT_EQ(dev->classGuid(), DevIfc::classGuidOf(record)) << record->Path;
        EXPECT_EQ(dev->key(), DevEnumerator::deviceKey(record));
        EXPECT_EQ(dev->orvelDevice(), record);
        EXPECT_EQ(about(dev->path()).size(), 1u) << record->Path;
    }
    // Three outputs, three monitors, five hubs, seven input devices.
    EXPECT_EQ(records, 18);
    // One announcement per record, none flashed, because all came from the first fill.
    EXPECT_EQ(log.size(), 18u);
    for (const Announcement& a : log)
        EXPECT_FALSE(a.flash);
    EXPECT_EQ(enumerator->displayAdapterCount(), 3u);
    EXPECT_EQ(listed(kDellKeyboard)->parentDevice(), listed(kHub13));

    EXPECT_EQ(Terminal::workplaceCount(), 3);
    // Three workplaces give the mask 0b111.
    EXPECT_EQ(Terminal::allStationsMask(), 7u);
    const TerminalPtr second = Terminal::terminalByNumber(2);
    // The user name comes from the stored configuration's entry with index 2.
    EXPECT_EQ(second->userName, QStringLiteral("anna"));

    // Impossible assignments: a keyboard on two workplaces, the boot card's
    // output away from workplace 1.
    const DevIfcPtr keyboard = listed(kDellKeyboard);
    ORVEL_DEVICE* record = keyboard->orvelDevice();
    const std::uint32_t mask = record->StationsMask;
    // Workplace 2 alone is accepted; mask 3 (workplaces 1 and 2) is refused, and the record's own
    // mask is left unchanged.
    EXPECT_TRUE(enumerator->checkStationMask(keyboard, 2, false));
    EXPECT_FALSE(enumerator->checkStationMask(keyboard, 3, false));
    EXPECT_EQ(record->StationsMask, mask);
    // Asked directly, the engine returns the conflicts, and the keyboard is the only device named
    // in them.
    const ORVEL_DEVICE* conflicts = OrvelqvLibSingleton::getInstance()->ValidateSettings(record, 3, nullptr);
    ASSERT_NE(conflicts, nullptr);
    EXPECT_EQ(enumerator->conflictsText(conflicts), QLatin1Char('[') + keyboard->name() + QLatin1Char(']'));
    const DevIfcPtr bootOutput = listed(kIntelHdmi);
    ASSERT_TRUE(bootOutput);
    // The boot output passes on workplace 1 and is refused on workplace 2.
    EXPECT_TRUE(enumerator->checkStationMask(bootOutput, 1, false));
    EXPECT_FALSE(enumerator->checkStationMask(bootOutput, 2, false));
}

// A rename is kept in the persistent record; the next start (a fresh load
// of the workplaces) shows it again.
TEST_F(ModelEndToEnd, RenamedWorkplacesComeBackWhenTheWorkplacesAreLoaded) {
    {
        // Scoped so the ProgDataFile object is gone before the workplaces are cleared.
        ProgDataFile record;
        record.setTerminalName(2, QStringLiteral("Reception"));
    }
    Terminal::clearTerminals();
    EXPECT_EQ(Terminal::terminalByNumber(2)->name(), QStringLiteral("Reception"));
    EXPECT_EQ(Terminal::terminalByNumber(2)->displayName(), QStringLiteral("Workplace 2: Reception"));
    // Workplaces without a stored name are named after their number.
    EXPECT_EQ(Terminal::terminalByNumber(1)->name(), QStringLiteral("1"));
    EXPECT_EQ(Terminal::terminalByNumber(3)->name(), QStringLiteral("3"));
}

TEST_F(ModelEndToEnd, KeyboardIsAnnouncedWithinOnePollAndFreedOnceWhenItGoes) {
    // Precondition: the first fill announced all 18 devices.
    ASSERT_EQ(log.size(), 18u);
    log.clear();
    machine->addFixture("hotplug-keyboard.umockdev");
    // Gives the added device time to reach the engine, so that a single poll must find it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    enumerator->checkDevChanges();
    ASSERT_EQ(log.size(), 1u);
    const DevIfcPtr keyboard = log[0].dev;
    EXPECT_TRUE(log[0].added);
    EXPECT_TRUE(log[0].flash);
    EXPECT_EQ(keyboard->path(), kKeyboard);
    EXPECT_EQ(keyboard->classGuid(), UUID_DEVINTERFACE_KEYBOARD);
    const DevIfcPtr hub = listed(kHub13);
    EXPECT_EQ(keyboard->parentDevice(), hub);
    EXPECT_TRUE(qobject_cast<DevNodeIfc*>(hub.data())->children().contains(keyboard));

    log.clear();
    FreeCountingEngine::freedPaths.clear();
    // Unplugs the keyboard's USB parent, taking the keyboard with it.
    machine->unplug(kKeyboardUsb.toStdString());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    enumerator->checkDevChanges();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].added);
    EXPECT_EQ(log[0].dev, keyboard);
    EXPECT_TRUE(keyboard->removed());
    // Exactly one record was freed: the keyboard's.
    EXPECT_EQ(FreeCountingEngine::freedPaths, QStringList{kKeyboard});
    EXPECT_FALSE(enumerator->findDevice(keyboard->key()));
    EXPECT_FALSE(qobject_cast<DevNodeIfc*>(hub.data())->children().contains(keyboard));
}

TEST_F(ModelEndToEnd, HubAndItsDevicesArriveAndLeaveTogether) {
    log.clear();
    machine->addFixture("hotplug-hub.umockdev");
    // The hub and its devices may need several polls to show up.
    ASSERT_TRUE(pollUntil([&] {
        return !about(kHub).empty() && !about(kHubKeyboard).empty() && !about(kHubMouse).empty();
    }));
    const DevIfcPtr hub = listed(kHub);
    ASSERT_TRUE(hub);
    for (const QString& path : {kHub, kHubKeyboard, kHubMouse}) {
        ASSERT_EQ(about(path).size(), 1u) << path.toStdString();
        EXPECT_TRUE(about(path)[0].flash);
    }
    EXPECT_EQ(listed(kHubKeyboard)->parentDevice(), hub);
    EXPECT_EQ(listed(kHubMouse)->parentDevice(), hub);
    EXPECT_EQ(qobject_cast<DevNodeIfc*>(hub.data())->children().size(), 2);
    // The new hub hangs below the first USB root.
    EXPECT_EQ(hub->parentDevice(), listed(kUsb1));

    log.clear();
    FreeCountingEngine::freedPaths.clear();
    machine->unplug(kHub.toStdString());
    ASSERT_TRUE(pollUntil([&] { return log.size() >= 3; }));
    // One more poll, to confirm no further announcements came.
    enumerator->checkDevChanges();
    EXPECT_EQ(log.size(), 3u);
    for (const Announcement& a : log) {
        EXPECT_FALSE(a.added);
        EXPECT_TRUE(a.dev->removed());
    }
    QStringList freed = FreeCountingEngine::freedPaths;
    // Sorted, because only the set of freed paths is checked, not their order.
    freed.sort();
    EXPECT_EQ(freed, (QStringList{kHub, kHubKeyboard, kHubMouse}));
}

// Reads the service's stored JSON. A failed open is reported, and the result is then an empty
// object.
QJsonObject storedConfig() {
    QFile file(QString::fromStdString(env("MORVSVC_CONFIG_DIR") + "/morvqv_settings.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST_F(ModelEndToEnd, SavingAMovedKeyboardGoesThroughTheService) {
    const DevIfcPtr keyboard = listed(kDellKeyboard);
    // Checked before it is set, as the model does.
    ASSERT_TRUE(enumerator->checkStationMask(keyboard, 2, false));
    keyboard->setStationMask(2, true);
    Terminal::terminalByNumber(2)->userName = QStringLiteral("bob");
    Terminal::terminalByNumber(3)->startFlag = true;

    bool needReboot = false;
    bool ok = false;
    // An empty string means no error message.
    EXPECT_EQ(Terminal::saveTerminalsConfig(&needReboot, true, &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(needReboot);

    const QJsonObject config = storedConfig();
    std::uint32_t storedMask = 0;
    for (const QJsonValue& device : config.value(QStringLiteral("Devices")).toArray()) {
        // If the keyboard is missing from the stored list, storedMask stays 0 and the check below
        // fails.
        if (device[QStringLiteral("Path")].toString() == kDellKeyboardStored)
            storedMask = std::uint32_t(device[QStringLiteral("StationsMask")].toInt());
    }
    EXPECT_EQ(storedMask, 2u);
    bool sawSecond = false;
    for (const QJsonValue& terminal : config.value(QStringLiteral("Terminals")).toArray()) {
        if (terminal[QStringLiteral("index")].toInt() != 2)
            continue;
        sawSecond = true;
        EXPECT_EQ(terminal[QStringLiteral("DefaultUserName")].toString(), QStringLiteral("bob"));
        // Automatic login needs no password: the one stored before is gone.
        EXPECT_EQ(terminal[QStringLiteral("DefaultPassword")].toString(QStringLiteral("?")), QString());
    }
    EXPECT_TRUE(sawSecond);

    // The workplaces to start are in the data store.
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 7u);
    EXPECT_EQ(Terminal::startStationsMask(), 7u);

    // Variant 3 sets start_on_first_logon in the data file, and variant 2 clears it again.
    Terminal::setStartVariant(3);
    EXPECT_TRUE(ProgDataFile().message().start_on_first_logon());
    Terminal::setStartVariant(2);
    EXPECT_FALSE(ProgDataFile().message().start_on_first_logon());
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->AutoStart, 1);
}

}  // namespace
