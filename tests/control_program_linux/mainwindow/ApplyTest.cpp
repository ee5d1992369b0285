// Apply, the multiseat switch, reboots, the reset of the settings and Run,
// answered through their message boxes as the administrator would.

#include "MainWindowFixture.h"

#include "foundation/store/GuiDataStore.h"
#include "support/ModalAnswers.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

#include <functional>

namespace {

using Stand = QMessageBox::StandardButton;
using orvel::test::RecordedCall;

// Shortcut to the status block of the library singleton. The tests write its ServiceEnabled,
// RebootPending and StationsStarted fields directly to set the state the window works from.
OQV_STATUS* status() { return OrvelqvLibSingleton::getInstance()->OqvStatus(); }

// Notes the enable-report record together with how often the engine had been
// asked to switch the mode by then.
class EnableReportWatch {
public:
    // Installs the handler and keeps the one it replaces, so that the destructor can restore it.
    // current_ points the static handler at this watch, so only one watch should be alive at a
    // time.
    EnableReportWatch() : previous_(qInstallMessageHandler(&EnableReportWatch::handler)) { current_ = this; }
    // current_ is cleared before the previous handler is restored, so a message logged in between
    // is not written into a watch that is going away.
    ~EnableReportWatch() {
        current_ = nullptr;
        qInstallMessageHandler(previous_);
    }
    // The EnableServices calls made before the report, or -1 without one.
    int switchesBeforeReport = -1;

private:
    // Stores the EnableServices count at the moment the enable-report message is logged. Every
    // other message is dropped here and not passed to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (current_ && message.contains(QLatin1String("ControlForm::slotStartStopService enable report")))
            current_->switchesBeforeReport = fakeEngineCallCount("EnableServices");
    }
    // The watch the static handler writes into; it is null while no watch is alive.
    static inline EnableReportWatch* current_ = nullptr;
    QtMessageHandler previous_;
};

std::vector<RecordedCall> rebootCalls(RunningService& service) {
    return service.logind().control().calls("Reboot");
}

class ApplyTest : public MainWindowTest {
protected:
    // The engine results and the status fields are reset before the window is constructed. The
    // logind calls are cleared last, so that Reboot requests caused by the setup are not counted
    // by the tests.
    void SetUp() override {
        MainWindowTest::SetUp();
        fakeEngineSetApplyResult(0, false);
        fakeEngineSetEnableResult(true);
        status()->ServiceEnabled = 0;
        status()->RebootPending = 0;
        status()->StationsStarted = 0;
        // A start record, so the start variant is not forced; workplaces 1
        // and 2 get devices and 3 is the empty one beside them, so nothing
        // is left to apply.
        storeStartStations(0b111);
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        // Cleared after the window is built and the devices are placed, so rebootCalls in a test
        // sees only the requests that test caused.
        service_->logind().control().clearCalls();
    }
    // Destroys the window first, then restores the status fields and engine results SetUp uses, so
    // a test that changed them leaves nothing behind for the next one.
    void TearDown() override {
        window.reset();
        status()->ServiceEnabled = 0;
        status()->RebootPending = 0;
        fakeEngineSetApplyResult(0, false);
        fakeEngineSetEnableResult(true);
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(*window, name); }
    // isVisibleTo the window rather than isVisible, so the answer does not depend on whether the
    // window itself is shown.
    bool rebootShown() const { return button("rebootButton")->isVisibleTo(window.get()); }
    // The Support Request button of the error boxes opens nothing yet: Close
    // stands for the administrator reading the box.
    static ModalAnswers::Answer close() { return Stand(QMessageBox::Close); }

    // Tests that need a fresh construction assign a new one, which destroys the previous window.
    std::unique_ptr<ControlForm> window;
};

// slotConfigChanged(true) marks a change that needs a reboot. Apply is enabled and a pending
// reboot is recorded, but the reboot button stays hidden until the change is saved.
TEST_F(ApplyTest, ApplySavesTurnsAPendingRebootIntoANeededOneAndRemindsOnlyWhileTheModeIsOff) {
    EXPECT_FALSE(button("applyBtn")->isEnabled());
    window->slotConfigChanged(true);
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    EXPECT_TRUE(window->configRebootPending);
    EXPECT_FALSE(rebootShown());

    // Counting before and after the click isolates the single save it makes from the saves of the
    // setup.
    const int saves = fakeEngineCallCount("ApplySettings");
    {
        // The mode is off, because SetUp sets ServiceEnabled to 0, and that is why the Reminder
        // box appears; it is answered with Close.
        ModalAnswers answers({close()});
        button("applyBtn")->click();
        EXPECT_EQ(answers.titles(), QStringList{"Reminder"});
        const QString text = answers.seen().front().text;
        EXPECT_TRUE(text.startsWith("Please remember that when you finish setup"));
        // Every control the box names between quotes is one the window shows.
        const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
        int named = 0;
        // named counts the quoted names, so a text with no quotes fails the check below instead of
        // passing without testing anything.
        for (auto match = quoted.globalMatch(text); match.hasNext(); ++named) {
            const QString name = match.next().captured(1);
            const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
            // Each quoted name must equal the trimmed text of some button that is visible to the
            // window.
            EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](QAbstractButton* b) {
                return b->text().trimmed() == name && b->isVisibleTo(window.get());
            })) << name.toStdString();
        }
        EXPECT_GE(named, 1) << text.toStdString();
    }
    // After the save there is exactly one more ApplySettings call and Apply is disabled. The
    // pending reboot has become a needed one, which shows and enables the reboot button.
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), saves + 1);
    EXPECT_FALSE(button("applyBtn")->isEnabled());
    EXPECT_TRUE(window->configRebootNeeded);
    EXPECT_FALSE(window->configRebootPending);
    EXPECT_TRUE(rebootShown());
    EXPECT_TRUE(button("rebootButton")->isEnabled());

    // With the mode on there is nothing to remind of.
    status()->ServiceEnabled = 1;
    // slotConfigChanged(false) enables Apply without marking a reboot. With the mode on,
    // applyConfig succeeds, and the empty answer list records that no box came up.
    window->slotConfigChanged(false);
    ModalAnswers none({});
    EXPECT_TRUE(window->applyConfig(false));
    EXPECT_TRUE(none.seen().empty());
}

TEST_F(ApplyTest, WithoutADisplayOnWorkplace1NothingIsSavedAndApplyStaysOn) {
    const TerminalPtr first = Terminal::terminalByNumber(1);
    // Iterates over a copy of the list, because removeDevice changes first->devices during the
    // loop. Only the display is removed, so the refusal is about the missing display and not about
    // an empty workplace.
    for (const DevIfcPtr& dev : DevIfcList(first->devices)) {
        if (dev->orvelDevice() == display_)
            first->removeDevice(dev);
    }
    ASSERT_FALSE(first->devices.isEmpty());  // the keyboard stays
    window->slotConfigChanged(false);
    const int saves = fakeEngineCallCount("ApplySettings");
    ModalAnswers answers({Stand(QMessageBox::Ok)});
    // The non-silent save refuses with one box, makes no ApplySettings call and leaves Apply
    // enabled.
    EXPECT_FALSE(window->applyConfig(false));
    ASSERT_EQ(answers.titles(), QStringList{"Configuration save impossible"});
    EXPECT_EQ(answers.seen().front().text,
              "Invalid configuration.\n\nPlease assign a display to the first workplace.\nIt is strictly REQUIRED!");
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), saves);
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    // A silent save does not ask for the display.
    EXPECT_TRUE(window->applyConfig(true));
}

// A save that fails is reported even when it was asked for silently, keeps
// Apply on (nothing was stored) and stops the switch or the reboot that
// needed it.
TEST_F(ApplyTest, AFailedSaveIsShownKeepsApplyOnAndStopsTheSwitchAndTheReboot) {
    // Sets the fake engine's apply result to 1 instead of the 0 from SetUp, so every save below
    // fails. The pending reboot set next must survive each failure.
    fakeEngineSetApplyResult(1, false);
    window->slotConfigChanged(true);
    const QString saveError = "Can't save workplaces' configuration!\nThe following error occured:\n"
                              "The workplaces configuration could not be saved.";
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<ModalAnswers::Answer> answers;
        QStringList titles;
    };
    // The switch and reboot cases answer Yes to Save Changes? first, so the save is attempted and
    // its error box comes second. Apply and silent show only the error box.
    const Case cases[] = {
        {"Apply", [&] { button("applyBtn")->click(); }, {close()}, {"Configuration save error"}},
        {"silent", [&] { EXPECT_FALSE(window->applyConfig(true)); }, {close()}, {"Configuration save error"}},
        {"switch",
         [&] { button("startAfterReboot")->click(); },
         {Stand(QMessageBox::Yes), close()},
         {"Save Changes?", "Configuration save error"}},
        {"reboot",
         [&] { window->slotReboot(); },
         {Stand(QMessageBox::Yes), close()},
         {"Save Changes?", "Configuration save error"}},
    };
    // All cases run on one window in order, so each also confirms that the failures before it left
    // Apply on and the pending reboot intact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModalAnswers answers(c.answers);
        c.act();
        ASSERT_EQ(answers.titles(), c.titles);
        EXPECT_EQ(answers.seen().back().text, saveError);
        EXPECT_TRUE(answers.seen().back().buttons.contains("Close"));
        EXPECT_TRUE(button("applyBtn")->isEnabled());
        EXPECT_TRUE(window->configRebootPending);
        EXPECT_FALSE(window->configRebootNeeded);
    }
    // After all four cases, no switch was made and no Reboot was requested. The program is not
    // quitting and the switch button is still usable.
    EXPECT_EQ(fakeEngineCallCount("EnableServices"), 0);
    EXPECT_TRUE(rebootCalls(*service_).empty());
    EXPECT_FALSE(window->reallyQuit);
    EXPECT_TRUE(button("startAfterReboot")->isEnabled());
}

// Answering No to the conflict question stores nothing and leaves Apply
// disabled and the reboot flags as they were; the window keeps showing the
// declined assignment, so that the conflict can be mended there.
TEST_F(ApplyTest, NoToTheConflictQuestionStoresNothingAndKeepsWhatTheWindowShows) {
    // The keyboard starts on workplace 1 (mask 0b1). Moving it to workplace 2 changes the
    // engine-side StationsMask and the workplace lists at once, and enables Apply.
    const DevIfcPtr keyboard = DevEnumerator::instance()->deviceFor(keyboard_);
    ASSERT_TRUE(keyboard);
    const std::uint32_t saved = keyboard_->StationsMask;
    ASSERT_EQ(saved, 0b1u);
    window->slotDevConfigChanged(keyboard, 0b10, true);
    EXPECT_EQ(keyboard_->StationsMask, 0b10u);
    EXPECT_TRUE(Terminal::terminalByNumber(2)->devices.contains(keyboard));
    EXPECT_TRUE(button("applyBtn")->isEnabled());
    ASSERT_TRUE(window->configRebootPending);

    // On the next save the scripted engine reports a whole conflict for this keyboard, which
    // brings up the conflict question. No answers it, and OK answers the error box that follows.
    ScriptedFakeEngine::wholeConflicts = keyboard_;
    const int saves = fakeEngineCallCount("ApplySettings");
    ModalAnswers answers({Stand(QMessageBox::No), Stand(QMessageBox::Ok)});
    EXPECT_FALSE(window->applyConfig(false));
    ASSERT_EQ(answers.titles(), (QStringList{"Device conflicts", "Configuration save error"}));
    EXPECT_TRUE(answers.seen()[0].text.contains("[Cherry keyboard]"));
    EXPECT_EQ(answers.seen()[1].text, "Can't save workplaces' configuration!\nThe following error occured:\n"
                                      "User canceled conflicting\nworkplaces configuration");
    // A plain box: no Support Request for a choice the administrator made.
    EXPECT_EQ(answers.seen()[1].buttons, QStringList{"OK"});

    // The engine-side mask is back to 0b1, while the window's own mask and its lists keep 0b10.
    // Apply is disabled and the reboot stays pending rather than needed.
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), saves);
    EXPECT_EQ(keyboard_->StationsMask, saved);
    EXPECT_EQ(keyboard->ownStationMask(), 0b10u);
    EXPECT_TRUE(Terminal::terminalByNumber(2)->devices.contains(keyboard));
    EXPECT_FALSE(Terminal::terminalByNumber(1)->devices.contains(keyboard));
    EXPECT_FALSE(button("applyBtn")->isEnabled());
    EXPECT_TRUE(window->configRebootPending);
    EXPECT_FALSE(window->configRebootNeeded);
    EXPECT_FALSE(rebootShown());
}

TEST_F(ApplyTest, TheMultiseatSwitchAsksHowAndWritesTheEnableReportBeforeSwitchingOn) {
    struct Case {
        const char* what;
        bool enabledBefore;
        Stand how;
        bool enableResult;
        QStringList titles;
        // switches is how many EnableServices calls the click makes, enable and reboot are the
        // arguments of the last call, and rebootShown also stands for serviceRebootNeeded.
        int switches;  // EnableServices calls
        bool enable;
        bool reboot;
        bool report;  // written before the switch
        bool rebootShown;
        bool reallyQuit;
    };
    // No switches later and leaves a reboot to show. Yes switches with a reboot and quits. Cancel
    // makes no call. A refused switch adds the service error box and does not quit.
    const Case cases[] = {
        {"enable later", false, QMessageBox::No, true, {"How to perform operation?"}, 1, true, false, true, true,
         false},
        {"enable now", false, QMessageBox::Yes, true, {"How to perform operation?"}, 1, true, true, true, false, true},
        {"cancel", false, QMessageBox::Cancel, true, {"How to perform operation?"}, 0, false, false, false, false,
         false},
        {"disable later", true, QMessageBox::No, true, {"How to perform operation?"}, 1, false, false, false, true,
         false},
        {"refused", false, QMessageBox::Yes, false, {"How to perform operation?", "ORVEL Multiseat service error"}, 1,
         true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, built before that case's status fields are set.
        window = std::make_unique<ControlForm>(nullptr);
        status()->ServiceEnabled = c.enabledBefore;
        status()->RebootPending = 0;
        fakeEngineSetEnableResult(c.enableResult);
        const int switchesBefore = fakeEngineCallCount("EnableServices");
        const QString reportFile = GuiDataStore::dataFolder() + QStringLiteral("/preEnableReport.txt");
        // Removing the report beforehand makes the existence check below depend only on this
        // click.
        QFile::remove(reportFile);
        // Declared before the answers so it is alive while the boxes run. Its count equals
        // switchesBefore only when the report is logged before the switch call.
        EnableReportWatch report;
        ModalAnswers answers({c.how, close()});
        button("startAfterReboot")->click();

        ASSERT_EQ(answers.titles(), c.titles);
        EXPECT_EQ(answers.seen()[0].defaultButton, "&Yes");
        EXPECT_EQ(fakeEngineCallCount("EnableServices") - switchesBefore, c.switches);
        if (c.switches) {
            bool enable = false;
            bool reboot = false;
            fakeEngineLastEnableServices(&enable, &reboot);
            EXPECT_EQ(enable, c.enable);
            EXPECT_EQ(reboot, c.reboot);
        }
        // -1 means no report line was logged during the click.
        EXPECT_EQ(report.switchesBeforeReport, c.report ? switchesBefore : -1);
        EXPECT_EQ(QFileInfo::exists(reportFile), c.report);
        EXPECT_EQ(rebootShown(), c.rebootShown);
        EXPECT_EQ(window->serviceRebootNeeded, c.rebootShown);
        EXPECT_EQ(window->reallyQuit, c.reallyQuit);
        EXPECT_TRUE(button("startAfterReboot")->isEnabled());
        if (!c.enableResult) {
            EXPECT_EQ(answers.seen()[1].text, "Can't start ORVEL Multiseat Service\nError code=-1");
            EXPECT_TRUE(answers.seen()[1].buttons.contains("Support Request"));
        }
    }
}

// The start variant forced at construction is saved with the switch.
TEST_F(ApplyTest, TheSwitchSavesTheForcedStartVariant) {
    // With no start record stored, construction forces a start variant. Answering No switches
    // later and saves it, which clears the forced flag with one ApplySettings call.
    storeStartStations(std::nullopt);
    window = std::make_unique<ControlForm>(nullptr);
    ASSERT_TRUE(window->startVariantForced);
    const int saves = fakeEngineCallCount("ApplySettings");
    ModalAnswers answers({Stand(QMessageBox::No)});
    button("startAfterReboot")->click();
    EXPECT_EQ(answers.titles(), QStringList{"How to perform operation?"});
    EXPECT_FALSE(window->startVariantForced);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), saves + 1);
    EXPECT_FALSE(button("applyBtn")->isEnabled());
}

TEST_F(ApplyTest, RebootAsksToSaveAndToConfirmAndQuitsOnlyOnceTheServiceTookTheRequest) {
    struct Case {
        const char* what;
        bool unsaved;
        std::vector<ModalAnswers::Answer> answers;
        QStringList titles;
        int saves;
        bool rebooted;
    };
    // Cancel at Save Changes? stops before the confirmation. With nothing unsaved, only the
    // confirmation is asked. A save needs Yes to Save Changes?, and a reboot needs Yes to the
    // confirmation.
    const Case cases[] = {
        {"cancel", true, {Stand(QMessageBox::Cancel)}, {"Save Changes?"}, 0, false},
        {"not confirmed", false, {Stand(QMessageBox::No)}, {"Confirm PC rebooting"}, 0, false},
        {"no save, confirmed",
         true,
         {Stand(QMessageBox::No), Stand(QMessageBox::Yes)},
         {"Save Changes?", "Confirm PC rebooting"},
         0,
         true},
        {"saved, confirmed",
         true,
         {Stand(QMessageBox::Yes), Stand(QMessageBox::Yes)},
         {"Save Changes?", "Confirm PC rebooting"},
         1,
         true},
    };
    // With the mode on, a save shows no Reminder box, so the answers cover only Save Changes? and
    // the confirmation.
    status()->ServiceEnabled = 1;  // no reminder after the save
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new window with its devices placed. The unsaved cases mark a
        // change so that Save Changes? is asked first.
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        if (c.unsaved)
            window->slotConfigChanged(false);
        service_->logind().control().clearCalls();
        const int saves = fakeEngineCallCount("ApplySettings");
        ModalAnswers answers(c.answers);
        // Whether the program quits must match whether logind received a Reboot request.
        EXPECT_EQ(quitsTheProgram([&] { window->slotReboot(); }), c.rebooted);
        ASSERT_EQ(answers.titles(), c.titles);
        if (c.titles.contains("Confirm PC rebooting")) {
            EXPECT_EQ(answers.seen().back().defaultButton, "&No");
        }
        EXPECT_EQ(fakeEngineCallCount("ApplySettings") - saves, c.saves);
        EXPECT_EQ(rebootCalls(*service_).size(), c.rebooted ? 1u : 0u);
        EXPECT_EQ(window->reallyQuit, c.rebooted);
    }

    // A refused request keeps the program running.
    window = std::make_unique<ControlForm>(nullptr);
    service_->logind().control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    ModalAnswers answers({close()});
    EXPECT_FALSE(quitsTheProgram([&] { EXPECT_FALSE(window->rebootSystem()); }));
    service_->logind().control().failCall("Reboot", "", "");
    ASSERT_EQ(answers.titles(), QStringList{"Reboot fault"});
    EXPECT_EQ(answers.seen()[0].text, "Automatic reboot is failed.\nPlease reboot the system manually.");
    EXPECT_FALSE(window->reallyQuit);
}

// Workplaces start as seats when the machine starts: Run says which have no
// seat yet and offers the reboot, the way Reboot system does it. The window
// offers Run in its message boxes.
TEST_F(ApplyTest, RunOffersTheRebootForTheWorkplacesWithoutASeat) {
    // Workplaces 1 to 3 are to start, the mode is on and only workplace 1 has started, so Run
    // names 2 and 3.
    storeStartStations(0b111);
    status()->ServiceEnabled = 1;
    window = std::make_unique<ControlForm>(nullptr);
    window->startedStationsMask = 0b001;
    window->refreshState();
    ASSERT_TRUE(button("startTerminals")->isEnabled());
    MsgBoxData offer;
    offer.title = QStringLiteral("Incorrect PC state detected");
    offer.runButton = true;

    {
        // Answers are matched by button text: the offer box's Run button, leading space included,
        // opens Run workstations, which is then closed. Nothing starts and no reboot is requested.
        ModalAnswers answers({QStringLiteral(" Run ORVEL Multiseat workplaces"), close()});
        window->showMessageBox(offer);
        ASSERT_EQ(answers.titles(), (QStringList{"Incorrect PC state detected", "Run workstations"}));
        EXPECT_EQ(answers.seen()[1].text,
                  "Workplaces start when the system starts up.\nThese workplaces have not started yet: 2, 3\n"
                  "Reboot the system to start them.");
        EXPECT_EQ(answers.seen()[1].defaultButton, "Reboot");
        EXPECT_TRUE(button("startTerminals")->isEnabled());
        EXPECT_EQ(status()->StationsStarted, 0);
        EXPECT_TRUE(rebootCalls(*service_).empty());
    }
    // Choosing Reboot in the Run box and Yes at the confirmation sends one Reboot request and
    // quits.
    ModalAnswers answers({QStringLiteral("Reboot"), Stand(QMessageBox::Yes)});
    EXPECT_TRUE(quitsTheProgram([&] { window->slotStartStopTerminals(); }));
    EXPECT_EQ(answers.titles(), (QStringList{"Run workstations", "Confirm PC rebooting"}));
    EXPECT_EQ(rebootCalls(*service_).size(), 1u);
    EXPECT_TRUE(window->reallyQuit);
}

TEST_F(ApplyTest, ResetSettingsNamesTheFailureByItsCode) {
    // Static so that the captureless callback passed to OqvInitialize reads the code each case
    // sets.
    static std::int64_t code = 0;
    // The callback checks the context and size it is called with and returns code as the library's
    // result for the reset.
    ASSERT_TRUE(OrvelqvLibSingleton::getInstance()->OqvInitialize(
        [](std::uint32_t context, void*, std::uint64_t size) -> std::int64_t {
            EXPECT_EQ(context, 21u);
            EXPECT_EQ(size, 4u);
            return code;
        }));
    struct Case {
        std::int64_t code;
        const char* text;
    };
    // Each code must produce its own error text. The reset is confirmed with Yes over the default
    // No, the Error box is closed, and the pending reboot set just before is kept.
    for (const Case& c : {Case{0x10005, "Reset Settings Error.Can't start morvsv.Error code=5"},
                          Case{0x20003, "Reset Settings Error.Morvsv finished error=3"},
                          Case{22, "Reset Settings Error.Morvsv exit code=16"}}) {
        code = c.code;
        window->slotConfigChanged(true);
        ModalAnswers answers({Stand(QMessageBox::Yes), close()});
        window->slotResetSettings();
        ASSERT_EQ(answers.titles(), (QStringList{"Reset Settings", "Error"})) << c.code;
        EXPECT_EQ(answers.seen()[0].defaultButton, "&No");
        EXPECT_EQ(answers.seen()[1].text, c.text);
        EXPECT_TRUE(window->configRebootPending);
    }
    // Done: the flags go and the program restarts (here, one that is already
    // quitting restarts no more).
    code = 0;
    // With code 0 the reset succeeds: all three reboot flags are cleared and Apply is disabled.
    // reallyQuit is set beforehand so that no restart happens in the test.
    window->serviceRebootNeeded = true;
    window->reallyQuit = true;
    ModalAnswers answers({Stand(QMessageBox::Yes)});
    window->slotResetSettings();
    EXPECT_EQ(answers.titles(), QStringList{"Reset Settings"});
    EXPECT_FALSE(window->configRebootPending || window->configRebootNeeded || window->serviceRebootNeeded);
    EXPECT_FALSE(button("applyBtn")->isEnabled());
    // Removes the callback so that later tests do not reach it.
    OrvelqvLibSingleton::getInstance()->OqvInitialize(nullptr);
}

}  // namespace
