// Contact sheets of the device pictures, as screenshots of real windows on
// the X server: every picture class at size types 0 to 4, and each class at
// its own size in the states it can show. They are saved for people to look
// at (ORVEL_SCREENSHOT_DIR); the test checks that each was taken.

#include "TestDevices.h"
#include "XPictureEnvironment.h"

#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"
#include "views/AudioImage.h"
#include "views/DevImage.h"
#include "views/DevNodeImage.h"
#include "views/MicImage.h"
#include "views/SharedDevicesHideout.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <functional>
#include <vector>

using namespace DevClassIds;
using namespace testdevices;

namespace {

// The devices the sheets show, made once.
struct Devices {
    Devices() {
        setTerminalsCount(2);
        fakeEngineSetTickCount(1000);
        const VideoCardPtr card = VideoCard::findOrCreate(1);
        for (std::uint16_t surface : {1, 2}) {
            const DevIfcPtr out = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("HDMI-%1").arg(surface), 1);
            auto* display = qobject_cast<DisplayIfc*>(out.data());
            display->setSurfaceIndex(surface);
            display->setVideoCard(card);
            card->addDisplay(out);
            outputs << out;
        }
        monitor = device(UUID_DEVINTERFACE_MONITOR, QStringLiteral("Wide monitor"));
        qobject_cast<MonitorIfc*>(monitor.data())->setDisplayIndex(1);
        qobject_cast<MonitorIfc*>(monitor.data())->setVideoCard(card);
        card->addMonitor(monitor);
        keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 1);
        mouse = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse"), 1);
        hubs << device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Root hub"), 1);
        for (int level = 1; level <= 7; ++level) {
            hubs << device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub %1").arg(level), 1);
            plug(hubs[level - 1], hubs[level]);
        }
        ORVEL_DEVICE* record = nullptr;
        speakers = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_RENDER", QStringLiteral("Speakers"), &record);
        speakersRecord = record;
        microphone = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_CAPTURE", QStringLiteral("Microphone"), &record);
        microphoneRecord = record;
        const std::pair<quint16, quint16> usages[] = {{1, 4}, {1, 5}, {0x0D, 2}, {0x0D, 5}, {0x8C, 2}, {0x0D, 0x3a}};
        for (const auto& [page, usage] : usages) {
            hid << deviceWithRecord("UUID_DEVINTERFACE_HID", QStringLiteral("HID %1:%2").arg(page).arg(usage), &record);
            record->u.Hid.UsagePage = page;
            record->u.Hid.Usage = usage;
        }
    }
    ~Devices() {
        const VideoCardPtr card = VideoCard::findOrCreate(1);
        card->removeMonitor(monitor);
        for (const DevIfcPtr& out : outputs)
            card->removeDisplay(out);
        setTerminalsCount(12);
    }

    DevIfcList outputs;
    DevIfcPtr monitor, keyboard, mouse, speakers, microphone;
    DevIfcList hubs, hid;
    ORVEL_DEVICE* speakersRecord = nullptr;
    ORVEL_DEVICE* microphoneRecord = nullptr;
};

// A window of labelled rows of pictures, shown and photographed.
class Sheet {
public:
    explicit Sheet(const QString& title) {
        window.setWindowTitle(title);
        window.setAutoFillBackground(true);
        grid = new QGridLayout(&window);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(12);
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title), &window);
        grid->addWidget(heading, 0, 0, 1, -1);
    }

    void header(const QStringList& columns) {
        for (int i = 0; i < columns.size(); ++i)
            grid->addWidget(caption(columns[i]), 1, i + 1, Qt::AlignLeft | Qt::AlignBottom);
    }

    // A row: its name, then one cell per picture with an optional caption.
    void row(const QString& name, const std::vector<std::pair<QWidget*, QString>>& cells) {
        const int r = grid->rowCount();
        grid->addWidget(new QLabel(name, &window), r, 0, Qt::AlignLeft | Qt::AlignVCenter);
        for (int i = 0; i < int(cells.size()); ++i) {
            auto* cell = new QWidget(&window);
            auto* box = new QVBoxLayout(cell);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(2);
            cells[i].first->setParent(cell);
            box->addWidget(cells[i].first, 0, Qt::AlignLeft);
            if (!cells[i].second.isEmpty())
                box->addWidget(caption(cells[i].second));
            grid->addWidget(cell, r, i + 1, Qt::AlignLeft | Qt::AlignTop);
        }
    }

    DevImage* picture(const DevIfcPtr& dev, int sizeType = -1) {
        DevImage* p = dev->createImage(&window, false);
        p->addDevice(dev);
        if (sizeType >= 0)
            p->setSizeType(sizeType);
        return p;
    }

    // Shows the window, lets `now` put the pictures into their state, and
    // takes the screenshot right away, before any flash ticks on.
    QImage shoot(const std::function<void()>& now = {}) {
        window.move(0, 0);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        if (now)
            now();
        window.repaint();
        QApplication::sync();
        return window.screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;

private:
    QLabel* caption(const QString& text) {
        auto* label = new QLabel(text, &window);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #555"));
        return label;
    }

    QGridLayout* grid;
};

QString saved(const QImage& shot, const QString& name) {
    QDir().mkpath(QStringLiteral(ORVEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(ORVEL_SCREENSHOT_DIR "/") + name;
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    return path;
}

class ContactSheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { devices = new Devices; }
    static void TearDownTestSuite() {
        delete devices;
        devices = nullptr;
    }
    static Devices* devices;
};
Devices* ContactSheetTest::devices = nullptr;

TEST_F(ContactSheetTest, EveryPictureClassAtEverySizeType) {
    Sheet sheet(QStringLiteral("Device pictures at size types 0 to 4 (zoom 10)"));
    sheet.header({"0: 6 x 6", "1: 18 x 6", "2: 24 x 12", "3: 2 x 2", "4: 24 x 3"});
    const Devices& d = *devices;
    const std::pair<QString, DevIfcPtr> rows[] = {
        {"Display output (DisplayImage)", d.outputs[0]},
        {"Monitor (MonitorImage)", d.monitor},
        {"Keyboard (KeyboardImage)", d.keyboard},
        {"Mouse (MouseImage)", d.mouse},
        {"USB hub (DevNodeImage)", d.hubs[1]},
        {"HID device (HidImage)", d.hid[0]},
        {"Audio output (AudioImage)", d.speakers},
        {"Audio input (MicImage)", d.microphone},
    };
    for (const auto& [name, dev] : rows) {
        std::vector<std::pair<QWidget*, QString>> cells;
        // A monitor has no picture of its own: its output's picture shows it.
        const QString caption = dev == d.monitor ? QStringLiteral("(no picture)") : QString();
        for (int type = 0; type <= 4; ++type)
            cells.push_back({sheet.picture(dev, type), caption});
        sheet.row(name, cells);
    }
    std::vector<std::pair<QWidget*, QString>> expanders;
    for (int type = 0; type <= 4; ++type) {
        auto* hideout = new SharedDevicesHideout(&sheet.window);
        hideout->setSizeType(type);
        expanders.push_back({hideout, QString()});
    }
    sheet.row(QStringLiteral("Shared-devices expander"), expanders);

    const QImage shot = sheet.shoot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 5 * 60);
    saved(shot, QStringLiteral("device-pictures-size-types.png"));
}

TEST_F(ContactSheetTest, EachClassInTheStatesItShows) {
    Sheet sheet(QStringLiteral("Device pictures and their signs"));
    const Devices& d = *devices;
    std::vector<std::function<void()>> states;

    // Pictures of devices in a given state; the same devices serve every
    // picture, so the state is put on the picture, or set just before the
    // shot and set back right after it.
    const auto flashing = [&](DevImage* p) {
        states.push_back([p] { p->slotFlashInserted(); });
        return p;
    };
    const auto highlighted = [&](DevImage* p) {
        states.push_back([p] { p->slotFlashOwnedByNode(); });
        return p;
    };
    const auto sharedDevice = [&](const QUuid& cls, const QString& name) { return device(cls, name, 0b11); };
    const auto activeDevice = [&](const QUuid& cls, const QString& name) {
        const DevIfcPtr dev = device(cls, name, 1);
        dev->setActivity(true);
        return dev;
    };
    std::vector<DevIfcPtr> keep;
    const auto kept = [&](DevIfcPtr dev) {
        keep.push_back(dev);
        return dev;
    };

    for (const auto& [name, cls] : {std::make_pair(QStringLiteral("Keyboard"), UUID_DEVINTERFACE_KEYBOARD),
                                    std::make_pair(QStringLiteral("Mouse"), UUID_DEVINTERFACE_MOUSE)}) {
        sheet.row(name, {{sheet.picture(kept(device(cls, name, 0))), "free"},
                         {sheet.picture(kept(sharedDevice(cls, name))), "shared by all"},
                         {sheet.picture(kept(activeDevice(cls, name))), "in use"},
                         {flashing(sheet.picture(kept(device(cls, name, 1)))), "just plugged in"},
                         {highlighted(sheet.picture(kept(device(cls, name, 1)))), "highlighted"}});
    }
    sheet.row(QStringLiteral("Display output"),
              {{sheet.picture(d.outputs[0]), "with a monitor"},
               {sheet.picture(d.outputs[1]), "without"},
               {flashing(sheet.picture(d.outputs[0])), "just plugged in"},
               {highlighted(sheet.picture(d.outputs[0])), "highlighted"}});
    sheet.row(QStringLiteral("USB hub: depth"),
              {{sheet.picture(d.hubs[0]), "root hub"},
               {sheet.picture(d.hubs[1]), "on the root hub"},
               {sheet.picture(d.hubs[2]), "2 hubs up"},
               {sheet.picture(d.hubs[3]), "3 hubs up"},
               {sheet.picture(d.hubs[6]), "6 hubs up"},
               {sheet.picture(d.hubs[7]), "7: deepest sign"}});
    std::vector<std::pair<QWidget*, QString>> kinds;
    const std::pair<USB_HUB_TYPE, int> hubKinds[] = {{0x200, 0}, {0x300, 0}, {0x200, 3}, {0x300, 3}};
    const char* const kindNames[] = {"USB 2", "USB 3", "video, gen. 2", "video, gen. 3"};
    for (int i = 0; i < 4; ++i) {
        const DevIfcPtr hub = kept(device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Kind %1").arg(i), 1));
        qobject_cast<DevNodeIfc*>(hub.data())->setHubType(hubKinds[i].first);
        qobject_cast<DevNodeIfc*>(hub.data())->setVideoHubKind(hubKinds[i].second);
        kinds.push_back({sheet.picture(hub), kindNames[i]});
    }
    kinds.push_back({sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_USB_HUB, "Shared hub"))), "shared by all"});
    sheet.row(QStringLiteral("USB hub: kind"), kinds);
    const char* const usageNames[] = {"joystick", "gamepad", "pen tablet", "touchpad", "scanner", "unknown usage"};
    std::vector<std::pair<QWidget*, QString>> hidCells;
    for (int i = 0; i < d.hid.size(); ++i)
        hidCells.push_back({sheet.picture(d.hid[i]), usageNames[i]});
    sheet.row(QStringLiteral("HID device by usage"), hidCells);

    // Audio: each picture polls the same record, so each gets a record of its own.
    std::vector<std::pair<QWidget*, QString>> audio;
    for (const auto& [status, caption] : {std::make_pair(1u, "working"), std::make_pair(2u, "needs attention"),
                                          std::make_pair(4u, "unplugged")}) {
        ORVEL_DEVICE* record = nullptr;
        const DevIfcPtr dev = kept(deviceWithRecord("UUID_DEVINTERFACE_AUDIO_RENDER", "Speakers", &record));
        dev->setStationMask(1, false);
        auto* p = qobject_cast<AudioImage*>(sheet.picture(dev));
        record->u.Audio.State = status;
        p->slotCheckStatus();
        audio.push_back({p, caption});
    }
    audio.push_back({sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_AUDIO_RENDER, "Shared"))), "shared by all"});
    sheet.row(QStringLiteral("Audio output"), audio);
    std::vector<std::pair<QWidget*, QString>> levels;
    for (unsigned level : {30u, 70u, 100u}) {
        ORVEL_DEVICE* record = nullptr;
        const DevIfcPtr dev = kept(deviceWithRecord("UUID_DEVINTERFACE_AUDIO_CAPTURE", "Microphone", &record));
        dev->setStationMask(1, false);
        auto* p = qobject_cast<MicImage*>(sheet.picture(dev));
        record->u.Audio.Level = level;
        states.push_back([p] { p->slotCheckVolume(); });
        levels.push_back({p, QStringLiteral("level %1 %").arg(level)});
    }
    levels.push_back({sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_AUDIO_CAPTURE, "Shared"))), "shared by all"});
    sheet.row(QStringLiteral("Audio input"), levels);

    auto* collapsed = new SharedDevicesHideout(&sheet.window);
    auto* expanded = new SharedDevicesHideout(&sheet.window);
    expanded->setExpanded(true);
    sheet.row(QStringLiteral("Shared-devices expander"), {{collapsed, "collapsed"}, {expanded, "expanded"}});

    // A hub is dragged as a picture of its tree: the hub, the hub again and
    // the devices plugged into it.
    const DevIfcPtr dragged = kept(device(UUID_DEVINTERFACE_USB_HUB, "Dragged hub", 1));
    plug(dragged, kept(device(UUID_DEVINTERFACE_KEYBOARD, "Keyboard", 1)));
    plug(dragged, kept(device(UUID_DEVINTERFACE_MOUSE, "Mouse", 1)));
    plug(dragged, kept(device(UUID_DEVINTERFACE_USB_HUB, "Hub below", 1)));
    auto* dragImage = new QLabel(&sheet.window);
    DevImage* source = sheet.picture(dragged);
    source->hide();
    dragImage->setPixmap(source->getDragImage());
    sheet.row(QStringLiteral("USB hub, dragged"), {{dragImage, "drag image"}});

    std::vector<std::pair<QWidget*, QString>> icons;
    for (const char* name : {"OK", "PARTIALLY_USABLE", "NOTUSABLE", "OFF"}) {
        auto* icon = new QLabel(&sheet.window);
        icon->setPixmap(QIcon(QStringLiteral("://images/TERMINAL_STATE_%1").arg(QLatin1String(name))).pixmap(32));
        icons.push_back({icon, QString::fromLatin1(name).toLower().replace('_', ' ')});
    }
    sheet.row(QStringLiteral("Workplace state"), icons);

    const QImage shot = sheet.shoot([&] {
        for (const auto& state : states)
            state();
    });
    ASSERT_FALSE(shot.isNull());
    saved(shot, QStringLiteral("device-pictures-states.png"));
}

}  // namespace
