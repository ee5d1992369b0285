// The main window's construction, form, selectors, state display and polls.

#include "MainWindowFixture.h"

#include "support/ModalAnswers.h"

#include "views/DevContainersLayout.h"
#include "views/TabSizeAdjustedToActiveTab.h"
#include "views/TerminalButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

using FirstWindow = MainWindowTest;

// Builds the exact captured form of one constructor progress line, wrapped in double quotes. For
// example, record("start") gives "ControlForm::ControlForm start" with its quotes. The step list
// below compares whole captured messages, not substrings, so the quotes must match.
QString record(const char* label) {
    return QStringLiteral("\"ControlForm::ControlForm %1\"").arg(QLatin1String(label));
}

// Builds one window while capturing log output and watching device announcements. It checks the
// instance pointer during and after the window's life. It then checks that each listed step
// appears in the capture after the step before it, with any other messages allowed in between.
TEST_F(FirstWindow, BuildsInOrderWithTheWorkplacesBeforeTheDevicesAndSetsItsInstanceLast) {
    // Holds one entry per device announcement: what ControlForm::instance() returned at that
    // moment.
    std::vector<ControlForm*> instanceWhileAdding;
    const QMetaObject::Connection watch =
        QObject::connect(DevEnumerator::instance(), &DevEnumerator::sigDevAdded, [&](DevIfcPtr, bool flash) {
            // Devices enumerated while the window is being built are announced with the flash flag
            // false.
            EXPECT_FALSE(flash);
            instanceWhileAdding.push_back(ControlForm::instance());
            // This line lands in the capture, so the step list can place the three announcements
            // between enumDevices and usbTreeModel.
            qDebug("test: device announced");
        });
    QStringList messages;
    {
        QtMessageCapture capture;
        ControlForm window(nullptr);
        messages = capture.messages();
        // Only announcements made during construction are counted; later ones no longer reach the
        // vector.
        QObject::disconnect(watch);
        EXPECT_EQ(ControlForm::instance(), &window);
    }
    // Timers and dialogs that outlive the window find no window.
    EXPECT_EQ(ControlForm::instance(), nullptr);
    // Three announcements, each seeing a null instance: the instance is set only after device
    // enumeration is over.
    EXPECT_EQ(instanceWhileAdding, std::vector<ControlForm*>(3, nullptr));

    // The keyboard's workplace 4 does not exist: with the workplace count
    // known before the devices are built, its mask keeps workplace 1 only.
    const DevIfcPtr keyboard = DevEnumerator::instance()->deviceFor(keyboard_);
    ASSERT_TRUE(keyboard);
    // Both the enumerated device and the record keyboard_ points to read 0b1, so bit 0 alone
    // remains on both.
    EXPECT_EQ(keyboard->ownStationMask(), 0b1u);
    EXPECT_EQ(keyboard_->StationsMask, 0b1u);

    // These entries must appear in this order, each one after the last. The terminal lines run
    // term=-1 through term=3, which is five entries, matching the five terminals checked
    // elsewhere, with the last one not visible. The mask prints as 1100, the same value as the
    // 0b1100 expected for workplaces 1 and 2 without a start record.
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
    // at is the index just past the last match. Each search starts there, so a step found only
    // before its predecessor fails. It also means the three identical "device announced" entries
    // each use up a different captured line.
    int at = 0;
    for (const QString& step : steps) {
        const int found = messages.indexOf(step, at);
        // On failure, prints the missing step followed by the whole capture, so the real order can
        // be read.
        ASSERT_GE(found, 0) << step.toStdString() << "\n" << messages.join('\n').toStdString();
        at = found + 1;
    }
}

// Every widget the design names, found by its object name, of its class,
// with the texts the window shows (brand macros expanded); a widget without
// a help text of its own takes its tool tip as help.
TEST_F(MainWindowTest, TheFormHasTheWidgetsAndTextsOfItsDesign) {
    // Saved with the empty workplace beside the used ones: nothing to apply.
    storeStartStations(0b111);
    // Built after the start record is stored, because the window reads that record while it is
    // constructed.
    ControlForm window(nullptr);
    // One expected widget. Each text field left null is skipped. A text is read only from buttons
    // and labels, so a text given for any other class would be compared with an empty string.
    struct Widget {
        const char* name;
        const char* className;
        const char* text = nullptr;
        const char* toolTip = nullptr;
        const char* whatsThis = nullptr;  // its beginning
    };
    // An empty text, as for thanks and contactData, requires the label to be empty; a null text
    // skips the check.
    const Widget widgets[] = {
        {"tabControl", "TabSizeAdjustedToActiveTab", nullptr, "ORVEL Multiseat Control", "ORVEL Multiseat Control"},
        {"tabTerminals", "QWidget", nullptr, "Workplaces control tab."},
        {"workplacesScroll", "QScrollArea"},
        {"computerModel", "QWidget"},
        {"terminalStack", "QStackedWidget"},
        {"label_6", "QLabel", "Interface style:"},
        {"interfaceStyleSelector", "ComboNoWheel", nullptr, "Select User Interface style", "Select User Interface style"},
        {"label_7", "QLabel", "Color scheme:"},
        {"colorSchemeSelector", "ComboNoWheel", nullptr, "Select user interface color scheme.",
         "Select user interface color scheme."},
        {"label_3", "QLabel", "Language:"},
        {"langSelector", "ComboNoWheel", nullptr, "Select User Interface Language",
         "Select the Language of the User Interface from this combobox."},
        {"rebootButton", "QPushButton", " Reboot system", "Reboot system to apply setting changes",
         "You have changed some settings which are require system reboot to take the changes into the account."},
        {"startAfterReboot", "QPushButton", "Enable ORVEL Multiseat", "Restart PC with ORVEL Multiseat enabled or disabled",
         "This button enables or disables ORVEL Multiseat services and restarts computer."},
        {"applyBtn", "QPushButton", " Apply", "Save all your setting changes",
         "<html><head/><body><p>Enabled if you have setting they are not stored on the disk.</p>"},
        {"supportRequest", "QPushButton", " Support Request",
         "Create ORVEL Multiseat report and send request to ORVEL Multiseat support team",
         "Press if you need ORVEL Multiseat support team help"},
        {"quitButton", "QPushButton", " Exit", "Quit ORVEL Multiseat Control",
         "Really quit ORVEL Multiseat Control.\n(Don't move to the system tray)"},
        {"startTerminals", "QPushButton", " Run ORVEL Multiseat workplaces", "Start ORVEL Multiseat workplaces."},
        {"rbManually", "QRadioButton", "Manually by the 'Run ORVEL Multiseat workplaces' button"},
        {"rbOnSystemStartup", "QRadioButton", "When a system starts up"},
        {"rbOnLogin1stWorkplace", "QRadioButton", "When user logs in on workplace 1"},
        {"hideTrayIcon", "QCheckBox", "Hide system tray icon"},
        {"logoScreenOrvelCheckBox", "QCheckBox", "Show ORVEL Multiseat logo on startup"},
        {"checkBoxScreenSaver", "QCheckBox", "Run ORVEL Multiseat VuzorAdoru screen saver on system idle"},
        {"proxyBtn", "QPushButton", " Proxy Settings"},
        {"devManager", "QPushButton", " Device Manager"},
        {"startNetMgr", "QPushButton", " Network Connections"},
        {"logoLabel", "QLabel"},
        {"progMainInfo", "QLabel", "x64\nBuild: 1.0.8 Demo"},
        {"thanks", "QLabel", ""},
        {"frame_2", "QWidget"},
        {"contactData", "QLabel", ""},
    };
    for (const Widget& w : widgets) {
        // Names the widget in every failure inside this pass of the loop.
        SCOPED_TRACE(w.name);
        auto* widget = child<QWidget>(window, w.name);
        ASSERT_NE(widget, nullptr);
        // inherits() goes through the meta-object, so a subclass of the named class also passes;
        // the real class name is printed on failure.
        EXPECT_TRUE(widget->inherits(w.className)) << widget->metaObject()->className();
        if (w.text) {
            QString text;
            // QAbstractButton covers push buttons, radio buttons and check boxes alike.
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            EXPECT_EQ(text, QString::fromUtf8(w.text));
        }
        if (w.toolTip) {
            EXPECT_EQ(widget->toolTip(), QString::fromUtf8(w.toolTip));
        }
        if (w.whatsThis) {
            // Only the start of the help text is compared, because the long texts (one is rich
            // text beginning with html tags) go on past the given part.
            EXPECT_TRUE(widget->whatsThis().startsWith(QString::fromUtf8(w.whatsThis))) << widget->whatsThis().toStdString();
        }
    }
    // The logo is on the About page.
    EXPECT_EQ(child<QLabel>(window, "logoLabel")->pixmap(Qt::ReturnByValue).size(), QSize(400, 180));
    // The title as the state display sets it.
    EXPECT_EQ(window.windowTitle(), " ORVEL Multiseat Control version x64 1.0.8 Demo");

    // Workplaces and About only; the settings pages live on, out of the tabs.
    auto* tabs = child<TabSizeAdjustedToActiveTab>(window, "tabControl");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "   Workplaces   ");
    EXPECT_EQ(tabs->tabText(1), "About");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // indexOf gives -1 for a page outside the tab widget. The same pages are dereferenced again
    // after show(), so they must still exist as children.
    for (const char* removed : {"tabGeneral", "tabCommon1", "tabAdvanced"})
        EXPECT_EQ(tabs->indexOf(child<QWidget>(window, removed)), -1) << removed;
    // The qobject_cast yields null unless the layout on computerModel really is a
    // DevContainersLayout.
    EXPECT_NE(qobject_cast<DevContainersLayout*>(child<QWidget>(window, "computerModel")->layout()), nullptr);

    // Nothing to apply and no reboot due: Apply disabled, Reboot system
    // disabled and hidden; the mode switch can be checked, and is not.
    EXPECT_FALSE(child<QPushButton>(window, "applyBtn")->isEnabled());
    // Without a reboot due, this button starts disabled; its visibility can only be judged after
    // show().
    EXPECT_FALSE(child<QPushButton>(window, "rebootButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(window, "startAfterReboot")->isCheckable());
    EXPECT_FALSE(child<QPushButton>(window, "startAfterReboot")->isChecked());
    // No screen saver beside the program.
    EXPECT_FALSE(child<QWidget>(window, "checkBoxScreenSaver")->isEnabled());

    // The button row, left to right; Reboot system comes first once a
    // reboot is due.
    const auto shownInRow = [&] {
        // Lists the visible buttons of the row sorted by their x coordinate, so the result gives
        // their left-to-right order. Two buttons at the same x would be ordered by name, because
        // the pairs compare their second member.
        QStringList names;
        std::vector<std::pair<int, QString>> row;
        for (const char* name : {"rebootButton", "startAfterReboot", "applyBtn", "supportRequest", "quitButton"}) {
            auto* button = child<QWidget>(window, name);
            if (button->isVisible())
                row.emplace_back(button->x(), QString::fromLatin1(name));
        }
        std::sort(row.begin(), row.end());
        for (const auto& [x, name] : row)
            names << name;
        return names;
    };
    // Showing the window makes visibility and positions real, so the row and the hidden-widget
    // checks below mean something.
    window.show();
    // Out of the tabs and never on the screen.
    for (const char* settingsPage : {"tabGeneral", "tabCommon1", "tabAdvanced"})
        EXPECT_FALSE(child<QWidget>(window, settingsPage)->isVisible()) << settingsPage;
    // isHidden() reports a widget that was hidden explicitly, whatever its parents' state.
    EXPECT_TRUE(child<QWidget>(window, "terminalStack")->isHidden());
    EXPECT_TRUE(child<QWidget>(window, "frame_2")->isHidden());
    EXPECT_TRUE(child<QWidget>(window, "thanks")->isHidden());
    EXPECT_EQ(shownInRow(), (QStringList{"startAfterReboot", "applyBtn", "supportRequest", "quitButton"}));
    // Sets the flag directly and redraws only the reboot button, not the whole state display.
    window.serviceRebootNeeded = true;
    window.updateRebootButton();
    // Delivers the pending layout requests, so the buttons have their new x positions before the
    // row is read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(shownInRow(),
              (QStringList{"rebootButton", "startAfterReboot", "applyBtn", "supportRequest", "quitButton"}));
    window.serviceRebootNeeded = false;

    // The frame menu is found by object name. It and commonMenu each hold a single action with the
    // text "Info".
    auto* termFrameMenu = child<QMenu>(window, "termFrameMenu");
    ASSERT_NE(termFrameMenu, nullptr);
    ASSERT_EQ(termFrameMenu->actions().size(), 1);
    EXPECT_EQ(termFrameMenu->actions().front()->text(), "Info");
    ASSERT_EQ(window.commonMenu->actions().size(), 1);
    EXPECT_EQ(window.commonMenu->actions().front()->text(), "Info");

    // A static formatter, so it needs no window. The example traces x=10, y=20 and a 300 by 200
    // size into the string form.
    EXPECT_EQ(ControlForm::rectToString(QRect(10, 20, 300, 200)), "rect(x=10,y=20,w=300,h=200)");
}

// Checks the contents of the three selectors of a freshly built window.
TEST_F(MainWindowTest, TheSelectorsListTheStylesTheSchemesBelowSkinsAndTheTranslatedLanguages) {
    ControlForm window(nullptr);
    // Returns the item texts in the order the combo box holds them.
    auto items = [](QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // The style list must equal QStyleFactory::keys(), order included.
    EXPECT_EQ(items(child<QComboBox>(window, "interfaceStyleSelector")), QStyleFactory::keys());

    // The default first; then every scheme, in subfolders too, in the order
    // the folder gives.
    const QStringList schemes = items(child<QComboBox>(window, "colorSchemeSelector"));
    // Four items: the default plus the three schemes named below.
    ASSERT_EQ(schemes.size(), 4);
    EXPECT_EQ(schemes.front(), "System default");
    // After the first item, the schemes are compared as a set, since the test does not fix the
    // order the folder gives.
    EXPECT_EQ(QSet<QString>(schemes.begin() + 1, schemes.end()), (QSet<QString>{"dark", "darkblue", "light"}));

    // English first; a language whose file does not name itself is left out.
    auto* languages = child<QComboBox>(window, "langSelector");
    // English plus exactly two translations.
    ASSERT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(0), "English");
    // The item data holds the language code; the texts below are checked as "name=code" pairs.
    EXPECT_EQ(languages->itemData(0).toString(), "en");
    QSet<QString> offered;
    for (int i = 1; i < languages->count(); ++i)
        offered << languages->itemText(i) + "=" + languages->itemData(i).toString();
    // fromUtf8 keeps the non-ASCII language name intact for the comparison.
    EXPECT_EQ(offered, (QSet<QString>{"Deutsch=de", QString::fromUtf8("Português=pt_br")}));
    EXPECT_EQ(languages->currentIndex(), 0);
}

// For each case, sets the shared engine status and the window's started mask, calls
// refreshState(), and checks the run button, the mode switch, the build label and the title.
TEST_F(MainWindowTest, TheStateDisplayShowsTheModeTheRunButtonAndTheVersions) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    // Workplaces 1 and 2 are to start (mask 0b11).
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
    // Worked cases against the 0b11 start mask. Started 0b01 or 0b10 leaves one workplace to run,
    // so Run is enabled. Started 0b11 leaves none, so Run is disabled. With the service off, Run
    // is disabled and the switch offers to enable. Engine version "2.1" shows before the program's
    // version, as "2.1.1.0.8". A null or empty version leaves the label at "1.0.8".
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
        // The started mask is streamed out so a failure shows which case broke.
        EXPECT_EQ(run->isEnabled(), c.runEnabled) << c.started;
        EXPECT_EQ(mode->text(), c.modeText);
        EXPECT_EQ(mode->isChecked(), c.enabled);
        EXPECT_EQ(info->text(), c.info);
        // The title never changes across the cases, so the engine version reaches the label only,
        // not the title.
        EXPECT_EQ(window.windowTitle(), " ORVEL Multiseat Control version x64 1.0.8 Demo");
    }
    // Puts the shared status back, since it outlives this test's window.
    status->ServiceEnabled = 0;
    status->EngineState = 0;
    status->StationsStarted = 0;
    status->VersionText = nullptr;
}

// For each stored start mask, builds a window and checks its visible-terminal mask and the
// displayed flag of all five terminals.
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
        // Five terminals in every case: System, Inventory and three workplaces.
        ASSERT_EQ(window.terminals.size(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(window.terminals.at(i)->displayed, c.displayed.at(i)) << "terminal at " << i;
    }
}

// Start variant 2 is the one expected when no start record exists. Any other variant is replaced
// by it and startVariantForced is set; variant 2 itself is not flagged as forced. With a record,
// the variant stays as it was set.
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
        // Set before construction, because the window decides during construction whether to
        // replace it.
        Terminal::setStartVariant(c.variant);
        ControlForm window(nullptr);
        EXPECT_EQ(Terminal::startVariant(), c.expected) << c.variant;
        EXPECT_EQ(window.startVariantForced, c.forced) << c.variant;
        // The engine's AutoStart flag is 1 exactly when the resulting variant is 2, and 0
        // otherwise.
        EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->AutoStart, c.expected == 2 ? 1 : 0);
    }
}

// The polls re-arm themselves at the end of each run: the device poll first
// after 100 ms, then every 1000 ms; the activity poll first after 200 ms,
// then every 100 ms. Each shows as a call of the engine: the device poll asks
// for the device list's updates, the activity poll for the tick count.
TEST_F(MainWindowTest, ThePollsRunFirstAfter100And200MsThenEvery1000And100Ms) {
    // The clock starts before construction, so every poll time counts from before the window
    // existed. built holds how long construction took.
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<ControlForm>(nullptr);
    const qint64 built = clock.elapsed();
    // Baselines taken after construction, so only calls made while the loop runs are counted.
    const int devicePollsBefore = fakeEngineCallCount("QueryDeviceListUpdates");
    const int activityPollsBefore = fakeEngineCallCount("OqvGetTickCount");
    std::vector<qint64> devicePolls;
    std::vector<qint64> activityPolls;
    // Runs until the second device poll, or 10 s at most. WaitForMoreEvents blocks until something
    // arrives, so the loop does not spin.
    while (devicePolls.size() < 2 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 now = clock.elapsed();
        // Every call counted since the last pass gets this pass's timestamp, so calls handled in
        // one processEvents() share a time.
        while (int(devicePolls.size()) < fakeEngineCallCount("QueryDeviceListUpdates") - devicePollsBefore)
            devicePolls.push_back(now);
        while (int(activityPolls.size()) < fakeEngineCallCount("OqvGetTickCount") - activityPollsBefore)
            activityPolls.push_back(now);
    }
    ASSERT_EQ(devicePolls.size(), 2u);
    // At least three activity polls are needed to give the two gaps measured below.
    ASSERT_GE(activityPolls.size(), 3u);
    // Never early, and not at the period either.
    EXPECT_GE(devicePolls[0], 100);
    // The first device poll comes well under the 1000 ms period after construction, so its first
    // delay is the shorter one.
    EXPECT_LT(devicePolls[0] - built, 1000);
    EXPECT_GE(activityPolls[0], 200);
    // The device poll's 100 ms first delay is shorter than the activity poll's 200 ms.
    EXPECT_LE(devicePolls[0], activityPolls[0]);
    // The 990 ms lower bound leaves 10 ms of timer slack below the 1000 ms period.
    EXPECT_GE(devicePolls[1] - devicePolls[0], 990);
    EXPECT_LT(devicePolls[1] - devicePolls[0], 2500);
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < activityPolls.size(); ++i)
        gaps.push_back(activityPolls[i] - activityPolls[i - 1]);
    // The smallest activity gap may be at most 5 ms under the 100 ms period.
    EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 95);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 500);
    // Within one device period the activity poll runs about ten times.
    const auto inPeriod = std::count_if(activityPolls.begin(), activityPolls.end(),
                                        [&](qint64 t) { return t > devicePolls[0] && t <= devicePolls[1]; });
    // About ten runs of a 100 ms poll fit in a 1000 ms period; 11 allows one run on the boundary.
    EXPECT_LE(inPeriod, 11);

    // Once the window is gone nothing of it runs: no poll asks the engine
    // anything, for longer than a device period, and the one-shot PC-state
    // check due 2000 ms after construction warns of nothing, although the
    // state it looks at would make it warn.
    window.reset();
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    status->ServiceEnabled = 1;
    status->AutoStart = 1;
    const int devicePollsLeft = fakeEngineCallCount("QueryDeviceListUpdates");
    const int activityPollsLeft = fakeEngineCallCount("OqvGetTickCount");
    // With no answers given, ModalAnswers records any box that opens, so titles() stays empty only
    // if none does.
    ModalAnswers answers({});
    // Waits until past both marks: 2100 ms after construction, which covers the 2000 ms check, and
    // 1100 ms from now, which covers one device period.
    const qint64 until = std::max(built + 2100, clock.elapsed() + 1100);
    while (clock.elapsed() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(fakeEngineCallCount("QueryDeviceListUpdates"), devicePollsLeft);
    EXPECT_EQ(fakeEngineCallCount("OqvGetTickCount"), activityPollsLeft);
    EXPECT_TRUE(answers.titles().isEmpty()) << answers.titles().join(", ").toStdString();
    status->ServiceEnabled = 0;
    status->AutoStart = 0;
}

// Closes the shown window from inside the event loop and expects exec() to return 0.
TEST_F(MainWindowTest, ClosingTheWindowEndsTheEventLoop) {
    ControlForm window(nullptr);
    EXPECT_FALSE(ControlForm::hideToTrayOnStart());
    window.show();
    // The timer has the window as its context, so it fires only while the window exists, 50 ms
    // after exec() starts.
    QTimer::singleShot(50, &window, &QWidget::close);
    // If the loop never ends, this records a failure and exits with 3 after 5 s, so the test fails
    // instead of hanging.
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
    // Mode on, workplaces 1 and 2 to start, and at first only seat0 exists, which shows as started
    // mask 0b1.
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

        // A sentinel text. The poll rewrites this label only when it refreshes the state display,
        // so the text surviving shows that nothing changed.
        info->setText("untouched");
        window.slotCheckDevChanges();
        EXPECT_EQ(info->text(), "untouched");

        // Without the master-detail view, a button whose workplace started
        // or stopped is no longer checkable; the others keep their state.
        ASSERT_FALSE(window.termMasterDetail);
        TerminalButton* first = window.findTerminalButton(1);
        TerminalButton* second = window.findTerminalButton(2);
        ASSERT_TRUE(first && second);
        // Both buttons are made checkable first, so the change on the second one can be seen.
        first->setCheckable(true);
        second->setCheckable(true);
        // Adding seat1 makes workplace 2 started. seat-other adds no bit, since the mask becomes
        // exactly 0b11.
        seats.set({"seat0", "seat1", "seat-other"});
        window.slotCheckDevChanges();
        EXPECT_EQ(window.startedStationsMask, 0b11u);
        // Every workplace to start now runs, so Run is disabled, and the label was rewritten by
        // the refresh.
        EXPECT_FALSE(run->isEnabled());
        EXPECT_EQ(info->text(), "x64\nBuild: 1.0.8 Demo");
        EXPECT_TRUE(first->isCheckable());
        EXPECT_FALSE(second->isCheckable());
    }
    status->ServiceEnabled = 0;
}

// For each case, sets the engine state, error text and service flag, and scripts the engine's core
// message. It then checks whether the bad-version handler logged, whether one box opened and with
// which support type, and whether the mode switch stays enabled.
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
    // Worked cases: " -6 " in state 1 takes the bad-version path and opens no box. In state 2 it
    // opens a box of type 2. "-5" gives type 3 in state 2 and type 2 in state 1. Surrounding
    // spaces and a trailing newline still match. With the service off, a message without text
    // opens nothing and disables the switch. A message with runButton set opens a type 2 box.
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
        // Re-enabled for every case, since an earlier case may have disabled it.
        mode->setEnabled(true);
        status->EngineState = c.engineState;
        status->ErrorText = c.errorText;
        status->ServiceEnabled = c.serviceEnabled;
        // The scripted core message is static, so each case overwrites the one before.
        ScriptedFakeEngine::coreError = c.message;
        // Answers Close to each box and records it; the capture is scoped to this pass of the
        // loop.
        ModalAnswers answers({QMessageBox::Close});
        QtMessageCapture capture;
        window.slotCheckOrvelCoreErrors();
        EXPECT_EQ(capture.contains("orvel_BYPASS_LOG ControlForm::slotProcessBadWinVersion()"), c.badVersion);
        // ASSERT rather than EXPECT, so seen()[0] is never read when no box opened.
        ASSERT_EQ(answers.seen().size(), c.shownType ? 1u : 0u);
        if (c.shownType) {
            EXPECT_EQ(answers.seen()[0].title, "Engine error");
            // Boxes that open show the scripted text, including the copy kept in withRun.
            EXPECT_EQ(answers.seen()[0].text, "The engine stopped.");
            EXPECT_EQ(answers.seen()[0].supportRequestType, c.shownType);
        }
        EXPECT_EQ(mode->isEnabled(), c.modeSwitchEnabled);
    }
    // Puts the shared status back for later tests.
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
        // Variant 2 is start with the system, and variant 1 is start by hand, as the "started by
        // hand" case uses it.
        Terminal::setStartVariant(c.onSystemStartup ? 2 : 1);
        {
            ControlForm window(nullptr);
            // Spreads the devices over the workplaces, so workplace 1 holds the display unless it
            // is removed below.
            placeDevicesInWorkplaces();
            if (!c.displayOnWorkplace1) {
                const TerminalPtr first = Terminal::terminalByNumber(1);
                // Iterates over a copy of the list, because removeDevice() changes the terminal's
                // own device list during the loop.
                for (const DevIfcPtr& dev : DevIfcList(first->devices)) {
                    if (dev->orvelDevice() == display_)
                        first->removeDevice(dev);
                }
            }
            status->ServiceEnabled = c.serviceEnabled;
            status->StationsStarted = c.stationsStarted;
            ModalAnswers answers({QMessageBox::Close});
            // Called directly, so the check runs now rather than on its delayed timer.
            window.checkPcState();
            EXPECT_EQ(answers.seen().size(), c.warned ? 1u : 0u);
            // Skips reading the box when the count check above already failed with none shown.
            if (c.warned && !answers.seen().empty()) {
                const ModalAnswers::Seen& box = answers.seen()[0];
                EXPECT_EQ(box.title, "Incorrect PC state detected");
                EXPECT_EQ(box.text,
                          "ORVEL Multiseat is on but workplaces are off.\nYou can tun workplaces manually.");
                // The buttons are compared as a set, so their order in the box does not matter.
                EXPECT_EQ(QSet<QString>(box.buttons.begin(), box.buttons.end()),
                          (QSet<QString>{" Run ORVEL Multiseat workplaces", "Close"}));
            }
        }
        status->ServiceEnabled = 0;
        status->StationsStarted = 0;
        // Clears the static terminals, so the next case's window builds its own from the start.
        Terminal::clearTerminals();
    }
}

}  // namespace
