#pragma once

// The main window as the program builds it: over the fake engine with three
// workplaces, with the real service and the logind stand-in on the private
// bus behind its data store, offscreen.

#include "support/PrivateXServer.h"
#include "support/RunningService.h"

#include "EngineRecords.h"
#include "FakeEngineControl.h"
#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/GuiDataStore.h"
#include "mainwindow/ControlForm.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "support/QtTestSupport.h"
#include "support/WorkplaceModel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// No value: no start-stations record.
inline void storeStartStations(std::optional<std::uint32_t> mask) {
    int code = 0;
    // A mask of 0 removes the record.
    ASSERT_EQ(GuiDataStore::writeStartStationsMask(mask.value_or(0), &code), "") << code;
    ASSERT_EQ(GuiDataStore::startStationsExists(), mask.has_value());
}

template <typename T>
T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs the action inside the application's event loop, as a click does, and
// says whether it made the program quit, at once or through a queued call.
// Each call leaves the loop ended, so a quit asked for never lingers into
// later modal boxes.
inline bool quitsTheProgram(const std::function<void()>& action) {
    bool quit = true;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        action();
        // Two hops: events posted while the loop delivers posted events wait
        // for its next round, and a queued quit ends the loop before that.
        QTimer::singleShot(0, &guard, [&] {
            QTimer::singleShot(0, &guard, [&] {
                quit = false;
                QCoreApplication::exit(0);
            });
        });
    });
    QCoreApplication::exec();
    return quit;
}

// The fake engine's validation knows single devices only; this binding
// answers the check of the whole configuration with a scripted conflict, and
// the question for an engine error with a scripted message.
class ScriptedFakeEngine : public OrvelqvLibRealImplementation {
public:
    ScriptedFakeEngine() : OrvelqvLibRealImplementation(QStringLiteral(ORVEL_FAKE_ENGINE_DIR)) {}
    std::optional<MsgBoxData> getCoreErrorMessage(bool) override { return coreError; }
    static inline std::optional<MsgBoxData> coreError;
    const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, std::uint32_t mask, bool* needReboot) override {
        if (!device && wholeConflicts) {
            if (needReboot)
                *needReboot = false;
            return wholeConflicts;
        }
        return OrvelqvLibRealImplementation::ValidateSettings(device, mask, needReboot);
    }
    static inline const ORVEL_DEVICE* wholeConflicts = nullptr;
};

// Set up once per process: the device objects mirror the fake engine's
// records for the life of the process, so the records stay as long.
class MainWindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // ORVEL_TEST_X_SCREEN names an Xvfb screen ("1280x800x24"): the
        // windows then go to a private X server of that size, for what the
        // offscreen platform cannot show, such as where a window is placed.
        const QByteArray screen = qgetenv("ORVEL_TEST_X_SCREEN");
        if (!screen.isEmpty()) {
            xServer = std::make_unique<orvel::test::PrivateXServer>(screen.toStdString());
            ASSERT_TRUE(xServer->ready());
            qputenv("DISPLAY", QByteArray::fromStdString(xServer->display()));
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
        ensureQtApplication();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        Brand::init(false, nullptr);
        // A reboot request reaches the stand-in and leaves the service up.
        service = new RunningService({"--no-shutdown-on-reboot"});
        auto* engine = new ScriptedFakeEngine;
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        ASSERT_EQ(GuiDataStore::open(nullptr), "");
        MiscUtils::selectLocale(QStringLiteral("en"));
        fakeEngineReset();
        fakeEngineSetTerminals(3);
        // Workplaces 1 and 4: only the first of them exists.
        keyboard = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Cherry keyboard", "/sys/test/keyboard", 0b1001);
        addRecord("UUID_DEVINTERFACE_MOUSE", "Logitech mouse", "/sys/test/mouse", 0b10);
        display = addRecord("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "Intel HD->HDMI-A-1", "/sys/test/card0-HDMI-A-1", 0b1);
    }
    void TearDown() override {
        fakeEngineReset();
        OrvelqvLibSingleton::restoreInstance();
        delete service;
        service = nullptr;
        // The application's X connection goes before its server does.
        if (xServer) {
            delete qApp;
            xServer.reset();
        }
    }

    static inline RunningService* service = nullptr;
    static inline ORVEL_DEVICE* keyboard = nullptr;
    static inline ORVEL_DEVICE* display = nullptr;

private:
    std::unique_ptr<orvel::test::PrivateXServer> xServer;
};
inline ::testing::Environment* const kMainWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new MainWindowEnvironment);

// Seats as logind would list them, while the object lives.
class ScriptedSeats {
public:
    explicit ScriptedSeats(QStringList seats) : seats_(std::move(seats)) {
        OrvelqvLibSingleton::getInstance()->setSeatSource([this] { return seats_; });
    }
    ~ScriptedSeats() { OrvelqvLibSingleton::getInstance()->setSeatSource({}); }
    void set(QStringList seats) { seats_ = std::move(seats); }

private:
    QStringList seats_;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window runs on a PC whose first workplace has its seat, whatever
        // logind this machine runs (or none at all).
        defaultSeats_.emplace(QStringList{QStringLiteral("seat0")});
        Terminal::clearTerminals();
        storeStartStations(std::nullopt);
        Terminal::setStartVariant(1);
        ScriptedFakeEngine::wholeConflicts = nullptr;
        ScriptedFakeEngine::coreError.reset();
    }

    std::optional<ScriptedSeats> defaultSeats_;
    static inline RunningService*& service_ = MainWindowEnvironment::service;
    static inline ORVEL_DEVICE*& keyboard_ = MainWindowEnvironment::keyboard;
    static inline ORVEL_DEVICE*& display_ = MainWindowEnvironment::display;
};
