// The main window over the real engine (its library beside this program), the
// real service and the logind stand-in on the private bus, on the sample PC
// (umockdev): a keyboard moved to workplace 2, applied, and the multiseat mode
// switched on with a reboot; a save the service cannot take; a conflict the
// administrator declines. One case per process: a reboot ends the service.

#include "SamplePcWithService.h"
#include "BusMonitor.hpp"
#include "support/ModalAnswers.h"
#include "support/WorkplaceModel.h"
#include "support/SamplePcPaths.h"

#include "mainwindow/ControlForm.h"

#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using Stand = QMessageBox::StandardButton;
using orvel::test::RecordedCall;
using samplepc::deviceAt;
using samplepc::ScriptedRealEngine;
using samplepc::storedConfigText;
using samplepc::storedMask;

using namespace samplepc::paths;

RunningService*& service = samplepc::Environment::service;
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new samplepc::Environment);

class ApplyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        keyboard = deviceAt(kDellKeyboard);
        ASSERT_TRUE(keyboard);
        ASSERT_TRUE(Terminal::terminalByNumber(1)->devices.contains(keyboard));
        logind().clearCalls();
    }

    static orvel::test::StandinControl& logind() { return service->logind().control(); }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // What a drop of a device on workplace 2's view does: the engine checks
    // the mask, the device takes it, the workplaces trade the device, and the
    // window learns of the change.
    void dragToWorkplace2(const DevIfcPtr& dev) {
        ASSERT_TRUE(DevEnumerator::instance()->checkStationMask(dev, 0b10, false));
        dev->setStationMask(0b10, true);
        Terminal::terminalByNumber(1)->removeDevice(dev);
        Terminal::terminalByNumber(2)->addDevice(dev, true);
        window->slotConfigChanged(false);
    }
    void dragKeyboardToWorkplace2() { dragToWorkplace2(keyboard); }

    std::unique_ptr<ControlForm> window;
    DevIfcPtr keyboard;
};

// Seat changes, in order.
std::vector<RecordedCall> seatCalls() {
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : service->logind().control().calls()) {
        if (call.member == "FlushDevices" || call.member == "AttachDevice" || call.member == "Reboot")
            calls.push_back(call);
    }
    return calls;
}

TEST_F(ApplyEndToEnd, DevicesMovedToWorkplace2AreAppliedAndTheSwitchWithRebootAttachesTheSeats) {
    dragKeyboardToWorkplace2();
    const DevIfcPtr output = deviceAt(kGeForceDp);
    ASSERT_TRUE(output);
    dragToWorkplace2(output);
    {
        ModalAnswers answers({Stand(QMessageBox::Close)});
        button("applyBtn")->click();
        EXPECT_EQ(answers.titles(), QStringList{"Reminder"});
    }
    EXPECT_FALSE(button("applyBtn")->isEnabled());
    EXPECT_EQ(storedMask(kDellKeyboardStored), 0b10u);
    EXPECT_EQ(storedMask(kGeForce), 0b10u);
    EXPECT_TRUE(seatCalls().empty());

    ModalAnswers answers({Stand(QMessageBox::Yes)});
    button("startAfterReboot")->click();
    EXPECT_EQ(answers.titles(), QStringList{"How to perform operation?"});
    EXPECT_TRUE(window->reallyQuit);
    EXPECT_EQ(QJsonDocument::fromJson(storedConfigText())["ServiceEnabled"].toInt(), 1);
    EXPECT_EQ(storedMask(kDellKeyboardStored), 0b10u);

    const auto attach = [](const char* seat, const QString& path) {
        return RecordedCall{"AttachDevice", std::string(seat) + " " + path.toStdString() + " false"};
    };
    const std::vector<RecordedCall> expected{
        // The render node shares the card's rule.
        attach("seat1", kGeForce + QStringLiteral("/drm/card1")),
        // The keyboard assigned alone reaches its seat through its USB
        // device, which follows its stored interface; udev gives its input
        // device the same seat.
        attach("seat1", QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.1")),
        {"Reboot", "false"},
    };
    EXPECT_EQ(seatCalls(), expected);
}

// logind stopped while the service works on the switch's reboot: the
// service's answer comes after the engine's bound (short here), once the
// engine has asked the service what it did, and logind runs again. A slow
// answer is no refusal: nothing stored changes, and the window says what
// came of it.
class LateRebootAnswer {
public:
    explicit LateRebootAnswer(orvel::test::LogindStandin& logind) : logind_(logind) {
        setenv("ORVEL_REBOOT_ANSWER_MS", "300", 1);
        logind_.process().signal(SIGSTOP);
        continued_ = std::thread([this] {
            orvel::test::BusMonitor monitor({"com.tavolab.morvsvc"}, "com.tavolab.MorvSvc");
            for (int i = 0; i < 12000 && monitor.calls("seat_info_updated").empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            asked_ = !monitor.calls("seat_info_updated").empty();
            logind_.process().signal(SIGCONT);
        });
    }
    ~LateRebootAnswer() {
        if (continued_.joinable())
            continued_.join();
    }
    // Whether the engine asked before logind ran again.
    bool engineAsked() {
        continued_.join();
        return asked_;
    }

private:
    orvel::test::LogindStandin& logind_;
    std::thread continued_;
    std::atomic<bool> asked_{false};
};

TEST_F(ApplyEndToEnd, ARebootAnsweredLateThatLogindTookEndsTheProgramAndKeepsTheMode) {
    LateRebootAnswer late(service->logind());
    ModalAnswers answers({Stand(QMessageBox::Yes)});
    button("startAfterReboot")->click();
    EXPECT_TRUE(late.engineAsked());
    EXPECT_EQ(answers.titles(), QStringList{"How to perform operation?"});
    EXPECT_TRUE(window->reallyQuit);
    EXPECT_EQ(QJsonDocument::fromJson(storedConfigText())["ServiceEnabled"].toInt(), 1);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->ServiceEnabled, 1);
    EXPECT_EQ(service->logind().control().calls("Reboot").size(), 1u);
}

TEST_F(ApplyEndToEnd, ARebootAnsweredLateThatLogindRefusedSaysSoAndKeepsTheStoredMode) {
    service->logind().control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    LateRebootAnswer late(service->logind());
    ModalAnswers answers({Stand(QMessageBox::Yes), Stand(QMessageBox::Close)});
    button("startAfterReboot")->click();
    EXPECT_TRUE(late.engineAsked());
    ASSERT_EQ(answers.titles().size(), 2);
    EXPECT_EQ(answers.seen()[0].title, "How to perform operation?");
    EXPECT_EQ(answers.seen()[1].text, "Can't start ORVEL Multiseat Service\nError code=-1");
    EXPECT_FALSE(window->reallyQuit);
    // Stored as the switch saved it, not undone: the seats follow at the next reboot.
    EXPECT_EQ(QJsonDocument::fromJson(storedConfigText())["ServiceEnabled"].toInt(), 1);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->ServiceEnabled, 1);
    EXPECT_TRUE(button("startAfterReboot")->isChecked());
}

// With the service gone nothing can be stored: the error is shown, Apply
// stays on, and neither the switch nor the reboot goes ahead.
TEST_F(ApplyEndToEnd, WithTheServiceStoppedASaveFailsVisiblyAndStopsTheSwitchAndTheReboot) {
    dragKeyboardToWorkplace2();
    service->service().signal(SIGTERM);
    ASSERT_TRUE(service->service().wait().has_value());
    const QString saveError = "Can't save workplaces' configuration!\nThe following error occured:\n"
                              "The workplaces configuration could not be saved.";

    ModalAnswers answers({Stand(QMessageBox::Close),                            // Apply
                          Stand(QMessageBox::Yes), Stand(QMessageBox::Close),   // switch
                          Stand(QMessageBox::Yes), Stand(QMessageBox::Close)}); // reboot
    button("applyBtn")->click();
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    button("startAfterReboot")->click();
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    window->slotReboot();
    EXPECT_EQ(answers.titles(), (QStringList{"Configuration save error", "Save Changes?", "Configuration save error",
                                             "Save Changes?", "Configuration save error"}));
    for (int i : {0, 2, 4})
        EXPECT_EQ(answers.seen()[i].text, saveError);
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    EXPECT_FALSE(window->reallyQuit);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->ServiceEnabled, 0);
    EXPECT_TRUE(seatCalls().empty());
}

// Switched on for the next reboot, the button offers to switch off, and
// pressed again it does; nothing is attached and no reboot is asked for.
TEST_F(ApplyEndToEnd, TheSwitchShowsTheModeItSetAtOnce) {
    QPushButton* modeSwitch = button("startAfterReboot");
    ASSERT_FALSE(modeSwitch->isChecked());
    const QString enableText = modeSwitch->text();
    ASSERT_TRUE(enableText.startsWith(QStringLiteral("Enable "))) << enableText.toStdString();
    const auto storedMode = [] { return QJsonDocument::fromJson(storedConfigText())["ServiceEnabled"].toInt(-1); };
    struct Step {
        int stored;
        bool checked;
        QString text;
    };
    const Step steps[] = {
        {1, true, QStringLiteral("Disable ") + enableText.mid(7)},
        {0, false, enableText},
    };
    for (const Step& step : steps) {
        ModalAnswers answers({Stand(QMessageBox::No)});
        modeSwitch->click();
        EXPECT_EQ(answers.titles(), QStringList{"How to perform operation?"});
        EXPECT_EQ(storedMode(), step.stored);
        EXPECT_EQ(modeSwitch->isChecked(), step.checked);
        EXPECT_EQ(modeSwitch->text(), step.text);
        EXPECT_TRUE(modeSwitch->isEnabled());
        EXPECT_FALSE(button("rebootButton")->isHidden());
        EXPECT_FALSE(window->reallyQuit);
    }
    EXPECT_TRUE(seatCalls().empty());
}

TEST_F(ApplyEndToEnd, NoToTheConflictQuestionLeavesTheStoredConfigurationAsItWas) {
    const QByteArray before = storedConfigText();
    dragKeyboardToWorkplace2();
    ScriptedRealEngine::wholeConflicts = keyboard->orvelDevice();
    {
        ModalAnswers answers({Stand(QMessageBox::No), Stand(QMessageBox::Ok)});
        EXPECT_FALSE(window->applyConfig(false));
        EXPECT_EQ(answers.titles(), (QStringList{"Device conflicts", "Configuration save error"}));
    }
    EXPECT_EQ(storedConfigText(), before);
    EXPECT_EQ(keyboard->orvelDevice()->StationsMask, 0b1u);
    // The window still shows the declined assignment, with nothing to apply.
    EXPECT_EQ(keyboard->ownStationMask(), 0b10u);
    EXPECT_TRUE(Terminal::terminalByNumber(2)->devices.contains(keyboard));
    EXPECT_FALSE(button("applyBtn")->isEnabled());

    // A later switch saves the workplaces with its start variant: the engine
    // still sees the conflict, and No again stores nothing and switches
    // nothing.
    window->startVariantForced = true;
    {
        ModalAnswers later({Stand(QMessageBox::No), Stand(QMessageBox::No), Stand(QMessageBox::Ok)});
        button("startAfterReboot")->click();
        EXPECT_EQ(later.titles(),
                  (QStringList{"How to perform operation?", "Device conflicts", "Configuration save error"}));
    }
    ScriptedRealEngine::wholeConflicts = nullptr;
    EXPECT_EQ(storedConfigText(), before);
    EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->ServiceEnabled, 0);

    // Without the start variant to save, the switch saves the engine's
    // settings as they are: no trace of the declined assignment either.
    {
        ModalAnswers later({Stand(QMessageBox::No)});
        button("startAfterReboot")->click();
        EXPECT_EQ(later.titles(), QStringList{"How to perform operation?"});
    }
    EXPECT_EQ(storedMask(kDellKeyboardStored), 0b1u);
}

}  // namespace
