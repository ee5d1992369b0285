// The device menu as a user sees it: a real popup on an X server of the
// test's own, over the picture of a display surface whose card serves both
// workplaces, with video outputs offered; then the help its "Info" entry
// shows. Both are pictured into ORVEL_SCREENSHOT_DIR.

#include "EngineRecords.h"
#include "XPictureEnvironment.h"

#include "mainwindow/ControlForm.h"
#include "model/DevEnumerator.h"
#include "views/DevImage.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <memory>

namespace {

QString shotPath(const char* name) {
    const QString dir = QStringLiteral(ORVEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// What the screen shows of the rectangle, in global coordinates.
QImage screenArea(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

TEST(DeviceMenuOnScreen, TheSurfacesMenuPopsUpAtThePointerAndItsInfoExplainsThePicture) {
    ORVEL_DEVICE* surface = addSurface("GeForce GTX 1050 Ti", "/sys/test/shot/card1-1", 1, 1, 0b01);
    addSurface("GeForce GTX 1050 Ti", "/sys/test/shot/card1-2", 1, 2, 0b10);
    addMonitor("Dell U2412M", "/sys/test/shot/card1-1-monitor", 1, 1);
    OrvelqvLibSingleton::getInstance()->OqvStatus()->CapabilityFlags = OQV_CAPABILITY_VIDEO_OUTPUTS;

    auto window = std::make_unique<ControlForm>(nullptr);
    window->move(40, 40);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const DevIfcPtr dev = DevEnumerator::instance()->deviceFor(surface);
    ASSERT_TRUE(dev);
    DevImage* picture = dev->createImage(window.get(), false);
    picture->addDevice(dev);
    picture->move(60, 120);
    picture->show();
    picture->raise();
    QTest::qWait(50);
    const QPoint pointer = picture->mapToGlobal(picture->rect().center());
    QCursor::setPos(pointer);

    QRect menuArea;
    QStringList entries;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        timer.stop();
        QTest::qWait(100);
        menuArea = menu->geometry();
        for (QAction* action : menu->actions())
            entries << action->text();
        const QRect pictureArea(picture->mapToGlobal(QPoint(0, 0)), picture->size());
        EXPECT_TRUE(screenArea(pictureArea.united(menuArea).adjusted(-16, -16, 16, 16))
                        .save(shotPath("device-menu.png")));
        QAction* info = menu->actions().last();
        menu->setActiveAction(info);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer.start();
    window->slotDeviceContextMenu(picture, true, 1);

    // The menu opens where the pointer is.
    EXPECT_EQ(entries, (QStringList{"Assign video outputs...", "Hardware Cursor", "Info"}));
    EXPECT_LE((menuArea.topLeft() - pointer).manhattanLength(), 2);

    // "Info" shows the picture's help beside it.
    QWidget* help = nullptr;
    for (int i = 0; i < 100 && !help; ++i) {
        QTest::qWait(20);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && QByteArray(widget->metaObject()->className()) == "QWhatsThat")
                help = widget;
        }
    }
    ASSERT_NE(help, nullptr);
    QTest::qWait(100);
    const QRect pictureArea(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    EXPECT_TRUE(help->geometry().intersects(pictureArea.adjusted(-200, -200, 200, 200)));
    EXPECT_TRUE(screenArea(pictureArea.united(help->geometry()).adjusted(-16, -16, 16, 16))
                    .save(shotPath("device-menu-info.png")));
    QWhatsThis::hideText();
    OrvelqvLibSingleton::getInstance()->OqvStatus()->CapabilityFlags = 0;
}

}  // namespace
