#pragma once

// The sample PC (umockdev) as the main window sees it on a real install: the
// real engine beside the test program, the real service and the logind
// stand-in on the private bus, a service configuration of three workplaces
// with no device assigned yet. Register the environment once per program.

#include "support/QtTestSupport.h"
#include "support/RunningService.h"

#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "model/DevEnumerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace samplepc {

inline std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline QString configPath() { return QString::fromStdString(env("MORVSVC_CONFIG_DIR") + "/morvqv_settings.json"); }

inline QByteArray storedConfigText() {
    QFile file(configPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask the service stored for the device at the path; 0 when none.
inline std::uint32_t storedMask(const QString& path) {
    const QJsonObject config = QJsonDocument::fromJson(storedConfigText()).object();
    for (const QJsonValue& device : config.value(QStringLiteral("Devices")).toArray()) {
        if (device[QStringLiteral("Path")].toString() == path)
            return std::uint32_t(device[QStringLiteral("StationsMask")].toInt());
    }
    return 0;
}

inline DevIfcPtr deviceAt(const QString& path) {
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        if (dev->path() == path)
            return dev;
    }
    return DevIfcPtr();
}

// The seat of each device at the paths once logind holds the rules of the
// AttachDevice calls ("seat path interactive") and nothing else, as udev
// gives it: the device's own call's seat, else that of the nearest device
// above it that has a call (udev carries a parent's seat down), else seat0.
// Only the devices that leave seat0.
template <typename Call>
std::map<std::string, std::string> seatsUnderCalls(const std::vector<Call>& calls, const std::set<std::string>& paths) {
    std::map<std::string, std::string> called;
    for (const Call& call : calls) {
        const std::size_t space = call.args.find(' ');
        called[call.args.substr(space + 1, call.args.rfind(' ') - space - 1)] = call.args.substr(0, space);
    }
    std::map<std::string, std::string> seats;
    for (const std::string& path : paths) {
        for (std::string device = path; !device.empty(); device.resize(device.rfind('/'))) {
            const auto found = called.find(device);
            if (found != called.end()) {
                if (found->second != "seat0")
                    seats[path] = found->second;
                break;
            }
        }
    }
    return seats;
}

// The real engine binding; the check of the whole configuration can be made
// to report a conflict, which this engine never does on its own.
class ScriptedRealEngine : public OrvelqvLibRealImplementation {
public:
    const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, std::uint32_t mask, bool* needReboot) override {
        if (!device && wholeConflicts)
            return wholeConflicts;
        return OrvelqvLibRealImplementation::ValidateSettings(device, mask, needReboot);
    }
    static inline const ORVEL_DEVICE* wholeConflicts = nullptr;
};

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        prepare();
        if (::testing::Test::HasFatalFailure())
            return;
        // The engine writes its debug logs into the working directory.
        ASSERT_EQ(::chdir(env("ORVEL_TEST_TMP").c_str()), 0);
        if (startsService()) {
            std::filesystem::create_directories(env("MORVSVC_CONFIG_DIR"));
            std::ofstream(configPath().toStdString()) << configText();
            service = startService();
        }

        ensureQtApplication();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        Brand::init(false, nullptr);
        auto* engine = new ScriptedRealEngine;
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        ASSERT_TRUE(engine->OqvInitialize(&engineAdminCallback));
        ASSERT_EQ(GuiDataStore::open(nullptr), "");
        MiscUtils::selectLocale(QStringLiteral("en"));
        ready();
    }
    void TearDown() override {
        OrvelqvLibSingleton::getInstance()->OqvUninitialize();
        OrvelqvLibSingleton::restoreInstance();
        delete service;
        service = nullptr;
        finish();
    }

    static inline RunningService* service = nullptr;

protected:
    // Before anything touches libudev, libusb or Qt: a test bed or an X
    // server of the program's own.
    virtual void prepare() {}
    // False for a program started again beside the service of the run that
    // started it: the stored file and the service stay as that run left them.
    virtual bool startsService() const { return true; }
    // The service with its logind.
    virtual RunningService* startService() const { return new RunningService; }
    // The service's configuration at start.
    virtual std::string configText() const { return R"({"Devices":[],"MaxTerminals":3,"ServiceEnabled":false})"; }
    // Once the engine and the data store are up.
    virtual void ready() {}
    // Once the engine and the service are gone.
    virtual void finish() {}
};

}  // namespace samplepc
