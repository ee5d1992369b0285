// Closing the main window, answered through its message boxes, and the rule
// that keeps one empty workplace view beside the used ones.

#include "MainWindowFixture.h"

#include "support/ModalAnswers.h"
#include "views/TestDevices.h"

#include "foundation/engine/DeviceClassIds.h"

#include <QElapsedTimer>
#include <QPushButton>

#include <set>
#include <vector>

namespace {

using namespace DevClassIds;
using Stand = QMessageBox::StandardButton;

OQV_STATUS* status() { return OrvelqvLibSingleton::getInstance()->OqvStatus(); }

class LifecycleTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        fakeEngineSetApplyResult(0, false);
        // A start record, so the start variant is not forced; the mode on, so
        // a good save brings no reminder.
        storeStartStations(0b1);
        status()->ServiceEnabled = 1;
    }
    void TearDown() override {
        window.reset();
        status()->ServiceEnabled = 0;
        fakeEngineSetApplyResult(0, false);
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(*window, name); }

    std::unique_ptr<ControlForm> window;
};

TEST_F(LifecycleTest, ClosingOffersToSaveUnsavedChangesAndThenThePendingReboot) {
    struct Case {
        const char* what;
        bool unsaved;
        bool configReboot;
        bool serviceReboot;
        bool saveFails;
        std::vector<ModalAnswers::Answer> answers;
        QStringList titles;
        bool quits;
        int saves;
        bool rebooted;
    };
    const Case cases[] = {
        {"cancel", true, false, false, false, {Stand::Cancel}, {"Save Changes?"}, false, 0, false},
        {"not saved", true, false, false, false, {Stand::No}, {"Save Changes?"}, true, 0, false},
        {"saved", true, false, false, false, {Stand::Yes}, {"Save Changes?"}, true, 1, false},
        {"save failed",
         true,
         false,
         false,
         true,
         {Stand::Yes, Stand::Close},
         {"Save Changes?", "Configuration save error"},
         false,
         1,
         false},
        {"reboot now", false, true, false, false, {Stand::Yes}, {"System reboot is required"}, true, 0, true},
        {"reboot later", false, false, true, false, {Stand::No}, {"System reboot is required"}, true, 0, false},
        {"saved, then reboot",
         true,
         false,
         true,
         false,
         {Stand::Yes, Stand::Yes},
         {"Save Changes?", "System reboot is required"},
         true,
         1,
         true},
        {"nothing to ask", false, false, false, false, {}, {}, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeEngineSetApplyResult(c.saveFails ? 1 : 0, false);
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        window->show();
        if (c.unsaved)
            window->slotConfigChanged(false);
        window->configRebootNeeded = c.configReboot;
        window->serviceRebootNeeded = c.serviceReboot;
        service_->logind().control().clearCalls();
        const int saves = fakeEngineCallCount("ApplySettings");
        ModalAnswers answers(c.answers);
        EXPECT_EQ(quitsTheProgram([&] { window->close(); }), c.quits);
        EXPECT_EQ(answers.titles(), c.titles);
        EXPECT_EQ(window->isVisible(), !c.quits);
        EXPECT_EQ(fakeEngineCallCount("ApplySettings") - saves, c.saves);
        EXPECT_EQ(service_->logind().control().calls("Reboot").size(), c.rebooted ? 1u : 0u);
    }
}

// A reboot under way, or a restart of the program, ends it at once.
TEST_F(LifecycleTest, OnceARebootWasRequestedClosingAsksNothing) {
    window = std::make_unique<ControlForm>(nullptr);
    window->show();
    window->slotConfigChanged(true);
    window->configRebootNeeded = true;
    window->reallyQuit = true;
    ModalAnswers answers({});
    EXPECT_TRUE(quitsTheProgram([&] { window->close(); }));
    EXPECT_TRUE(answers.seen().empty());
    EXPECT_FALSE(window->isVisible());
}

// The single-user check runs once, 600 ms after the window was first shown;
// showing it again schedules nothing more.
TEST_F(LifecycleTest, TheSingleUserCheckFollowsTheFirstShowOnly) {
    window = std::make_unique<ControlForm>(nullptr);
    const QString check = "orvel_BYPASS_LOG slotCheckSingleUserOnSeveralTerms";
    QtMessageCapture capture;
    QElapsedTimer clock;
    clock.start();
    window->show();
    window->hide();
    window->show();
    // A loaded machine may run the timer late, never early; after it ran,
    // a while longer shows that no second check follows.
    qint64 seenAt = -1;
    while (seenAt < 0 ? clock.elapsed() < 10000 : clock.elapsed() < seenAt + 700) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (seenAt < 0 && capture.contains(check))
            seenAt = clock.elapsed();
    }
    EXPECT_GE(seenAt, 600);
    EXPECT_EQ(capture.count(check), 1);
    EXPECT_FALSE(window->firstShow);
}

// The workplaces shown before a step, those in use (a device of theirs alone),
// what the step returns and the workplaces shown after it.
struct ReshowCase {
    const char* what;
    std::set<int> shown;
    std::set<int> used;
    bool changed;
    std::set<int> shownAfter;
};

std::set<int> range(int first, int last) {
    std::set<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.insert(n);
    return numbers;
}

class ReshowTest : public LifecycleTest {
protected:
    void TearDown() override {
        LifecycleTest::TearDown();
        Terminal::clearTerminals();
        fakeEngineSetTerminals(3);
    }
    void run(int workplaces, std::initializer_list<ReshowCase> cases) {
        fakeEngineSetTerminals(workplaces);
        Terminal::clearTerminals();
        window = std::make_unique<ControlForm>(nullptr);
        ASSERT_EQ(Terminal::workplaceCount(), workplaces);
        std::vector<DevIfcPtr> keyboards;
        for (int n = 1; n <= workplaces; ++n) {
            keyboards.push_back(
                testdevices::device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("keyboard %1").arg(n), stationBitOf(n)));
        }
        const DevIfcPtr shared =
            testdevices::device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("shared mouse"), Terminal::allStationsMask());
        for (const ReshowCase& c : cases) {
            SCOPED_TRACE(c.what);
            for (int n = 1; n <= workplaces; ++n) {
                const TerminalPtr workplace = Terminal::terminalByNumber(n);
                workplace->devices.clear();
                // A device of all workplaces leaves each of them empty.
                workplace->devices.append(shared);
                if (c.used.count(n))
                    workplace->devices.append(keyboards[n - 1]);
                workplace->setDisplayed(c.shown.count(n) > 0);
                workplace->startFlag = c.shown.count(n) > 0;
            }
            button("applyBtn")->setEnabled(false);
            EXPECT_EQ(window->reshow(), c.changed);
            std::set<int> shownAfter;
            for (int n = 1; n <= workplaces; ++n) {
                const TerminalPtr workplace = Terminal::terminalByNumber(n);
                if (workplace->displayed)
                    shownAfter.insert(n);
                // The workplaces to start are the ones shown.
                EXPECT_EQ(workplace->startFlag, workplace->displayed) << n;
            }
            EXPECT_EQ(shownAfter, c.shownAfter);
            EXPECT_EQ(button("applyBtn")->isEnabled(), c.changed);
            // One step at a time, and the next finds the rule kept.
            if (c.changed) {
                EXPECT_FALSE(window->reshow());
            }
        }
    }
};

TEST_F(ReshowTest, OneEmptyWorkplaceViewStaysBesideTheUsedOnes) {
    run(4, {
               {"one empty beside the used", {1, 2}, {1}, false, {1, 2}},
               {"none empty: the next one comes", {1, 2}, {1, 2}, true, {1, 2, 3}},
               {"the lowest hidden one comes", {1, 3}, {1, 3}, true, {1, 2, 3}},
               {"all used, none left to show", {1, 2, 3, 4}, {1, 2, 3, 4}, false, {1, 2, 3, 4}},
               {"two empty at the top: the highest goes", {1, 2, 3, 4}, {1, 2}, true, {1, 2, 3}},
               {"the highest in use: nothing goes", {1, 2, 3, 4}, {1, 4}, false, {1, 2, 3, 4}},
               {"workplace 1 alone is never empty", {1}, {}, true, {1, 2}},
           });
}

// Twelve views at most, however many workplaces the engine has.
TEST_F(ReshowTest, NoViewComesBeyondTwelveWorkplacesInUse) {
    run(13, {
                {"eleven in use: the twelfth comes", range(1, 11), range(1, 11), true, range(1, 12)},
                {"twelve in use: the thirteenth stays hidden", range(1, 12), range(1, 12), false, range(1, 12)},
            });
}

}  // namespace
