// The device menu of a picture: its entries by device class, capability and
// assignment, what each entry does, and the What's This help of the main
// window. Over the fake engine with three workplaces, offscreen.

#include "DeviceActionsFixture.h"

#include "mainwindow/MonitorConnection.h"
#include "mainwindow/SetTermToDev.h"
#include "mainwindow/TermSelector.h"
#include "support/SupportRequest.h"

#include <QPointer>
#include <QPushButton>
#include <QWhatsThis>

namespace deviceactions {
namespace {

using Devices = std::vector<const ORVEL_DEVICE*>;

TEST_F(DeviceActionsTest, EntriesFollowTheDeviceClassTheCapabilityAndTheAssignment) {
    const Records& r = records;
    // The hub is on screen, so a device plugged into it has connections.
    pictureOf({r.hub});
    struct Case {
        const char* what;
        Devices devices;
        int capabilities;
        bool sharedShown;
        QStringList entries;
        std::function<void()> prepare = nullptr;
    };
    const Case cases[] = {
        {"a keyboard on no hub", {keyboard_}, 0, false, {"Info"}},
        {"a keyboard on a hub that is shown", {r.hubKeyboard}, 0, false, {"How is it connected?", "Info"}},
        {"a mouse of two workplaces, shared devices not shown", {r.sharedMouse}, 0, false, {"Info"}},
        {"a mouse of two workplaces", {r.sharedMouse}, 0, true, {"How is it shared?", "Info"}},
        {"a shared picture whose first device has one workplace",
         {keyboard_, r.sharedMouse},
         0,
         true,
         {"How is it shared? (disabled)", "Info"}},
        {"a surface of a card of two workplaces", {r.surface1}, 0, false, {"Hardware Cursor [ ]", "Info"}},
        {"the same with video outputs offered",
         {r.surface1},
         OQV_CAPABILITY_VIDEO_OUTPUTS,
         false,
         {"Assign video outputs...", "Hardware Cursor [ ]", "Info"}},
        {"a free surface without monitor", {r.surface3}, OQV_CAPABILITY_VIDEO_OUTPUTS, false,
         {"Hardware Cursor [ ]", "Info"}},
        {"two surfaces of one card",
         {r.surface1, r.surface2},
         OQV_CAPABILITY_VIDEO_OUTPUTS,
         false,
         {"Assign video outputs...", "Hardware Cursor [ ]", "Info"}},
        {"surfaces of two cards", {r.surface1, r.lone}, OQV_CAPABILITY_VIDEO_OUTPUTS, false,
         {"Hardware Cursor [ ]", "Info"}},
        {"the surface of a card of one workplace", {r.lone}, OQV_CAPABILITY_VIDEO_OUTPUTS, false,
         {"Assign video outputs...", "Info"}},
        {"a surface with the hardware pointer", {r.surface2}, 0, false, {"Hardware Cursor [x]", "Info"},
         [&] {
             r.surface2->u.Display.Flags = 1;
             surfaceOf(r.surface2)->setDisplayFlags(1);
         }},
        // The menu asks quietly, which goes on past the engine's refusal.
        {"a surface the engine refuses to change", {r.surface1}, 0, false, {"Hardware Cursor [ ]", "Info"},
         [&] { refusedRecord = r.surface1; }},
        // The engine answers for its keyboards with lights.
        {"a keyboard that can indicate", {keyboard_}, 0, false, {"Indicate Device", "Info"},
         [&] { fakeEngineSetIndicatable(keyboard_); }},
    };
    for (const Case& c : cases) {
        engineStatus()->CapabilityFlags = c.capabilities;
        ViewOptions::sharedShownInWorkplaces = c.sharedShown;
        if (c.prepare)
            c.prepare();
        DevImage* picture = pictureOf(c.devices);
        const std::vector<Entry> entries = menuOf(picture);
        EXPECT_EQ(texts(entries), c.entries) << c.what;
        delete picture;
        refusedRecord = nullptr;
        fakeEngineSetIndicatable(nullptr);
        r.surface2->u.Display.Flags = 0;
        surfaceOf(r.surface2)->setDisplayFlags(0);
    }

    // Every entry carries its action code; help has none.
    const QMap<QString, QVariant> codes = {{"How is it connected?", 7}, {"How is it shared?", 8},
                                           {"Hardware Cursor", 9},      {"Assign video outputs...", 10},
                                           {"Info", QVariant()}};
    engineStatus()->CapabilityFlags = OQV_CAPABILITY_VIDEO_OUTPUTS;
    ViewOptions::sharedShownInWorkplaces = true;
    for (const Devices& devices : {Devices{r.hubKeyboard}, Devices{r.sharedMouse}, Devices{r.surface1}}) {
        for (const Entry& entry : menuOf(pictureOf(devices))) {
            const QString text = entry.text.section(QStringLiteral(" ["), 0, 0);
            EXPECT_EQ(entry.code, codes.value(text)) << text.toStdString();
            if (text == "Assign video outputs...") {
                EXPECT_EQ(entry.toolTip, "Connect video adapter surface to video output");
            }
        }
    }
}

TEST_F(DeviceActionsTest, EachEntryReachesItsAction) {
    const Records& r = records;
    engineStatus()->CapabilityFlags = OQV_CAPABILITY_VIDEO_OUTPUTS;
    ViewOptions::sharedShownInWorkplaces = true;
    DevImage* hub = pictureOf({r.hub});
    DevImage* keyboard = pictureOf({r.hubKeyboard});
    DevImage* mouse = pictureOf({r.sharedMouse});
    DevImage* mouseElsewhere = pictureOf({r.sharedMouse});
    DevImage* surface = pictureOf({r.surface1});

    menuOf(mouse, QStringLiteral("How is it shared?"));
    EXPECT_GT(mouse->ownedFlashCountdown(), 0);
    EXPECT_GT(mouseElsewhere->ownedFlashCountdown(), 0);
    EXPECT_EQ(hub->ownedFlashCountdown(), 0);
    EXPECT_EQ(keyboard->ownedFlashCountdown(), 0);

    menuOf(keyboard, QStringLiteral("How is it connected?"));
    EXPECT_GT(hub->ownedFlashCountdown(), 0);
    EXPECT_GT(keyboard->ownedFlashCountdown(), 0);

    // The hardware pointer goes into the surface's record and object, and
    // the configuration is to be applied.
    EXPECT_FALSE(applyButton()->isEnabled());
    menuOf(surface, QStringLiteral("Hardware Cursor"));
    EXPECT_EQ(r.surface1->u.Display.Flags, 1u);
    EXPECT_EQ(surfaceOf(r.surface1)->displayFlags(), 1u);
    EXPECT_TRUE(applyButton()->isEnabled());
    EXPECT_EQ(texts(menuOf(surface, QStringLiteral("Hardware Cursor"))).value(1), "Hardware Cursor [x]");
    EXPECT_EQ(r.surface1->u.Display.Flags, 0u);
    EXPECT_EQ(surfaceOf(r.surface1)->displayFlags(), 0u);

    EXPECT_TRUE(whileOpen<MonitorConnection>([&] { menuOf(surface, QStringLiteral("Assign video outputs...")); },
                                             [](MonitorConnection& dialog) { dialog.reject(); }));

    // The help shows as a popup of its own.
    menuOf(surface, QStringLiteral("Info"));
    QWidget* help = QApplication::activePopupWidget();
    EXPECT_TRUE(help && !qobject_cast<QMenu*>(help));
    QWhatsThis::hideText();

    // Codes no entry offers today still reach their actions.
    const auto run = [&](const QVariant& code, DevImage* picture) {
        QAction action;
        action.setProperty("MenuIdentifier", code);
        window->execDeviceMenuAction(&action, picture);
    };
    int selectors = 0;
    EXPECT_TRUE(whileOpen<SetTermToDev>([&] { run(1, mouse); }, [&](SetTermToDev& dialog) {
        selectors = dialog.findChildren<TermSelector*>().size();
        dialog.reject();
    }));
    EXPECT_EQ(selectors, 1);
    {
        QtMessageCapture capture;
        run(6, mouse);
        run(99, mouse);
        run(QVariant(), mouse);
        EXPECT_EQ(capture.messages(), QStringList{"orvel_BYPASS_LOG slotIndicateChildren"});
    }
}

// An indication chosen from the menu ends: from the menu, which offers the
// stop while it lasts; on its own after ten seconds; and when the window
// loses focus.
TEST_F(DeviceActionsTest, AnIndicationChosenFromTheMenuStops) {
    fakeEngineSetIndicatable(keyboard_);
    DevImage* picture = pictureOf({keyboard_});
    const DevIfcPtr keyboard = deviceOf(keyboard_);
    auto* timer = window->findChild<QTimer*>(QStringLiteral("menuIndicationTimer"));
    ASSERT_NE(timer, nullptr);
    const auto lastCall = [] {
        bool on = true;
        const ORVEL_DEVICE* device = fakeEngineLastIndicated(&on);
        return std::make_pair(device, on);
    };
    // The engine starts a device's indication when asked with "off", and
    // stops every indication when asked for no device.
    const auto started = std::make_pair(static_cast<const ORVEL_DEVICE*>(keyboard_), false);
    const auto stopped = std::make_pair(static_cast<const ORVEL_DEVICE*>(nullptr), false);

    EXPECT_EQ(texts(menuOf(picture, QStringLiteral("Indicate Device"))), QStringList({"Indicate Device", "Info"}));
    EXPECT_EQ(lastCall(), started);
    EXPECT_TRUE(keyboard->indicating());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10000);
    EXPECT_EQ(texts(menuOf(picture, QStringLiteral("Remove device indication"))),
              QStringList({"Remove device indication", "Info"}));
    EXPECT_EQ(lastCall(), stopped);
    EXPECT_FALSE(keyboard->indicating());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(texts(menuOf(picture)), QStringList({"Indicate Device", "Info"}));

    // Its time up.
    timer->setInterval(50);
    menuOf(picture, QStringLiteral("Indicate Device"));
    EXPECT_EQ(lastCall(), started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keyboard->indicating(); }, 5000));
    EXPECT_EQ(lastCall(), stopped);
    timer->setInterval(10000);

    // The window no longer the active one. The platform's activation of the
    // menu may still be queued when the menu is gone: taken first, so that it
    // cannot make the menu the active window after the window was, and the
    // window is the active one, as for a user who has just chosen from its
    // menu, when the focus goes elsewhere.
    menuOf(picture, QStringLiteral("Indicate Device"));
    ASSERT_TRUE(keyboard->indicating());
    QCoreApplication::processEvents();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 5000));
    ASSERT_TRUE(keyboard->indicating());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 5000));
    EXPECT_FALSE(keyboard->indicating());
    EXPECT_EQ(lastCall(), stopped);
    EXPECT_FALSE(timer->isActive());
}

TEST_F(DeviceActionsTest, APictureGoneWhileItsMenuIsOpenIsLeftAlone) {
    DevImage* picture = pictureOf({records.surface1});
    QPointer<DevImage> watch = picture;
    const std::vector<Entry> entries = menuOf(picture, QStringLiteral("Info"), [&](QMenu&) { delete picture; });
    EXPECT_FALSE(entries.empty());
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A watch on the help a widget is asked for.
class HelpWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WhatsThis)
            ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(DeviceActionsTest, InfoAfterARightClickExplainsTheWidgetThatWasUnderTheMouseThen) {
    auto* target = window->findChild<QPushButton*>(QStringLiteral("quitButton"));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    EXPECT_FALSE(target->whatsThis().isEmpty());
    HelpWatch watch;
    target->installEventFilter(&watch);
    QCursor::setPos(window->mapToGlobal(QPoint(2, 2)));

    window->slotCommonCtxMenuRequested(target->mapTo(window.get(), target->rect().center()));
    ASSERT_TRUE(window->commonMenu->isVisible());
    window->commonMenu->hide();
    window->commonMenu->actions().front()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.asked, 1);
    EXPECT_FALSE(window->whatsThisPosSet);
    QWhatsThis::hideText();
    QWhatsThis::leaveWhatsThisMode();

    // A header button's help request names its own position the same way.
    window->slotWhatsThisTerminalButton(target->mapToGlobal(target->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.asked, 2);
    QWhatsThis::hideText();
    QWhatsThis::leaveWhatsThisMode();
}

TEST_F(DeviceActionsTest, ToolsOfAnotherSystemLeaveTheirLogLineAndStartNothing) {
    QtMessageCapture capture;
    window->slotUserAndGroups();
    window->slotDesktopControl();
    window->slotStartNetworkMgr();
    window->slotStartDevManager();
    window->slotToggleScreenSaver(true);
    window->slotToggleScreenSaver(false);
    EXPECT_EQ(capture.messages(), (QStringList{
                                      "orvel_BYPASS_LOG slotUserAndGroups",
                                      "orvel_BYPASS_LOG slotDesktopControl",
                                      "orvel_BYPASS_LOG slotStartNetworkMgr",
                                      "orvel_BYPASS_LOG slotStartDevManager",
                                      "orvel_BYPASS_LOG slotToggleScreenSaver",
                                      "orvel_BYPASS_LOG slotToggleScreenSaver",
                                  }));
    EXPECT_EQ(window->screenSaverProcess, nullptr);
}

// The Support Request button opens one window that is kept for the session:
// what was typed is still there the next time.
TEST_F(DeviceActionsTest, SupportRequestButtonShowsOneKeptWindow) {
    auto* button = window->findChild<QPushButton*>(QStringLiteral("supportRequest"));
    ASSERT_TRUE(button);
    button->click();
    QPointer<SupportRequest> first = window->supportRequest;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->parentWidget(), window.get());
    first->hide();
    button->click();
    EXPECT_EQ(window->supportRequest, first);
    EXPECT_TRUE(first->isVisible());
}

}  // namespace
}  // namespace deviceactions
