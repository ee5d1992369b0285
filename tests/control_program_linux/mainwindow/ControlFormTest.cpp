// The main window's construction, form, selectors, state display and polls.

#include "MainWindowFixture.h"

#include "support/ModalAnswers.h"

#include "foundation/widgets/ComboNoWheel.h"
#include "views/DevContainersLayout.h"
#include "views/TabSizeAdjustedToActiveTab.h"
#include "views/TerminalButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using FirstWindow = MainWindowTest;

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

QString record(const char* label) {
    return QStringLiteral("\"ControlForm::ControlForm %1\"").arg(QLatin1String(label));
}

TEST_F(FirstWindow, BuildsInOrderWithTheWorkplacesBeforeTheDevicesAndSetsItsInstanceLast) {
    std::vector<ControlForm*> instanceWhileAdding;
    const QMetaObject::Connection watch =
        QObject::connect(DevEnumerator::instance(), &DevEnumerator::sigDevAdded, [&](DevIfcPtr, bool flash) {
            EXPECT_FALSE(flash);
            instanceWhileAdding.push_back(ControlForm::instance());
            qDebug("test: device announced");
        });
    QStringList messages;
    {
        QtMessageCapture capture;
        ControlForm window(nullptr);
        messages = capture.messages();
        QObject::disconnect(watch);
        EXPECT_EQ(ControlForm::instance(), &window);
    }
    // Timers and dialogs that outlive the window find no window.
    EXPECT_EQ(ControlForm::instance(), nullptr);
    EXPECT_EQ(instanceWhileAdding, std::vector<ControlForm*>(3, nullptr));

    // The keyboard's workplace 4 does not exist: with the workplace count
    // known before the devices are built, its mask keeps workplace 1 only.
    const DevIfcPtr keyboard = DevEnumerator::instance()->deviceFor(keyboard_);
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->ownStationMask(), 0b1u);
    EXPECT_EQ(keyboard_->StationsMask, 0b1u);

    const QString steps[] = {
        record("start"),
        record("netManager"),
        record("isAdmin"),
        QStringLiteral("\"ControlForm done searching for .qss files\""),
        record("readSettings"),
        record("createTrayIcon"),
        record("fillLanguages"),
        QStringLiteral("\"ControlForm::fillLanguages done\""),
        QStringLiteral("orvel_BYPASS_RET hideToTrayOnStart"),
        record("splash create"),
        record("splashShown"),
        record("createCtlPipe"),
        record("systemFrame"),
        record("sysFrame layout"),
        QStringLiteral("orvel_BYPASS_LOG connect(&de, SIGNAL(sigVideoHubFamilyChanged(DevIfcPtr, VideoHubFamily, "
                       "VideoHubFamily)),this, SLOT(slotVideoHubFamilyChanged(DevIfcPtr, VideoHubFamily, "
                       "VideoHubFamily)));"),
        record("enumTerminals"),
        record("enumTerminals done"),
        // No start-stations record: workplaces 1 and 2.
        QStringLiteral("\"ControlForm::ControlForm visibleTermMask =1100term quantity = 5\""),
        record("createTerminals"),
        record("term=-1 visible=1"),
        record("term=0 visible=1"),
        record("term=1 visible=1"),
        record("term=2 visible=1"),
        record("term=3 visible=0"),
        record("enumDevices"),
        QStringLiteral("test: device announced"),
        QStringLiteral("test: device announced"),
        QStringLiteral("test: device announced"),
        record("usbTreeModel"),
        record("fillAccountState"),
        record("fillAddrsApps"),
        record("setWhatIsFromToolTip"),
        record("delete splash"),
        record("shoHideNonConectedDisplays"),
        QStringLiteral("orvel_BYPASS_LOG slotShowAllUsbHubs"),
        record("checkOrvelCoreErrors"),
        record("checkDelayedStationsStart"),
        QStringLiteral("orvel_BYPASS_LOG checkDelayedStationsStart"),
        record("done"),
    };
    // Reported once per run, so only the first window shows it.
    EXPECT_TRUE(messages.contains(QStringLiteral("\"RESOURCE not found translation=xx\"")));
    int at = 0;
    for (const QString& step : steps) {
        const int found = messages.indexOf(step, at);
        ASSERT_GE(found, 0) << step.toStdString() << "\n" << messages.join('\n').toStdString();
        at = found + 1;
    }
}

TEST_F(MainWindowTest, TheFormHasTheWidgetsTextsAndTabsOfItsDesign) {
    // Saved with the empty workplace beside the used ones: nothing to apply.
    storeStartStations(0b111);
    ControlForm window(nullptr);
    EXPECT_EQ(window.objectName(), "ControlForm");
    EXPECT_EQ(window.windowTitle(), " ORVEL Multiseat Control version x64 1.0.8 Demo");
    EXPECT_EQ(window.minimumSize(), QSize(880, 400));
    EXPECT_EQ(window.baseSize(), QSize(838, 696));
    EXPECT_EQ(window.font().pointSize(), 9);
    for (Qt::WindowType flag : {Qt::MSWindowsFixedSizeDialogHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowContextHelpButtonHint, Qt::CustomizeWindowHint, Qt::WindowCloseButtonHint}) {
        EXPECT_TRUE(window.windowFlags().testFlag(flag)) << flag;
    }
    EXPECT_EQ(window.savedWindowFlags, window.windowFlags());

    // Workplaces and About only; the settings pages live on, out of the tabs.
    auto* tabs = child<TabSizeAdjustedToActiveTab>(window, "tabControl");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "   Workplaces   ");
    EXPECT_EQ(tabs->tabText(1), "About");
    EXPECT_FALSE(tabs->tabIcon(0).isNull());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->toolTip(), "ORVEL Multiseat Control");
    EXPECT_EQ(tabs->widget(0)->objectName(), "tabTerminals");
    EXPECT_EQ(tabs->widget(0)->toolTip(), "Workplaces control tab.");
    EXPECT_EQ(tabs->widget(1)->objectName(), "tabAbout");
    for (const char* removed : {"tabGeneral", "tabCommon1", "tabAdvanced"}) {
        auto* page = child<QWidget>(window, removed);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(tabs->indexOf(page), -1) << removed;
    }
    auto* run = child<QPushButton>(window, "startTerminals");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text(), " Run ORVEL Multiseat workplaces");
    EXPECT_FALSE(run->icon().isNull());
    EXPECT_EQ(child<QRadioButton>(window, "rbManually")->text(),
              "Manually by the 'Run ORVEL Multiseat workplaces' button");
    EXPECT_EQ(child<QRadioButton>(window, "rbOnSystemStartup")->text(), "When a system starts up");
    EXPECT_EQ(child<QRadioButton>(window, "rbOnLogin1stWorkplace")->text(), "When user logs in on workplace 1");
    for (const char* name : {"hideTrayIcon", "logoScreenOrvelCheckBox", "checkBoxScreenSaver", "proxyBtn",
                             "devManager", "startNetMgr"}) {
        child<QWidget>(window, name);
    }
    // No screen saver beside the program.
    EXPECT_FALSE(child<QWidget>(window, "checkBoxScreenSaver")->isEnabled());

    auto* computerModel = child<QWidget>(window, "computerModel");
    ASSERT_NE(computerModel, nullptr);
    EXPECT_NE(qobject_cast<DevContainersLayout*>(computerModel->layout()), nullptr);
    EXPECT_TRUE(computerModel->autoFillBackground());
    EXPECT_TRUE(child<QStackedWidget>(window, "terminalStack")->isHidden());

    auto* logo = child<QLabel>(window, "logoLabel");
    EXPECT_EQ(logo->minimumSize(), QSize(400, 180));
    EXPECT_EQ(logo->maximumSize(), QSize(400, 180));
    EXPECT_FALSE(logo->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(child<QLabel>(window, "progMainInfo")->text(), "x64\nBuild: 1.0.8 Demo");
    EXPECT_EQ(child<QLabel>(window, "progMainInfo")->margin(), 36);
    EXPECT_TRUE(child<QLabel>(window, "thanks")->isHidden());
    EXPECT_TRUE(child<QWidget>(window, "frame_2")->isHidden());
    EXPECT_EQ(child<QLabel>(window, "contactData")->styleSheet(), "color:rgb(0, 0, 255)");

    struct Selector {
        const char* label;
        const char* labelText;
        const char* combo;
        const char* toolTip;
    };
    for (const Selector& s :
         {Selector{"label_6", "Interface style:", "interfaceStyleSelector", "Select User Interface style"},
          Selector{"label_7", "Color scheme:", "colorSchemeSelector", "Select user interface color scheme."},
          Selector{"label_3", "Language:", "langSelector", "Select User Interface Language"}}) {
        EXPECT_EQ(child<QLabel>(window, s.label)->text(), s.labelText);
        auto* combo = child<ComboNoWheel>(window, s.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->toolTip(), s.toolTip);
    }
    EXPECT_EQ(child<QWidget>(window, "langSelector")->whatsThis(),
              "Select the Language of the User Interface from this combobox.");
    // A tool tip stands in for missing help.
    EXPECT_EQ(child<QWidget>(window, "colorSchemeSelector")->whatsThis(), "Select user interface color scheme.");

    struct RowButton {
        const char* name;
        const char* text;
        const char* toolTip;
        const char* whatsThisStart;
    };
    const RowButton row[] = {
        {"rebootButton", " Reboot system", "Reboot system to apply setting changes", "You have changed some settings"},
        {"startAfterReboot", "Enable ORVEL Multiseat", "Restart PC with ORVEL Multiseat enabled or disabled",
         "This button enables or disables ORVEL Multiseat services"},
        {"applyBtn", " Apply", "Save all your setting changes", "<html><head/><body><p>Enabled if you have setting"},
        {"supportRequest", " Support Request",
         "Create ORVEL Multiseat report and send request to ORVEL Multiseat support team",
         "Press if you need ORVEL Multiseat support team help"},
        {"quitButton", " Exit", "Quit ORVEL Multiseat Control", "Really quit ORVEL Multiseat Control.\n(Don't move"},
    };
    for (const RowButton& b : row) {
        auto* button = child<QPushButton>(window, b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), b.text);
        EXPECT_EQ(button->toolTip(), b.toolTip);
        EXPECT_TRUE(button->whatsThis().startsWith(b.whatsThisStart)) << button->whatsThis().toStdString();
        EXPECT_FALSE(button->icon().isNull()) << b.name;
        EXPECT_EQ(button->iconSize(), QSize(20, 20));
        EXPECT_EQ(button->focusPolicy(), QString(b.name) == "startAfterReboot" ? Qt::StrongFocus : Qt::NoFocus)
            << b.name;
    }
    EXPECT_TRUE(child<QPushButton>(window, "startAfterReboot")->isCheckable());
    EXPECT_FALSE(child<QPushButton>(window, "startAfterReboot")->isChecked());
    EXPECT_FALSE(child<QPushButton>(window, "applyBtn")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(window, "applyBtn")->autoDefault());
    EXPECT_FALSE(child<QPushButton>(window, "rebootButton")->isEnabled());

    // Left to right, with Reboot system hidden until a reboot is needed.
    window.show();
    EXPECT_FALSE(child<QWidget>(window, "rebootButton")->isVisible());
    int left = -1;
    for (const char* name : {"startAfterReboot", "applyBtn", "supportRequest", "quitButton"}) {
        auto* button = child<QWidget>(window, name);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_GT(button->x(), left) << name;
        left = button->x();
    }

    auto* termFrameMenu = child<QMenu>(window, "termFrameMenu");
    ASSERT_NE(termFrameMenu, nullptr);
    ASSERT_EQ(termFrameMenu->actions().size(), 1);
    EXPECT_EQ(termFrameMenu->actions().front()->text(), "Info");
    EXPECT_FALSE(termFrameMenu->actions().front()->icon().isNull());
    ASSERT_EQ(window.commonMenu->actions().size(), 1);
    EXPECT_EQ(window.commonMenu->actions().front()->text(), "Info");
    EXPECT_EQ(window.contextMenuPolicy(), Qt::CustomContextMenu);

    EXPECT_EQ(ControlForm::rectToString(QRect(10, 20, 300, 200)), "rect(x=10,y=20,w=300,h=200)");
}

TEST_F(MainWindowTest, TheSelectorsListTheStylesTheSchemesBelowSkinsAndTheTranslatedLanguages) {
    ControlForm window(nullptr);
    auto items = [](QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(child<QComboBox>(window, "interfaceStyleSelector")), QStyleFactory::keys());

    // The default first; then every scheme, in subfolders too, in the order
    // the folder gives.
    const QStringList schemes = items(child<QComboBox>(window, "colorSchemeSelector"));
    ASSERT_EQ(schemes.size(), 4);
    EXPECT_EQ(schemes.front(), "System default");
    EXPECT_EQ(QSet<QString>(schemes.begin() + 1, schemes.end()), (QSet<QString>{"dark", "darkblue", "light"}));

    // English first; a language whose file does not name itself is left out.
    auto* languages = child<QComboBox>(window, "langSelector");
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(0), "English");
    EXPECT_EQ(languages->itemData(0).toString(), "en");
    QSet<QString> offered;
    for (int i = 1; i < languages->count(); ++i)
        offered << languages->itemText(i) + "=" + languages->itemData(i).toString();
    EXPECT_EQ(offered, (QSet<QString>{"Deutsch=de", QString::fromUtf8("Português=pt_br")}));
    EXPECT_EQ(languages->currentIndex(), 0);
}

TEST_F(MainWindowTest, TheStateDisplayShowsTheModeTheRunButtonAndTheVersions) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    storeStartStations(0b11);
    ControlForm window(nullptr);
    auto* run = child<QPushButton>(window, "startTerminals");
    auto* mode = child<QPushButton>(window, "startAfterReboot");
    auto* info = child<QLabel>(window, "progMainInfo");
    struct Case {
        bool enabled;
        int engineState;
        std::uint32_t started;
        bool stationsStarted;
        const char* engineVersion;
        bool runEnabled;
        const char* modeText;
        const char* info;
    };
    const Case cases[] = {
        {false, 0, 0, false, nullptr, false, "Enable ORVEL Multiseat", "x64\nBuild: 1.0.8 Demo"},
        {true, 0, 0b01, false, "2.1", true, "Disable ORVEL Multiseat", "x64\nBuild: 2.1.1.0.8 Demo"},
        {true, 3, 0b10, true, "", true, "Disable ORVEL Multiseat", "x64\nBuild: 1.0.8 Demo"},
        // Every workplace to start runs already; an engine in error starts none.
        {true, 0, 0b11, true, nullptr, false, "Disable ORVEL Multiseat", "x64\nBuild: 1.0.8 Demo"},
        {true, 1, 0, false, nullptr, false, "Disable ORVEL Multiseat", "x64\nBuild: 1.0.8 Demo"},
    };
    for (const Case& c : cases) {
        status->ServiceEnabled = c.enabled;
        status->EngineState = c.engineState;
        status->StationsStarted = c.stationsStarted;
        status->VersionText = c.engineVersion;
        window.startedStationsMask = c.started;
        window.refreshState();
        EXPECT_EQ(run->isEnabled(), c.runEnabled) << c.started;
        EXPECT_EQ(mode->text(), c.modeText);
        EXPECT_EQ(mode->isChecked(), c.enabled);
        EXPECT_EQ(info->text(), c.info);
        EXPECT_EQ(window.windowTitle(), " ORVEL Multiseat Control version x64 1.0.8 Demo");
    }
    status->ServiceEnabled = 0;
    status->EngineState = 0;
    status->StationsStarted = 0;
    status->VersionText = nullptr;
}

TEST_F(MainWindowTest, TheShownWorkplacesFollowTheStartMaskWhateverTheSettingsHeld) {
    struct Case {
        std::optional<std::uint32_t> startMask;
        std::uint32_t visibleTermMask;
        std::vector<bool> displayed;  // System, Inventory, workplaces 1..3
    };
    const Case cases[] = {
        // Without a record the store reads workplaces 1 and 2.
        {std::nullopt, 0b1100, {true, true, true, true, false}},
        {0b101, 0b10100, {true, true, true, false, true}},
        // Only a workplace that does not exist: as for none, 1 and 2.
        {0b1000, 15, {true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        storeStartStations(c.startMask);
        ControlForm window(nullptr);
        EXPECT_EQ(window.visibleTermMask, c.visibleTermMask);
        ASSERT_EQ(window.terminals.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window.terminals.at(i)->displayed, c.displayed.at(i)) << "terminal at " << i;
    }
}

TEST_F(MainWindowTest, WithoutAStartRecordTheStartVariantBecomesSystemStartup) {
    struct Case {
        std::optional<std::uint32_t> startMask;
        int variant;
        int expected;
        bool forced;
    };
    for (const Case& c : {Case{std::nullopt, 1, 2, true}, Case{std::nullopt, 3, 2, true},
                          Case{std::nullopt, 2, 2, false}, Case{0b1, 1, 1, false}, Case{0b1, 3, 3, false}}) {
        storeStartStations(c.startMask);
        Terminal::setStartVariant(c.variant);
        ControlForm window(nullptr);
        EXPECT_EQ(Terminal::startVariant(), c.expected) << c.variant;
        EXPECT_EQ(window.startVariantForced, c.forced) << c.variant;
        EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->AutoStart, c.expected == 2 ? 1 : 0);
    }
}

// The polls re-arm themselves at the end of each run: the device poll first
// after 100 ms, then every 1000 ms; the activity poll first after 200 ms,
// then every 100 ms. Each shows as a call of the engine: the device poll asks
// for the device list's updates, the activity poll for the tick count.
TEST_F(MainWindowTest, ThePollsRunFirstAfter100And200MsThenEvery1000And100Ms) {
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<ControlForm>(nullptr);
    const qint64 built = clock.elapsed();
    const int devicePollsBefore = fakeEngineCallCount("QueryDeviceListUpdates");
    const int activityPollsBefore = fakeEngineCallCount("OqvGetTickCount");
    std::vector<qint64> devicePolls;
    std::vector<qint64> activityPolls;
    while (devicePolls.size() < 2 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 now = clock.elapsed();
        while (int(devicePolls.size()) < fakeEngineCallCount("QueryDeviceListUpdates") - devicePollsBefore)
            devicePolls.push_back(now);
        while (int(activityPolls.size()) < fakeEngineCallCount("OqvGetTickCount") - activityPollsBefore)
            activityPolls.push_back(now);
    }
    ASSERT_EQ(devicePolls.size(), 2u);
    ASSERT_GE(activityPolls.size(), 3u);
    // Never early, and not at the period either.
    EXPECT_GE(devicePolls[0], 100);
    EXPECT_LT(devicePolls[0] - built, 1000);
    EXPECT_GE(activityPolls[0], 200);
    EXPECT_LE(devicePolls[0], activityPolls[0]);
    EXPECT_GE(devicePolls[1] - devicePolls[0], 990);
    EXPECT_LT(devicePolls[1] - devicePolls[0], 2500);
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < activityPolls.size(); ++i)
        gaps.push_back(activityPolls[i] - activityPolls[i - 1]);
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 95);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 500);
    // Within one device period the activity poll runs about ten times.
    const auto inPeriod = std::count_if(activityPolls.begin(), activityPolls.end(),
                                        [&](qint64 t) { return t > devicePolls[0] && t <= devicePolls[1]; });
    EXPECT_LE(inPeriod, 11);

    // The one-shot PC-state check, due 2000 ms after construction, goes with
    // a window that went first.
    window.reset();
    while (clock.elapsed() < built + 2100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheEventLoop) {
    ControlForm window(nullptr);
    EXPECT_FALSE(ControlForm::hideToTrayOnStart());
    window.show();
    QTimer::singleShot(50, &window, &QWidget::close);
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] {
        ADD_FAILURE() << "closing the window did not end the event loop";
        QCoreApplication::exit(3);
    });
    failSafe.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

// The device poll reads the workplaces whose logind seats exist; the state
// display follows only when that changed.
TEST_F(MainWindowTest, TheDevicePollShowsTheWorkplacesWhoseSeatsExist) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    status->ServiceEnabled = 1;
    storeStartStations(0b011);
    ScriptedSeats seats({"seat0"});
    {
        ControlForm window(nullptr);
        auto* run = child<QPushButton>(window, "startTerminals");
        auto* info = child<QLabel>(window, "progMainInfo");
        EXPECT_EQ(window.startedStationsMask, 0b1u);
        // Workplace 2 is to start and has no seat yet.
        EXPECT_TRUE(run->isEnabled());

        info->setText("untouched");
        window.slotCheckDevChanges();
        EXPECT_EQ(info->text(), "untouched");

        // Without the master-detail view, a button whose workplace started
        // or stopped is no longer checkable; the others keep their state.
        ASSERT_FALSE(window.termMasterDetail);
        TerminalButton* first = window.findTerminalButton(1);
        TerminalButton* second = window.findTerminalButton(2);
        ASSERT_TRUE(first && second);
        first->setCheckable(true);
        second->setCheckable(true);
        seats.set({"seat0", "seat1", "seat-other"});
        window.slotCheckDevChanges();
        EXPECT_EQ(window.startedStationsMask, 0b11u);
        EXPECT_FALSE(run->isEnabled());
        EXPECT_EQ(info->text(), "x64\nBuild: 1.0.8 Demo");
        EXPECT_TRUE(first->isCheckable());
        EXPECT_FALSE(second->isCheckable());
    }
    status->ServiceEnabled = 0;
}

TEST_F(MainWindowTest, TheEngineErrorCheckShowsTheEnginesMessageWithItsSupportType) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    ControlForm window(nullptr);
    auto* mode = child<QPushButton>(window, "startAfterReboot");
    struct Case {
        const char* what;
        int engineState;
        const char* errorText;
        bool serviceEnabled;
        std::optional<MsgBoxData> message;
        bool badVersion;
        std::optional<int> shownType;  // no value: no box
        bool modeSwitchEnabled;
    };
    MsgBoxData withText;
    withText.title = "Engine error";
    withText.text = "The engine stopped.";
    MsgBoxData withRun = withText;
    withRun.runButton = true;
    MsgBoxData withoutText;
    withoutText.title = "Engine error";
    const Case cases[] = {
        {"bad version first", 1, " -6 ", true, withText, true, std::nullopt, true},
        {"-6 in another state", 2, " -6 ", true, withText, false, 2, true},
        {"-5 in state 2", 2, "-5\n", true, withText, false, 3, true},
        {"-5 in another state", 1, "-5", true, withText, false, 2, true},
        {"no message", 0, nullptr, false, std::nullopt, false, std::nullopt, true},
        {"mode off, no Run", 0, nullptr, false, withoutText, false, std::nullopt, false},
        {"mode off, Run offered", 0, nullptr, false, withRun, false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode->setEnabled(true);
        status->EngineState = c.engineState;
        status->ErrorText = c.errorText;
        status->ServiceEnabled = c.serviceEnabled;
        ScriptedFakeEngine::coreError = c.message;
        ModalAnswers answers({QMessageBox::Close});
        QtMessageCapture capture;
        window.slotCheckOrvelCoreErrors();
        EXPECT_EQ(capture.contains("orvel_BYPASS_LOG ControlForm::slotProcessBadWinVersion()"), c.badVersion);
        ASSERT_EQ(answers.seen().size(), c.shownType ? 1u : 0u);
        if (c.shownType) {
            EXPECT_EQ(answers.seen()[0].title, "Engine error");
            EXPECT_EQ(answers.seen()[0].text, "The engine stopped.");
            EXPECT_EQ(answers.seen()[0].supportRequestType, c.shownType);
        }
        EXPECT_EQ(mode->isEnabled(), c.modeSwitchEnabled);
    }
    status->EngineState = 0;
    status->ErrorText = nullptr;
    status->ServiceEnabled = 0;
}

// The warning comes when the mode is on and the workplaces should have
// started with the system but have not: the engine's flag is clear and a
// workplace to start has no logind seat.
TEST_F(MainWindowTest, ThePcStateCheckWarnsWhenWorkplacesToStartHaveNoSeat) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    storeStartStations(0b011);
    ScriptedSeats seats({});
    struct Case {
        const char* what;
        bool serviceEnabled;
        bool onSystemStartup;
        bool stationsStarted;
        QStringList seats;
        bool displayOnWorkplace1;
        bool warned;
    };
    const Case cases[] = {
        {"workplace 2 without a seat", true, true, false, {"seat0"}, true, true},
        {"mode off", false, true, false, {"seat0"}, true, false},
        {"started by hand", true, false, false, {"seat0"}, true, false},
        {"engine says started", true, true, true, {"seat0"}, true, false},
        {"every seat there", true, true, false, {"seat0", "seat1"}, true, false},
        {"no workplace with a display", true, true, false, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seats.set(c.seats);
        Terminal::setStartVariant(c.onSystemStartup ? 2 : 1);
        {
            ControlForm window(nullptr);
            placeDevicesInWorkplaces();
            if (!c.displayOnWorkplace1) {
                const TerminalPtr first = Terminal::terminalByNumber(1);
                for (const DevIfcPtr& dev : DevIfcList(first->devices)) {
                    if (dev->orvelDevice() == display_)
                        first->removeDevice(dev);
                }
            }
            status->ServiceEnabled = c.serviceEnabled;
            status->StationsStarted = c.stationsStarted;
            ModalAnswers answers({QMessageBox::Close});
            window.checkPcState();
            EXPECT_EQ(answers.seen().size(), c.warned ? 1u : 0u);
            if (c.warned && !answers.seen().empty()) {
                const ModalAnswers::Seen& box = answers.seen()[0];
                EXPECT_EQ(box.title, "Incorrect PC state detected");
                EXPECT_EQ(box.text,
                          "ORVEL Multiseat is on but workplaces are off.\nYou can tun workplaces manually.");
                EXPECT_EQ(QSet<QString>(box.buttons.begin(), box.buttons.end()),
                          (QSet<QString>{" Run ORVEL Multiseat workplaces", "Close"}));
            }
        }
        status->ServiceEnabled = 0;
        status->StationsStarted = 0;
        Terminal::clearTerminals();
    }
}

}  // namespace
