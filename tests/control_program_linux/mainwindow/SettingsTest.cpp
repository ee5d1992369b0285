// The main window's settings in the workplace INI file: what a first run
// uses, what a close writes and the next start reads back, the flash time
// kept within a minute, and when the window's place is restored.

#include "MainWindowFixture.h"

#include "support/SavedViewOptions.h"
#include "views/DevContainer.h"
#include "views/SharedDevicesHideout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QWindow>

#include <map>

namespace {

// The window's own keys in the settings file; SetUp and storedKeys filter by these, so other
// entries in the file are left alone and never counted.
const QStringList kWindowKeys = {
    "visibleTermMask",
    "termMasterDetail",
    "hideTrayIcon",
    "showInventory",
    "displayViewMask",
    "showAllUsbHubs",
    "secondsToFlashInsertedDevice",
    "sharedShownInWorkplaces",
    "adjustTermIconsSizes",
    "ctrlTab",
    "DevContainersLayout_EvenLayout",
    "uiStyle",
    "uiColorScheme",
    "ShowBRANDLogoOnStartup",
    "screenGeometry",
    "windowGeometry",
    "screenName",
};

bool isWindowKey(const QString& name) {
    // Besides the fixed names, any key beginning with sharedHideoutShown_ matches; the suffix is a
    // workplace number, as in sharedHideoutShown_-1 or sharedHideoutShown_3.
    return kWindowKeys.contains(name) || name.startsWith(QLatin1String("sharedHideoutShown_"));
}

// The window's keys of its group, as the file holds them now.
std::map<QString, QVariant> storedKeys() {
    // Settings are read under the group "v2.0.0", so allKeys gives bare names such as "uiStyle"
    // that compare directly with kWindowKeys; keys outside that group never show up here.
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    settings->beginGroup(QStringLiteral("v2.0.0"));
    std::map<QString, QVariant> keys;
    for (const QString& key : settings->allKeys()) {
        if (isWindowKey(key))
            keys[key] = settings->value(key);
    }
    return keys;
}

void store(const QString& key, const QVariant& value) {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    // Each call opens its own settings handle and writes through GuiDataStore, so a later
    // readSettings on the window finds the value.
    GuiDataStore::setValue(settings, key, value);
}

bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    // Polls the condition, letting events run for up to 20 ms per round, for at most 5000 ms; the
    // final call means a condition that turns true on the last round still counts.
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Each test starts with none of the window's keys in any group of the file; the test owns the
// window, and only closeWindow runs the close path.
class SettingsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        for (const QString& key : settings->allKeys()) {
            // section('/', -1) takes what follows the last slash, e.g. "v2.0.0/uiStyle" gives
            // "uiStyle", so window keys are removed from every group, not only the current one.
            if (isWindowKey(key.section(QLatin1Char('/'), -1)))
                settings->remove(key);
        }
    }
    void TearDown() override {
        // The window goes first, then the application style sheet is cleared, since a colour
        // scheme sets it application-wide and it would otherwise carry into the next test.
        window.reset();
        qApp->setStyleSheet(QString());
    }
    template <typename T>
    T* widget(const char* name) const {
        return child<T>(*window, name);
    }
    // The views of System and the workplaces each hold a container; a window
    // built without them gets bare ones, System's with its expander.
    void ensureContainers() {
        // A window that already built its containers gets none added.
        if (!window->findChildren<DevContainer*>().isEmpty())
            return;
        for (const TerminalPtr& terminal : window->terminals) {
            // The terminal numbered 0 gets no container; the one numbered -1 also gets the
            // expander, which is where sharedHideoutShown_-1 comes from.
            if (terminal->number == 0)
                continue;
            auto* container = new DevContainer(window.get());
            container->initialize(terminal);
            if (terminal->number == -1)
                new SharedDevicesHideout(container);
        }
    }
    // Closing must end the program; quitsTheProgram runs the close inside the event loop and
    // leaves the loop ended either way.
    void closeWindow() { EXPECT_TRUE(quitsTheProgram([&] { window->close(); })); }

    SavedViewOptions savedOptions;
    std::unique_ptr<ControlForm> window;
};

// The program's style when the first widget was polished; null once that
// style is replaced (and deleted).
class StyleAtFirstPolish : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Polish of a widget counts; returning false lets every event go on to its
        // target unchanged.
        if (event->type() == QEvent::Polish && watched->isWidgetType() && !seen) {
            seen = true;
            style = QApplication::style();
        }
        return false;
    }
    bool seen = false;
    // QPointer turns null if the recorded style is deleted, which is how a later replacement shows
    // up.
    QPointer<QStyle> style;
};

// The stored style is the one the window is built with: its widgets are
// polished in that style, which is never replaced after. A name Qt does
// not know, or none, gives the first of the list.
TEST_F(SettingsTest, TheStoredStyleIsTheOneTheWindowIsBuiltWith) {
    const QString first = QStyleFactory::keys().front();
    const QString other = QStyleFactory::keys().back();
    // The cases need two different styles, so at least two must be installed.
    ASSERT_NE(first, other);
    const struct {
        QString stored;
        QString used;
        QString before;  // the program's style before the window
    } cases[] = {
        {other, other, first},
        {first, first, other},
        {first, first, first},
        {QStringLiteral("NoSuchStyle"), first, other},
        {QString(), first, other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        store(QStringLiteral("uiStyle"), c.stored);
        QApplication::setStyle(c.before);
        StyleAtFirstPolish polish;
        // The filter is installed only around construction, so the first polish it sees belongs to
        // the window's widgets.
        qApp->installEventFilter(&polish);
        window = std::make_unique<ControlForm>(nullptr);
        qApp->removeEventFilter(&polish);
        ASSERT_TRUE(polish.seen);
        EXPECT_EQ(polish.style.data(), QApplication::style());
        // Compared in lower case, since a style's object name need not match the case of its
        // factory key.
        EXPECT_EQ(QApplication::style()->objectName().toLower(), c.used.toLower());
        EXPECT_EQ(widget<QComboBox>("interfaceStyleSelector")->currentText(), c.used);
        window.reset();
    }
    // Later tests expect the first style in use.
    QApplication::setStyle(first);
}

TEST_F(SettingsTest, AFirstRunUsesTheDefaultsAndWritesNothingUntilTheWindowCloses) {
    window = std::make_unique<ControlForm>(nullptr);
    EXPECT_EQ(widget<QComboBox>("interfaceStyleSelector")->currentIndex(), 0);
    EXPECT_EQ(QApplication::style()->objectName().toLower(), QStyleFactory::keys().front().toLower());
    EXPECT_EQ(widget<QComboBox>("colorSchemeSelector")->currentText(), "System default");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(ViewOptions::displayViewMask, 0u);
    EXPECT_EQ(ViewOptions::showAllUsbHubs, 1u);
    EXPECT_FALSE(ViewOptions::sharedShownInWorkplaces);
    EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 4u);
    EXPECT_FALSE(window->termMasterDetail);
    EXPECT_FALSE(window->evenLayout);
    EXPECT_TRUE(widget<QCheckBox>("logoScreenOrvelCheckBox")->isChecked());
    EXPECT_FALSE(window->geometryRestored);
    // Destroying the window without a close writes nothing, which the empty map then confirms.
    window.reset();
    EXPECT_TRUE(storedKeys().empty());
}

TEST_F(SettingsTest, ClosingWritesTheWindowsKeysAndTheLogoBoxWritesAtOnce) {
    window = std::make_unique<ControlForm>(nullptr);
    widget<QCheckBox>("logoScreenOrvelCheckBox")->setChecked(false);
    // The logo box writes on toggling, before any close, so at this point it is the only window
    // key in the file.
    EXPECT_EQ(storedKeys(), (std::map<QString, QVariant>{{"ShowBRANDLogoOnStartup", false}}));

    ensureContainers();
    window->findChild<SharedDevicesHideout*>()->setExpanded(true);
    // Tab 1 is chosen here; after the reopen below the window starts on tab 0, so the tab is not
    // stored as a place to return to.
    widget<QTabWidget>("tabControl")->setCurrentIndex(1);
    DevImage::setSecondsToFlashInsertedDevice(7);
    closeWindow();
    std::map<QString, QVariant> keys = storedKeys();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Only the System view's expander was open; Inventory has no view.
    const std::map<QString, QString> expected = {
        // No start record: workplaces 1 and 2.
        {"visibleTermMask", "12"},
        {"termMasterDetail", "false"},
        {"showInventory", "false"},
        {"showAllUsbHubs", "1"},
        {"displayViewMask", "0"},
        {"ctrlTab", "1"},
        {"hideTrayIcon", "false"},
        {"secondsToFlashInsertedDevice", "7"},
        {"uiStyle", QStyleFactory::keys().front()},
        {"uiColorScheme", "System default"},
        {"sharedShownInWorkplaces", "false"},
        {"adjustTermIconsSizes", "false"},
        {"DevContainersLayout_EvenLayout", "false"},
        {"ShowBRANDLogoOnStartup", "false"},
        {"screenName", QGuiApplication::primaryScreen()->name()},
        {"sharedHideoutShown_-1", "true"},
        {"sharedHideoutShown_1", "false"},
        {"sharedHideoutShown_2", "false"},
        {"sharedHideoutShown_3", "false"},
    };
    for (const auto& [key, text] : expected) {
        ASSERT_TRUE(keys.count(key)) << key.toStdString();
        EXPECT_EQ(keys[key].toString(), text) << key.toStdString();
    }
    // The two geometries are stored as rectangles, not text, so they are checked apart from the
    // map; hence the +2 on the count below, 19 + 2 = 21.
    EXPECT_EQ(keys["screenGeometry"].toRect(), screen);
    // The window object still exists after the close, so its geometry is the one that was written.
    EXPECT_EQ(keys["windowGeometry"].toRect(), window->geometry());
    EXPECT_EQ(keys.size(), expected.size() + 2);

    // The tab is noted, not opened again.
    window = std::make_unique<ControlForm>(nullptr);
    // Assigning a new window destroys the closed one first; the new one reads the keys written
    // above.
    EXPECT_EQ(widget<QTabWidget>("tabControl")->currentIndex(), 0);
    EXPECT_FALSE(widget<QCheckBox>("logoScreenOrvelCheckBox")->isChecked());
}

// Longer than a minute is no flash any more, and a huge number flashed for
// ever; what is no number reads as 0.
TEST_F(SettingsTest, TheFlashTimeIsReadWithinAMinute) {
    window = std::make_unique<ControlForm>(nullptr);
    const std::pair<const char*, unsigned> cases[] = {
        {"9", 9}, {"0", 0}, {"60", 60}, {"61", 60}, {"4294967296", 60}, {"99999999999999999999", 60},
        {"-5", 0}, {"soon", 0},
    };
    // Each stored text is read back through readSettings; e.g. "61" becomes 60 and "4294967296"
    // gives 60 rather than wrapping to 0.
    for (const auto& [stored, seconds] : cases) {
        store("secondsToFlashInsertedDevice", stored);
        window->readSettings();
        EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), seconds) << stored;
        // Ticks are five per second plus one: 9 seconds give 46, 60 give 301, 0 gives 1.
        EXPECT_EQ(DevImage::insertFlashTicks(), seconds * 5 + 1) << stored;
    }
}

// The window goes back to its place only on the screen it was closed on, and
// only when it lay wholly inside it.
TEST_F(SettingsTest, ThePlaceOfTheWindowIsRestoredOnlyWithinTheSameScreen) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect screen = primary->geometry();
    // Inset 10 and 20 px from the screen's corner and 100 px smaller, so it lies wholly inside the
    // primary screen.
    const QRect inside(screen.x() + 10, screen.y() + 20, screen.width() - 100, screen.height() - 100);
    struct Case {
        const char* what;
        QRect savedScreen;
        QString screenName;
        QRect savedWindow;
        bool restored;
    };
    // "touching the border" shifts the window 10 px left, onto the screen's left edge; "another
    // size" widens the saved screen by one pixel.
    const Case cases[] = {
        {"inside the same screen", screen, primary->name(), inside, true},
        {"another screen's name", screen, primary->name() + "-other", inside, false},
        {"touching the border", screen, primary->name(), inside.translated(-10, 0), false},
        {"a screen of another size", screen.adjusted(0, 0, 1, 0), primary->name(), inside, false},
        {"nothing saved", QRect(), QString(), QRect(), false},
    };
    window = std::make_unique<ControlForm>(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("screenGeometry", c.savedScreen);
        store("screenName", c.screenName);
        store("windowGeometry", c.savedWindow);
        // The window is put at a known place each round, so an unchanged top-left shows that
        // nothing was restored.
        window->move(screen.topLeft() + QPoint(3, 4));
        const QPoint before = window->geometry().topLeft();
        window->readSettings();
        EXPECT_EQ(window->geometryRestored, c.restored);
        EXPECT_EQ(window->geometry().topLeft(), c.restored ? inside.topLeft() : before);
    }
}

// On a real screen: every view option, the style and colour scheme, the hidden
// boxes and the window's place are there again at the next start.
using OnXServer = SettingsTest;

TEST_F(OnXServer, TheSameWindowComesBackAtTheNextStart) {
    // Needs the xcb platform, which the environment selects only when ORVEL_TEST_X_SCREEN names a
    // screen.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    window = std::make_unique<ControlForm>(nullptr);
    window->show();
    // Wait until the window is mapped and exposed, then until the server reports the move, so the
    // closing geometry is a real one.
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    window->move(40, 30);
    ASSERT_TRUE(waitFor([&] { return window->pos() == QPoint(40, 30); }));

    ViewOptions::showInventory = true;
    ViewOptions::displayViewMask = 1;
    ViewOptions::showAllUsbHubs = 0;
    ViewOptions::sharedShownInWorkplaces = true;
    // The even layout is set both on the window and on DevContainersLayout; both are checked after
    // the restart.
    window->evenLayout = DevContainersLayout::evenLayout = true;
    window->adjustTermIconsSizes = true;
    window->termMasterDetail = true;
    DevImage::setSecondsToFlashInsertedDevice(12);
    widget<QCheckBox>("hideTrayIcon")->setChecked(true);
    widget<QCheckBox>("logoScreenOrvelCheckBox")->setChecked(false);
    auto* styles = widget<QComboBox>("interfaceStyleSelector");
    styles->setCurrentText("Fusion");
    // The slots are called directly with the chosen index so the style and scheme take effect
    // before the close.
    window->slotStyleSelected(styles->currentIndex());
    auto* schemes = widget<QComboBox>("colorSchemeSelector");
    schemes->setCurrentText("dark");
    window->slotColorSchemeSelected(schemes->currentIndex());
    // Kept to compare with the sheet after the restart; the dark scheme must produce a non-empty
    // one.
    const QString styleSheet = qApp->styleSheet();
    ASSERT_FALSE(styleSheet.isEmpty());
    const QRect closedAt = window->geometry();
    closeWindow();
    window.reset();

    // Static view options, the style and the sheet go back to their defaults, so whatever the next
    // window shows can only come from the file.
    SavedViewOptions::reset();
    QApplication::setStyle(QStyleFactory::keys().front());
    qApp->setStyleSheet(QString());

    window = std::make_unique<ControlForm>(nullptr);
    // The restore is decided at construction, before the window is shown.
    EXPECT_TRUE(window->geometryRestored);
    window->show();
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    EXPECT_EQ(window->geometry(), closedAt);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(window->frameGeometry()));
    EXPECT_TRUE(ViewOptions::showInventory);
    EXPECT_EQ(ViewOptions::displayViewMask, 1u);
    EXPECT_EQ(ViewOptions::showAllUsbHubs, 0u);
    EXPECT_TRUE(ViewOptions::sharedShownInWorkplaces);
    EXPECT_TRUE(window->evenLayout);
    EXPECT_TRUE(DevContainersLayout::evenLayout);
    EXPECT_TRUE(window->adjustTermIconsSizes);
    EXPECT_TRUE(window->termMasterDetail);
    // A restored master-detail mode shows the terminal stack.
    EXPECT_TRUE(widget<QStackedWidget>("terminalStack")->isVisible());
    EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), 12u);
    EXPECT_TRUE(widget<QCheckBox>("hideTrayIcon")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>("logoScreenOrvelCheckBox")->isChecked());
    EXPECT_EQ(widget<QComboBox>("interfaceStyleSelector")->currentText(), "Fusion");
    EXPECT_EQ(widget<QComboBox>("colorSchemeSelector")->currentText(), "dark");
    EXPECT_EQ(qApp->styleSheet(), styleSheet);
}

}  // namespace
