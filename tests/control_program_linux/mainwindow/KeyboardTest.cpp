// The main window driven by keys alone, offscreen, at its smallest size:
// where Tab goes and whether what it reaches can be seen, menus by the Menu
// key and Shift+F10, a device given to another workplace from its menu, and
// the way to the account dialog and to Apply. Every key goes to the widget
// that has the focus, as the keyboard's would.

#include "DeviceActionsFixture.h"
#include "WindowViews.h"

#include "mainwindow/LoginInfo.h"
#include "support/ModalAnswers.h"
#include "views/TerminalButton.h"
#include "views/TerminalView.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

namespace {

using namespace deviceactions;

class KeyboardTest : public DeviceActionsTest {
protected:
    void SetUp() override {
        DeviceActionsTest::SetUp();
        host->hide();
        // Only a process's first window sees the devices come: later ones
        // get them as a batch, as the enumeration would bring them.
        window->slotDevsAdded(DevEnumerator::instance()->enumDevices(QUuid()), false);
        window->resize(window->minimumSize());
        // The focus order is set once the views' pictures have come.
        QCoreApplication::processEvents();
        activate(*window);
    }

    // Keys go to the active window: offscreen, none becomes active again
    // by itself when a box over it closes.
    static void activate(QWidget& top) {
        top.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&top] { return top.isActiveWindow(); }));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // One key on the focused widget; what has the focus afterwards.
    static QWidget* press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focused();
        EXPECT_NE(target, nullptr);
        if (target)
            QTest::keyClick(target, key, modifiers);
        return focused();
    }

    // The focus goes to the tabs, as after a click on them.
    void startAtTheTabs() {
        window->findChild<QTabBar*>()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([this] { return qobject_cast<QTabBar*>(focused()) != nullptr; }));
    }

    QWidget* named(const char* name, int workplace) const {
        return windowviews::viewOf(*window, workplace)->findChild<QWidget*>(QString::fromLatin1(name));
    }

    // Tab until the widget has the focus; the stops on the way, in words.
    QStringList tabTo(QWidget* wanted) {
        QStringList steps;
        for (int i = 0; i < 100 && focused() != wanted; ++i)
            steps << describe(press(Qt::Key_Tab));
        EXPECT_EQ(focused(), wanted);
        return steps;
    }

    QString describe(QWidget* widget) const {
        if (!widget)
            return QStringLiteral("nothing");
        if (auto* picture = qobject_cast<DevImage*>(widget))
            return QStringLiteral("picture ") + picture->toolTipText().section(QLatin1Char('\n'), 0, 0);
        for (QWidget* up = widget; up; up = up->parentWidget()) {
            if (auto* view = qobject_cast<TerminalView*>(up))
                return QStringLiteral("workplace %1 %2").arg(view->container()->terminal()->number).arg(widget->objectName());
        }
        return widget->objectName();
    }

    QScrollArea* workplacesScroll() const { return window->findChild<QScrollArea*>(QStringLiteral("workplacesScroll")); }
};

// The stops Tab makes, once around: each shown workplace's name, account
// and menu buttons before its pictures, the views in their order, then the
// buttons at the bottom; each one on screen when it is reached, however
// little of the views the window shows, and a picture marked while it has
// the focus.
TEST_F(KeyboardTest, TabGoesThroughEveryViewInOrderAndShowsWhereItIs) {
    window->slotConfigChanged(false);  // Apply takes the focus only while it can be pressed
    startAtTheTabs();
    QList<QWidget*> stops;
    QWidget* first = focused();
    QScrollArea* scroll = workplacesScroll();
    ASSERT_NE(scroll, nullptr);
    for (int i = 0; i < 300; ++i) {
        QWidget* now = press(Qt::Key_Tab);
        ASSERT_NE(now, nullptr);
        if (now == first)
            break;
        ASSERT_FALSE(stops.contains(now)) << describe(now).toStdString() << " twice before the round ended";
        stops << now;
        EXPECT_TRUE(now->isVisible()) << describe(now).toStdString();
        if (scroll->widget()->isAncestorOf(now)) {
            const QRect onScreen(now->mapTo(scroll->viewport(), QPoint(0, 0)), now->size());
            EXPECT_TRUE(scroll->viewport()->rect().intersects(onScreen))
                << describe(now).toStdString() << " has the focus out of sight";
        }
    }
    ASSERT_EQ(focused(), first) << "Tab never came back to the tabs";

    // What must come, in this order: the System block's pictures, then per
    // shown workplace its buttons and pictures, then the bottom row.
    QList<QWidget*> expected;
    const auto pictures = [](DevContainer* container) {
        QList<QWidget*> shown;
        for (DevImage* picture : container->pictures()) {
            if (picture->isVisibleTo(container))
                shown << picture;
        }
        return shown;
    };
    expected << pictures(windowviews::containerOf(*window, -1));
    int views = 0;
    for (int n = 1; n <= 3; ++n) {
        if (!windowviews::viewOf(*window, n)->isVisible())
            continue;
        ++views;
        expected << named("workplaceName", n);
        if (QWidget* account = named("terminalUser", n); account->isVisible())
            expected << account;
        expected << named("terminalToolButton", n) << pictures(windowviews::containerOf(*window, n));
    }
    ASSERT_GE(views, 2);
    for (const char* name : {"applyBtn", "startAfterReboot", "quitButton"})
        expected << window->findChild<QWidget*>(QString::fromLatin1(name));
    QList<QWidget*> seen;
    for (QWidget* stop : qAsConst(stops)) {
        if (expected.contains(stop))
            seen << stop;
    }
    QStringList want;
    QStringList got;
    for (QWidget* w : qAsConst(expected))
        want << describe(w);
    for (QWidget* w : qAsConst(seen))
        got << describe(w);
    EXPECT_EQ(got, want);

    // The focus shows on a picture: it looks otherwise while it has it.
    DevImage* picture = windowviews::pictureIn(*window, 1, deviceOf(keyboard_));
    ASSERT_NE(picture, nullptr);
    picture->setFocus(Qt::TabFocusReason);
    const QImage withFocus = picture->grab().toImage();
    window->findChild<QWidget*>(QStringLiteral("quitButton"))->setFocus(Qt::TabFocusReason);
    EXPECT_NE(picture->grab().toImage(), withFocus);
}

// A device given to workplace 2 from its picture's menu, asked for by either
// key: the engine's refusal is the drop's (the device stays, a box says
// why), its consent moves the device and makes Apply available.
TEST_F(KeyboardTest, APicturesMenuByKeyMovesItsDeviceThroughTheDropsCheck) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool refused;
    };
    const Case cases[] = {
        {"Menu key, refused", Qt::Key_Menu, Qt::NoModifier, true},
        {"Shift+F10, accepted", Qt::Key_F10, Qt::ShiftModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DevIfcPtr keyboard = deviceOf(keyboard_);
        ASSERT_NE(windowviews::pictureIn(*window, 1, keyboard), nullptr);
        refusedRecord = c.refused ? keyboard_ : nullptr;
        QPushButton* apply = applyButton();
        apply->setEnabled(false);
        const std::uint32_t before = keyboard->stationMask();

        activate(*window);
        windowviews::pictureIn(*window, 1, keyboard)->setFocus(Qt::TabFocusReason);
        QStringList entries;
        bool chosen = false;
        ModalAnswers answers({});
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            timer.stop();
            for (QAction* action : menu->actions())
                entries << action->text();
            // Down the menu to the entry, as the keys would.
            for (int i = 0; i < 20 && (!menu->activeAction() || menu->activeAction()->text() != "Move to workplace 2"); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            chosen = menu->activeAction() && menu->activeAction()->text() == "Move to workplace 2";
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        timer.start();
        press(c.key, c.modifiers);
        timer.stop();
        ASSERT_TRUE(chosen) << entries.join(", ").toStdString();
        EXPECT_FALSE(entries.contains("Move to workplace 1"));
        EXPECT_TRUE(entries.contains("Move to System"));
        // The box comes after the drop has returned.
        if (c.refused) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.seen().empty(); }));
            EXPECT_EQ(answers.titles(), QStringList{"Device assignment error"});
            EXPECT_EQ(keyboard->stationMask(), before);
            EXPECT_NE(windowviews::pictureIn(*window, 1, keyboard), nullptr);
            EXPECT_EQ(windowviews::pictureIn(*window, 2, keyboard), nullptr);
            EXPECT_FALSE(apply->isEnabled());
        } else {
            EXPECT_EQ(keyboard->stationMask(), 0b10u);
            EXPECT_NE(windowviews::pictureIn(*window, 2, keyboard), nullptr);
            EXPECT_EQ(windowviews::pictureIn(*window, 1, keyboard), nullptr);
            EXPECT_TRUE(apply->isEnabled());
            EXPECT_TRUE(answers.seen().empty());
        }
    }
}

// From the tabs to workplace 2's "Automatic Login...", and with a change
// pending, on to Apply: keys only.
TEST_F(KeyboardTest, TheAccountDialogAndApplyAreReachedByKeysAlone) {
    window->slotConfigChanged(false);
    startAtTheTabs();
    QWidget* menuButton = named("terminalToolButton", 2);
    const QStringList toMenu = tabTo(menuButton);
    ASSERT_EQ(focused(), menuButton) << toMenu.join(" / ").toStdString();
    EXPECT_EQ(toMenu.last(), "workplace 2 terminalToolButton");

    press(Qt::Key_Space);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 10 && (!menu->activeAction() || menu->activeAction()->text() != "Automatic Login..."); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_TRUE(menu->activeAction() && menu->activeAction()->text() == "Automatic Login...");

    // The dialog's own keys are its test's; here Escape closes it again.
    int answer = -1;
    const bool shown = whileOpen<LoginInfo>([&] { QTest::keyClick(menu, Qt::Key_Return); },
                                            [&](LoginInfo& dialog) {
                                                EXPECT_EQ(dialog.windowTitle(), "User Account. Workplace 2");
                                                QObject::connect(&dialog, &QDialog::finished,
                                                                 [&](int result) { answer = result; });
                                                activate(dialog);
                                                press(Qt::Key_Escape);
                                            });
    ASSERT_TRUE(shown);
    EXPECT_EQ(answer, QDialog::Rejected);

    QPushButton* apply = applyButton();
    ASSERT_TRUE(apply->isEnabled());
    activate(*window);
    const QStringList toApply = tabTo(apply);
    EXPECT_EQ(toApply.last(), "applyBtn");
    const int saves = fakeEngineCallCount("ApplySettings");
    ModalAnswers answers({});
    press(Qt::Key_Space);
    EXPECT_EQ(fakeEngineCallCount("ApplySettings"), saves + 1);
    EXPECT_FALSE(apply->isEnabled());
}

}  // namespace
