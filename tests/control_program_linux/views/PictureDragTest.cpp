// Real drags of device pictures on an X server: the mouse is pressed on a
// picture and moved, and while the drag's own event loop runs it moves over
// a drop target and is released there. The target reads the devices back
// from the drag's data. Each kind of picture is dragged once more by real
// pointer input, as a user drags it (xdotool).

#include "TestDevices.h"
#include "XPictureEnvironment.h"

#include "mainwindow/ControlForm.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"
#include "views/DevContainer.h"
#include "views/DevDragData.h"
#include "views/DevImage.h"
#include "views/DisplayImage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace DevClassIds;
using namespace testdevices;

namespace {

// Takes device drags and keeps what the last one carried.
class DropTarget : public QFrame {
public:
    explicit DropTarget(QWidget* parent) : QFrame(parent) {
        setAcceptDrops(true);
        setFrameStyle(QFrame::Box);
        setMinimumSize(200, 120);
    }

    DevIfcList devices;
    TerminalPtr source;
    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(DevDragData::kFormat))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        const auto* data = qobject_cast<const DevDragData*>(event->mimeData());
        if (!data)
            return;
        devices = data->devices;
        source = data->source;
        ++drops;
        event->acceptProposedAction();
    }
};

// A window with the container of workplace 1 and a drop target beside it.
class PictureDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        build(nullptr);
    }
    void TearDown() override { delete panel.data(); }

    void build(QWidget* owner) {
        delete panel.data();
        panel = new QWidget(owner, Qt::Window);
        panel->setWindowTitle(QStringLiteral("Drag"));
        auto* layout = new QHBoxLayout(panel);
        container = new DevContainer(panel);
        container->initialize(Terminal::terminalByNumber(1));
        container->setZoom(DevImage::defaultZoom());
        layout->addWidget(container);
        target = new DropTarget(panel);
        layout->addWidget(target);
    }

    DevImage* add(const DevIfcPtr& dev) {
        DevImage* picture = dev->createImage(container, false);
        picture->addDevice(dev);
        container->layout()->addWidget(picture);
        return picture;
    }

    void showPanel() {
        panel->move(20, 20);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    }

    // Presses the left button on the picture and moves it past the drag
    // distance; the drag's loop then sees the mouse move over the target and
    // the button go up there. duringDrag runs inside the drag.
    void dragTo(DevImage* picture, const std::function<void()>& duringDrag = {}) {
        QWindow* window = panel->windowHandle();
        const QPoint start = picture->mapTo(panel, picture->rect().center());
        const QPoint end = target->mapTo(panel, target->rect().center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        bool inDrag = false;
        QTimer::singleShot(150, panel, [&] {
            inDrag = true;
            if (duringDrag)
                duringDrag();
            QTest::mouseMove(window, end - QPoint(20, 0));
            QTest::mouseMove(window, end);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
        });
        // Returns when the drag has ended.
        QTest::mouseMove(window, start + QPoint(QApplication::startDragDistance() + 8, 0));
        EXPECT_TRUE(inDrag) << "no drag ran";
        QTest::qWait(50);
    }

    // The pointer pressed on the picture, moved in steps onto the target and
    // let go there, by real X events; true once the target took a drop.
    bool realDragTo(DevImage* picture) {
        const int dropsBefore = target->drops;
        const auto at = [](const QPoint& p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
        const QPoint from = picture->mapToGlobal(picture->rect().center());
        const QPoint to = target->mapToGlobal(target->rect().center());
        QStringList script = QStringList{"mousemove"} + at(from) + QStringList{"sleep", "0.1", "mousedown", "1"};
        for (int step = 1; step <= 5; ++step)
            script += QStringList{"sleep", "0.1", "mousemove"} + at(from + (to - from) * step / 5);
        script += QStringList{"sleep", "0.2", "mousemove"} + at(to + QPoint(1, 1)) +
                  QStringList{"sleep", "0.2", "mouseup", "1"};
        QProcess xdotool;
        xdotool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), script);
        if (!xdotool.waitForStarted())
            return false;
        const bool dropped = QTest::qWaitFor(
            [&] { return xdotool.state() == QProcess::NotRunning && target->drops > dropsBefore; }, 15000);
        // Nothing of a drag that did not end may reach the next one.
        if (!dropped)
            xdotool.kill();
        xdotool.waitForFinished();
        return dropped;
    }

    QPointer<QWidget> panel;
    DevContainer* container = nullptr;
    DropTarget* target = nullptr;
};

// Every kind of device that can change workplace starts a drag from its own
// picture, pressed and moved by real pointer input, and the drop carries the
// device.
TEST_F(PictureDragTest, EveryKindOfPictureStartsADragByRealPointerInput) {
    const VideoCardPtr card = VideoCard::findOrCreate(403);
    const DevIfcPtr display = output(card, 1, true);
    const auto hid = [](const QString& name, quint16 page, quint16 usage) {
        ORVEL_DEVICE* record = nullptr;
        const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_HID", name, &record);
        record->u.Hid.UsagePage = page;
        record->u.Hid.Usage = usage;
        return dev;
    };
    const auto sound = [](const char* cls, const QString& name) {
        ORVEL_DEVICE* record = nullptr;
        return deviceWithRecord(cls, name, &record);
    };
    const std::pair<const char*, DevIfcPtr> kinds[] = {
        {"display", display},
        {"keyboard", device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 1)},
        {"mouse", device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse"), 1)},
        {"gamepad", hid(QStringLiteral("Gamepad"), 0x01, 0x05)},
        {"joystick", hid(QStringLiteral("Joystick"), 0x01, 0x04)},
        {"pen tablet", hid(QStringLiteral("Pen tablet"), 0x0D, 0x02)},
        {"touch screen", hid(QStringLiteral("Touch screen"), 0x0D, 0x04)},
        {"touchpad", hid(QStringLiteral("Touchpad"), 0x0D, 0x05)},
        {"speaker", sound("UUID_DEVINTERFACE_AUDIO_RENDER", QStringLiteral("Speakers"))},
        {"microphone", sound("UUID_DEVINTERFACE_AUDIO_CAPTURE", QStringLiteral("Microphone"))},
        {"hub", device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"), 1)},
    };
    std::vector<std::pair<const char*, DevImage*>> pictures;
    for (const auto& [kind, dev] : kinds)
        pictures.emplace_back(kind, add(dev));
    showPanel();

    for (const auto& [kind, picture] : pictures) {
        const DevIfcPtr dev = picture->devices.value(0);
        ASSERT_TRUE(realDragTo(picture)) << kind << ": no drag started from its picture";
        EXPECT_EQ(target->devices, DevIfcList({dev})) << kind;
        EXPECT_EQ(target->source, Terminal::terminalByNumber(1)) << kind;
    }
    delete panel.data();
    for (const DevIfcPtr& dev : card->monitors())
        card->removeMonitor(dev);
    card->removeDisplay(display);
}


TEST_F(PictureDragTest, DraggingOneOutputOfACardCarriesTheOthersWithMonitorsOnce) {
    // The outputs are looked for below the main window.
    ControlForm window(nullptr);
    build(&window);
    const VideoCardPtr card = VideoCard::findOrCreate(401);
    const DevIfcPtr first = output(card, 1, true);
    const DevIfcPtr second = output(card, 2, true);
    const DevIfcPtr dark = output(card, 3, false);
    DevImage* firstPicture = add(first);
    add(second);
    add(dark);
    // The second output shown twice, as by a view and a dialog at once.
    DevImage* again = second->createImage(panel, false);
    again->addDevice(second);
    again->hide();
    showPanel();
    QSignalSpy drags(container, &DevContainer::sigStartStopDrag);

    // Twice as wide: the dragged output and its one companion.
    EXPECT_EQ(firstPicture->getDragImage().size(), QSize(480, 120));
    dragTo(firstPicture);

    EXPECT_EQ(target->drops, 1);
    EXPECT_EQ(target->devices, DevIfcList({first, second}));
    EXPECT_EQ(target->source, Terminal::terminalByNumber(1));
    ASSERT_EQ(drags.count(), 2);
    EXPECT_TRUE(drags.at(0).at(0).toBool());
    EXPECT_FALSE(drags.at(1).at(0).toBool());
    delete panel.data();
    for (const DevIfcPtr& dev : card->monitors())
        card->removeMonitor(dev);
    for (const DevIfcPtr& dev : {first, second, dark})
        card->removeDisplay(dev);
}

TEST_F(PictureDragTest, AHubIsDraggedWithThePictureOfItsTree) {
    const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"), 1);
    plug(hub, device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 1));
    DevImage* picture = add(hub);
    showPanel();
    dragTo(picture);
    EXPECT_EQ(target->drops, 1);
    EXPECT_EQ(target->devices, DevIfcList({hub}));
}

// The device leaves while its picture is being dragged, and its container
// deletes the picture: the drag still ends cleanly (AddressSanitizer watches
// this test), and the container still hears that it ended.
TEST_F(PictureDragTest, APictureDeletedDuringItsOwnDragIsNotUsedAfterwards) {
    const std::pair<const char*, std::function<void(DevImage*)>> removals[] = {
        {"later", [](DevImage* picture) { picture->deleteLater(); }},
        {"at once", [](DevImage* picture) { delete picture; }},
    };
    for (const auto& [how, remove] : removals) {
        build(nullptr);
        const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Leaving hub"), 1);
        QPointer<DevImage> picture = add(hub);
        showPanel();
        QSignalSpy drags(container, &DevContainer::sigStartStopDrag);

        dragTo(picture, [&, remove = remove] {
            hub->setRemoved();
            remove(picture);
        });

        QTest::qWait(20);
        EXPECT_TRUE(picture.isNull()) << how;
        ASSERT_EQ(drags.count(), 2) << how;
        EXPECT_FALSE(drags.at(1).at(0).toBool()) << how;
        // What the drag carried was its own: the drop still names the device.
        EXPECT_EQ(target->devices, DevIfcList({hub})) << how;
    }
}

}  // namespace
