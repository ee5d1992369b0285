// Contact sheets of the device pictures, as screenshots of real windows on
// the X server: every picture class at size types 0 to 4, and each class at
// its own size in the states it can show. They are saved for people to look
// at (ORVEL_SCREENSHOT_DIR); the test reads in each what the screen shows:
// every picture at the size of its size type, showing the pictures that its
// class names, and each sign in its colours where the sign's pictures are
// opaque.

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
#include <QStyle>
#include <QTest>

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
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
        const std::pair<quint16, quint16> usages[] = {{1, 4},    {1, 5},    {0x0D, 2},   {0x0D, 4},
                                                      {0x0D, 5}, {0x8C, 2}, {0x0D, 0x3a}};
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
    // takes the screenshot right away, before any flash ticks on. From `now`
    // to the shot no event may be handled: a busy machine can take longer
    // than a flash tick to paint the window, and a tick handled then (as
    // QApplication::sync would) turns the flashing signs off before the
    // shot. The window is painted at once, and the X server takes that paint
    // before the request for the shot, which comes after it on the same
    // connection.
    QImage shoot(const std::function<void()>& now = {}) {
        window.move(0, 0);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        if (now)
            now();
        window.repaint();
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

// Where the widget lies in the window, in the window's pixels.
QRect areaOf(const QWidget* widget, const QWidget& window) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// The mean difference of the colour channels of two images of one size.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 255;
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return double(sum) / (3.0 * x.width() * x.height());
}

// What a picture should look like on the window: the pictures named, one
// over the other, stretched to the picture's size as the label stretches its
// pixmap, on the window's background.
QImage expectedLook(const QSize& size, const QStringList& pictures, const QWidget& window) {
    QImage look(size, QImage::Format_RGB32);
    look.fill(window.palette().color(QPalette::Window));
    if (pictures.isEmpty())
        return look;
    QImage composed(QImage(pictures.first()).size(), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    QPainter layers(&composed);
    for (const QString& path : pictures) {
        const QImage layer(path);
        EXPECT_FALSE(layer.isNull()) << path.toStdString();
        layers.drawImage(0, 0, layer);
    }
    layers.end();
    QPainter(&look).drawImage(0, 0, composed.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return look;
}

// The share of the points where the sign, stretched to the picture's size,
// is opaque and the screen shows the sign's colour there.
double signShown(const QImage& shot, const QWidget& window, const DevImage* picture, const QString& signPath) {
    const QImage sign = QImage(signPath)
                            .convertToFormat(QImage::Format_ARGB32)
                            .scaled(picture->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint origin = areaOf(picture, window).topLeft();
    int opaque = 0;
    int matching = 0;
    for (int y = 0; y < sign.height(); ++y) {
        for (int x = 0; x < sign.width(); ++x) {
            const QRgb mark = sign.pixel(x, y);
            if (qAlpha(mark) < 255)
                continue;
            ++opaque;
            const QRgb seen = shot.pixel(origin + QPoint(x, y));
            matching += std::abs(qRed(seen) - qRed(mark)) <= 24 && std::abs(qGreen(seen) - qGreen(mark)) <= 24 &&
                        std::abs(qBlue(seen) - qBlue(mark)) <= 24;
        }
    }
    EXPECT_GT(opaque, 0) << signPath.toStdString();
    return opaque ? double(matching) / opaque : 0;
}

// The sign picture of the kind for the picture's size type.
QString signFor(const char* kind, const DevImage* picture) {
    const char* const cells[] = {"1cell", "3cell", "4cell"};
    const int type = picture->sizeType();
    EXPECT_TRUE(type >= 0 && type <= 2) << type;
    return QStringLiteral(":images/sign/%1_%2.png").arg(QLatin1String(kind), QLatin1String(cells[std::clamp(type, 0, 2)]));
}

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
    // Each class with the pictures its table names for the device shown:
    // the base picture, and over it the signs the device earns (the hub
    // hangs on a root hub). A monitor has none. Only the output has a short
    // name, whose label over the picture is let through.
    struct Row {
        QString name;
        DevIfcPtr dev;
        QStringList pictures;
        double allowance = 0.2;
    };
    const Row rows[] = {
        {"Display output (DisplayImage)", d.outputs[0], {":images/monitor/monitor_4cell.png"}, 2.0},
        {"Monitor (MonitorImage)", d.monitor, {}},
        {"Keyboard (KeyboardImage)", d.keyboard, {":images/keyboard/keyboard.png"}},
        {"Mouse (MouseImage)", d.mouse, {":images/mouse/mouse.png"}},
        {"USB hub (DevNodeImage)", d.hubs[1], {":/images/usb/usb_hub.png", ":images/sign/1lev.png"}},
        {"HID device (HidImage)", d.hid[0], {":images/joystick/joystick.png"}},
        {"Audio output (AudioImage)", d.speakers, {":images/speaker/speaker.png"}},
        {"Audio input (MicImage)", d.microphone, {":images/mic/mic.png"}},
    };
    struct Shown {
        DevImage* picture;
        QSize size;
        const Row& row;
    };
    std::vector<Shown> shown;
    // The size table at zoom 10, one cell a pixel.
    const QSize sizes[] = {QSize(60, 60), QSize(180, 60), QSize(240, 120), QSize(20, 20), QSize(240, 30)};
    for (const Row& row : rows) {
        std::vector<std::pair<QWidget*, QString>> cells;
        // A monitor has no picture of its own: its output's picture shows it.
        const QString caption = row.dev == d.monitor ? QStringLiteral("(no picture)") : QString();
        for (int type = 0; type <= 4; ++type) {
            DevImage* picture = sheet.picture(row.dev, type);
            shown.push_back({picture, sizes[type], row});
            cells.push_back({picture, caption});
        }
        sheet.row(row.name, cells);
    }
    // The expander is made for one size only.
    std::vector<std::pair<QWidget*, QString>> expander(4, {nullptr, QString()});
    for (auto& cell : expander)
        cell.first = new QWidget(&sheet.window);
    expander.push_back({new SharedDevicesHideout(&sheet.window), QString()});
    sheet.row(QStringLiteral("Shared-devices expander"), expander);

    const QImage shot = sheet.shoot();
    ASSERT_FALSE(shot.isNull());
    saved(shot, QStringLiteral("device-pictures-size-types.png"));

    // Each picture has its size type's size and shows there, all of it, the
    // pictures its class's table names; a monitor shows nothing.
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.row.name.toStdString() + " at size type " + std::to_string(s.picture->sizeType()));
        EXPECT_EQ(s.picture->size(), s.size);
        const QRect area = areaOf(s.picture, sheet.window);
        ASSERT_TRUE(shot.rect().contains(area));
        EXPECT_EQ(s.picture->pixmap(Qt::ReturnByValue).isNull(), s.row.pictures.isEmpty());
        EXPECT_LE(meanDifference(shot.copy(area), expectedLook(s.size, s.row.pictures, sheet.window)), s.row.allowance);
    }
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

    // The pictures whose signs the shot is read for: a picture without a
    // sign and, beside it, pictures of the same kind each with one sign.
    struct SignCheck {
        std::string what;
        DevImage* plain;
        DevImage* signed_;
        QString sign;
    };
    std::vector<SignCheck> checks;
    const auto sign = [&](std::string what, DevImage* plain, DevImage* withSign, const char* kind) {
        checks.push_back({std::move(what), plain, withSign, signFor(kind, withSign)});
    };

    for (const auto& [name, cls] : {std::make_pair(QStringLiteral("Keyboard"), UUID_DEVINTERFACE_KEYBOARD),
                                    std::make_pair(QStringLiteral("Mouse"), UUID_DEVINTERFACE_MOUSE)}) {
        DevImage* free = sheet.picture(kept(device(cls, name, 0)));
        DevImage* shared = sheet.picture(kept(sharedDevice(cls, name)));
        DevImage* active = sheet.picture(kept(activeDevice(cls, name)));
        DevImage* plugged = flashing(sheet.picture(kept(device(cls, name, 1))));
        DevImage* owned = highlighted(sheet.picture(kept(device(cls, name, 1))));
        sheet.row(name, {{free, "free"}, {shared, "shared by all"}, {active, "in use"}, {plugged, "just plugged in"},
                         {owned, "highlighted"}});
        const std::string kind = name.toStdString();
        sign(kind + " shared", free, shared, "shared");
        sign(kind + " in use", free, active, "detect");
        sign(kind + " just plugged in", free, plugged, "plugged");
        sign(kind + " highlighted", free, owned, "owned");
    }
    DevImage* output = sheet.picture(d.outputs[0]);
    DevImage* pluggedOutput = flashing(sheet.picture(d.outputs[0]));
    DevImage* ownedOutput = highlighted(sheet.picture(d.outputs[0]));
    sheet.row(QStringLiteral("Display output"), {{output, "with a monitor"},
                                                 {sheet.picture(d.outputs[1]), "without"},
                                                 {pluggedOutput, "just plugged in"},
                                                 {ownedOutput, "highlighted"}});
    sign("output just plugged in", output, pluggedOutput, "plugged");
    sign("output highlighted", output, ownedOutput, "owned");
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
    DevImage* sharedHub = sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_USB_HUB, "Shared hub")));
    kinds.push_back({sharedHub, "shared by all"});
    sheet.row(QStringLiteral("USB hub: kind"), kinds);
    sign("hub shared", qobject_cast<DevImage*>(kinds[0].first), sharedHub, "shared");
    const char* const usageNames[] = {"joystick", "gamepad",  "pen tablet",   "touch screen",
                                      "touchpad", "scanner", "unknown usage"};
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
    DevImage* sharedSpeakers = sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_AUDIO_RENDER, "Shared")));
    audio.push_back({sharedSpeakers, "shared by all"});
    sheet.row(QStringLiteral("Audio output"), audio);
    const auto audioPicture = [&](int i) { return qobject_cast<DevImage*>(audio[i].first); };
    sign("audio output shared", audioPicture(0), sharedSpeakers, "shared");
    checks.push_back({"audio output needs attention", audioPicture(0), audioPicture(1), ":/images/sign/attention.png"});
    checks.push_back({"audio output unplugged", audioPicture(0), audioPicture(2), ":/images/sign/unplugged.png"});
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
    DevImage* sharedMicrophone = sheet.picture(kept(sharedDevice(UUID_DEVINTERFACE_AUDIO_CAPTURE, "Shared")));
    levels.push_back({sharedMicrophone, "shared by all"});
    sheet.row(QStringLiteral("Audio input"), levels);
    sign("audio input shared", qobject_cast<DevImage*>(levels[0].first), sharedMicrophone, "shared");

    auto* collapsed = new SharedDevicesHideout(&sheet.window);
    auto* expanded = new SharedDevicesHideout(&sheet.window);
    expanded->setExpanded(true);
    // Holding a hub whose keyboard is in use.
    auto* inUse = new SharedDevicesHideout(&sheet.window);
    const DevIfcPtr hiddenHub = kept(sharedDevice(UUID_DEVINTERFACE_USB_HUB, "Hidden hub"));
    const DevIfcPtr typedOn = kept(device(UUID_DEVINTERFACE_KEYBOARD, "Typed on", 1));
    plug(hiddenHub, typedOn);
    typedOn->setActivity(true);
    inUse->addDevice(hiddenHub);
    sheet.row(QStringLiteral("Shared-devices expander"),
              {{collapsed, "collapsed"}, {expanded, "expanded"}, {inUse, "collapsed, a device in use"}});
    checks.push_back({"expander with a device in use", collapsed, inUse, ":images/sign/detect_bar.png"});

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

    // Where a sign is opaque the screen shows its colours on the picture
    // that has it, and not on the picture of the same kind without it.
    for (const SignCheck& check : checks) {
        SCOPED_TRACE(check.what);
        ASSERT_TRUE(check.plain && check.signed_);
        ASSERT_EQ(check.plain->size(), check.signed_->size());
        EXPECT_GE(signShown(shot, sheet.window, check.signed_, check.sign), 0.9);
        EXPECT_LE(signShown(shot, sheet.window, check.plain, check.sign), 0.5);
    }
    // The hub's drag image, four rows high, and the state icons show whole.
    EXPECT_GE(dragImage->pixmap(Qt::ReturnByValue).height(), 4 * 60);
    icons.push_back({dragImage, QStringLiteral("drag image")});
    for (const auto& [widget, caption] : icons) {
        const auto* label = qobject_cast<QLabel*>(widget);
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        QImage look(label->size(), QImage::Format_RGB32);
        look.fill(sheet.window.palette().color(QPalette::Window));
        QPainter(&look).drawPixmap(QStyle::alignedRect(Qt::LeftToRight, label->alignment(), pixmap.size(), label->rect()),
                                   pixmap);
        EXPECT_LE(meanDifference(shot.copy(areaOf(label, sheet.window)), look), 3.0) << caption.toStdString();
    }
}

}  // namespace
