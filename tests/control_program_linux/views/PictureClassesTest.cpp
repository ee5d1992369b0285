// The picture of each device class: which picture, size and drag it has,
// hubs by type, kind and depth, HID devices by usage, and the audio polls.

#include "PictureFixture.h"

#include "support/QtTestSupport.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "views/AudioImage.h"
#include "views/DevNodeImage.h"
#include "views/DisplayImage.h"
#include "views/HidImage.h"
#include "views/MicImage.h"
#include "views/SharedDevicesHideout.h"
#include "views/UsbTreeView.h"

#include <QLabel>
#include <QTest>

using namespace DevClassIds;

namespace {

using PictureClassesTest = PictureFixture;

TEST_F(PictureClassesTest, EachClassHasItsPictureSizeAndDrag) {
    struct Case {
        QUuid classGuid;
        const char* pictureClass;
        const char* picture;
        int sizeType;
        bool draggable;
    };
    const Case cases[] = {
        {UUID_DEVINTERFACE_AUDIO_RENDER, "AudioImage", ":images/speaker/speaker.png", 0, true},
        {UUID_DEVINTERFACE_USB_HUB, "DevNodeImage", ":/images/usb/usb_hub.png", 0, true},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "DisplayImage", ":images/monitor/monitor_4cell_notused.png", 2, true},
        {UUID_DEVINTERFACE_HID, "HidImage", ":images/usb_any/usb_any.png", 0, true},
        {UUID_DEVINTERFACE_KEYBOARD, "KeyboardImage", ":images/keyboard/keyboard.png", 1, true},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, "MicImage", ":images/mic/mic.png", 0, true},
        {UUID_DEVINTERFACE_MONITOR, "MonitorImage", nullptr, 3, false},
        {UUID_DEVINTERFACE_MOUSE, "MouseImage", ":images/mouse/mouse.png", 0, true},
    };
    for (const Case& c : cases) {
        // Each case builds a new device of that class, so a picture never carries state from an
        // earlier row.
        const DevIfcPtr dev = device(c.classGuid, QStringLiteral("Dev"));
        const auto picture = pictureOf(dev);
        // The class name comes from Qt's meta-object, so this checks which DevImage subclass the
        // class GUID picks, not only that some picture was made.
        EXPECT_STREQ(picture->metaObject()->className(), c.pictureClass);
        EXPECT_EQ(picture->classGuid(), c.classGuid) << c.pictureClass;
        EXPECT_EQ(picture->sizeType(), c.sizeType) << c.pictureClass;
        EXPECT_EQ(picture->isDragable(), c.draggable) << c.pictureClass;
        // The cursor must agree with the drag flag: an open hand for draggable pictures, the plain
        // arrow otherwise.
        EXPECT_EQ(picture->cursor().shape(), c.draggable ? Qt::OpenHandCursor : Qt::ArrowCursor) << c.pictureClass;
        if (!c.picture) {
            EXPECT_TRUE(picture->getCleanPicture().isNull());
            EXPECT_TRUE(picture->pixmap(Qt::ReturnByValue).isNull());
            continue;
        }
        const QImage clean = image(QString::fromLatin1(c.picture));
        // Asserting that the resource loads first keeps the comparison below from passing on two
        // null images.
        ASSERT_FALSE(clean.isNull()) << c.picture;
        EXPECT_EQ(imageOf(picture->getCleanPicture()), image(QString::fromLatin1(c.picture))) << c.pictureClass;
        // A picture's signs are drawn over it at its own size.
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).size(), clean.size()) << c.pictureClass;
        // Both ratios are compared exactly as doubles, so the widget's width and height must keep
        // the picture's proportions with no rounding.
        EXPECT_EQ(double(clean.width()) / clean.height(), double(picture->width()) / picture->height()) << c.pictureClass;
    }
}

TEST_F(PictureClassesTest, AnOutputShowsWhetherAMonitorIsOnIt) {
    // This card id is not used by the other tests here, and its displays and monitor are removed
    // at the end, so later lookups of the same id start empty.
    const VideoCardPtr card = VideoCard::findOrCreate(301);
    const DevIfcPtr used = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Used"));
    const DevIfcPtr unused = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Unused"));
    // Surface indices 1 and 2 give the two outputs different places on the card, which lets one
    // monitor below sit on only one of them.
    for (const auto& [dev, surface] : {std::make_pair(used, 1), std::make_pair(unused, 2)}) {
        auto* display = qobject_cast<DisplayIfc*>(dev.data());
        display->setSurfaceIndex(std::uint16_t(surface));
        display->setVideoCard(card);
        card->addDisplay(dev);
    }
    const DevIfcPtr monitor = device(UUID_DEVINTERFACE_MONITOR, QStringLiteral("M"));
    // Display index 1 matches the surface index given to "Used", so only that output counts as
    // having a monitor; "Unused" keeps surface 2 with nothing on it.
    qobject_cast<MonitorIfc*>(monitor.data())->setDisplayIndex(1);
    qobject_cast<MonitorIfc*>(monitor.data())->setVideoCard(card);
    card->addMonitor(monitor);

    const auto usedPicture = pictureOf(used);
    const auto unusedPicture = pictureOf(unused);
    EXPECT_TRUE(usedPicture->hasDisplayWithMonitor());
    EXPECT_FALSE(unusedPicture->hasDisplayWithMonitor());
    EXPECT_EQ(imageOf(usedPicture->getCleanPicture()), image(":images/monitor/monitor_4cell.png"));
    EXPECT_EQ(imageOf(unusedPicture->getCleanPicture()), image(":images/monitor/monitor_4cell_notused.png"));
    EXPECT_EQ(qobject_cast<DisplayImage*>(usedPicture.get())->card(), card);
    // The expected card depends on the monitor: the used output's picture returns the card, and
    // the unused output's returns none.
    EXPECT_FALSE(qobject_cast<DisplayImage*>(unusedPicture.get())->card());
    // Without other pictures of its card, the drag shows the picture alone.
    DevIfcList list = usedPicture->devices;
    // addCompanionDevices appends to the list it is given, so the list starts from the picture's
    // own devices and any companions would follow them.
    usedPicture->addCompanionDevices(list);
    EXPECT_EQ(list, DevIfcList({used}));
    // With no companion, the drag image has the size of one picture, 240 by 120.
    EXPECT_EQ(usedPicture->getDragImage().size(), QSize(240, 120));
    // The monitor is taken off before the displays it sits on, leaving card 301 empty.
    card->removeMonitor(monitor);
    card->removeDisplay(used);
    card->removeDisplay(unused);
}

// A graphics card's own sound goes with the card's outputs, as the devices
// on a hub go with the hub; dragged on its own it takes nothing along.
TEST_F(PictureClassesTest, AnOutputIsDraggedWithItsCardsSound) {
    const int cardId = 302;
    const VideoCardPtr card = VideoCard::findOrCreate(cardId);
    const DevIfcPtr out = testdevices::output(card, 1, true);
    const DevIfcPtr dark = testdevices::output(card, 2, false);
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_AUDIO_RENDER", QStringLiteral("HDMI"), pathFor("hdmi"));
    // AdapterIndex set to the card's id is what ties this sound device to card 302; the onboard
    // record gets no such value and so never joins the outputs.
    record->u.Audio.AdapterIndex = cardId;
    record->u.Audio.GraphicsCardName = "Card 302";
    const DevIfcPtr hdmi = build(record);
    const DevIfcPtr onboard = build(addRecord("UUID_DEVINTERFACE_AUDIO_RENDER", "Onboard", pathFor("onboard")));

    // Both outputs, with true and with false as the last argument of output(), must carry the
    // card's sound along.
    for (const DevIfcPtr& output : {out, dark}) {
        const auto picture = pictureOf(output);
        DevIfcList list = picture->devices;
        picture->addCompanionDevices(list);
        // The onboard sound device also exists but must not appear, so the card link is what
        // chooses the companion.
        EXPECT_EQ(list, DevIfcList({output, hdmi})) << output->name().toStdString();
    }
    const auto sound = pictureOf(hdmi);
    DevIfcList alone = sound->devices;
    sound->addCompanionDevices(alone);
    // Starting from the sound picture, the list stays as it was: the link works from an output to
    // the sound, not back.
    EXPECT_EQ(alone, DevIfcList({hdmi}));

    DevEnumerator::instance()->removeDevice(hdmi);
    DevEnumerator::instance()->removeDevice(onboard);
    // The monitors are gathered from the card rather than kept here, because output() adds them
    // itself.
    for (const DevIfcPtr& dev : card->monitors())
        card->removeMonitor(dev);
    card->removeDisplay(out);
    card->removeDisplay(dark);
}

TEST_F(PictureClassesTest, HubPictureFollowsItsTypeAndVideoKind) {
    struct Case {
        USB_HUB_TYPE type;
        int videoKind;
        const char* picture;
    };
    const Case cases[] = {
        {0x200, 0, ":/images/usb/usb_hub.png"},
        {0x110, 0, ":/images/usb/usb_hub.png"},
        {0x300, 0, ":/images/usb/usb3_hab.png"},
        {0x320, 2, ":/images/usb/usb3_hab.png"},
        {0x400, 1, ":/images/usb/usb3_hab.png"},
        {0x300, 3, ":/images/usb_hub_with_video_gen3.png"},
        {0x200, 3, ":/images/usb_hub_with_video_gen2.png"},
        {0x400, 3, ":/images/usb_hub_with_video_gen2.png"},
    };
    const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"));
    auto* node = qobject_cast<DevNodeIfc*>(hub.data());
    const auto picture = pictureOf(hub);
    auto* hubPicture = qobject_cast<DevNodeImage*>(picture.get());
    // One hub and one picture are reused for every row, so each row also checks that changing the
    // type or kind replaces the earlier picture.
    for (const Case& c : cases) {
        node->setHubType(c.type);
        node->setVideoHubKind(c.videoKind);
        // Among these rows only video kind 3 leads to the video pictures, and then only type 0x300
        // gets the gen3 one while 0x200 and 0x400 get gen2. Kinds 1 and 2 with types 0x320 and
        // 0x400 keep the plain usb3 picture.
        EXPECT_EQ(hubPicture->picturePath(), QString::fromLatin1(c.picture)) << std::hex << c.type << c.videoKind;
        const QImage expected = image(QString::fromLatin1(c.picture));
        ASSERT_FALSE(expected.isNull());
        // The shown picture follows at once.
        EXPECT_EQ(imageOf(picture->pixmap(Qt::ReturnByValue)), expected);
    }
}

TEST_F(PictureClassesTest, HubsShowHowDeepTheyHang) {
    // A chain of eight hubs below a root hub.
    QList<DevIfcPtr> chain{device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("root"))};
    // Each new hub is plugged into the one before it, so chain[i] hangs i levels below the root.
    for (int i = 1; i <= 8; ++i) {
        chain << device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("hub%1").arg(i));
        plug(chain[i - 1], chain[i]);
    }
    const QStringList signs = {":images/sign/1lev.png", ":images/sign/2lev.png", ":images/sign/3lev.png",
                               ":images/sign/4lev.png", ":images/sign/5lev.png", ":images/sign/6lev.png"};
    for (int i = 0; i < chain.size(); ++i) {
        const auto picture = pictureOf(chain[i]);
        // A new capture for each hub means the log check below sees only the messages of this
        // getOverlays call.
        QtMessageCapture capture;
        const QList<QImage> overlays = images(picture->getOverlays());
        // The root hub is expected to get no depth sign at all.
        if (i == 0) {
            EXPECT_TRUE(overlays.isEmpty());
            continue;
        }
        ASSERT_EQ(overlays.size(), 1) << i;
        // The sign index is capped at the last of the six: hub 3 gets 2lev.png, while hubs 6, 7
        // and 8 all get 6lev.png.
        EXPECT_EQ(overlays.last(), image(signs.at(qMin(i - 1, 5)))) << i;
        // The level is one less than the depth: hub 1, plugged into the root, has level 0.
        EXPECT_EQ(DevNodeImage::connectionLevel(chain[i]), i - 1);
        // The level is logged only from 6 upward, that is for hubs 7 and 8 with levels 6 and 7; it
        // must not appear for shallower hubs.
        EXPECT_EQ(capture.contains(QStringLiteral("DevNodeImage::getOverlays connection level = %1").arg(i - 1)),
                  i - 1 >= 6)
            << i;
    }
}

TEST_F(PictureClassesTest, AHubIsDraggedWithTheOtherHubsOfItsDevice) {
    // A USB 3 hub shows up as a USB 2 and a USB 3 hub with one container id.
    const QUuid box = QUuid::createUuid();
    QList<ORVEL_DEVICE*> records;
    DevIfcList hubs;
    // Two records have type 0x200 and one has 0x300, and all three share one container id.
    for (const auto& [name, type] : {std::make_pair("hs", 0x200), std::make_pair("ss", 0x300), std::make_pair("hs2", 0x200)}) {
        ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_USB_HUB", QString::fromLatin1(name), pathFor(name));
        const DevIfcPtr hub = build(record);
        auto* node = qobject_cast<DevNodeIfc*>(hub.data());
        node->setHubType(USB_HUB_TYPE(type));
        node->setContainerId(box);
        hubs << hub;
    }
    const auto picture = pictureOf(hubs[0]);
    DevIfcList list = picture->devices;
    picture->addCompanionDevices(list);
    // Its own type only, and each hub once.
    EXPECT_EQ(list, DevIfcList({hubs[0], hubs[2]}));
}

TEST_F(PictureClassesTest, HidDevicesAreDrawnByUsage) {
    struct Case {
        quint16 page;
        quint16 usage;
        const char* picture;
    };
    // Rows that match no known usage, such as page 0x0D with usage 0x03 or page 0x01 with usage
    // 0x02, expect the generic usb_any picture.
    const Case cases[] = {
        {0x01, 0x01, ":images/joystick/joystick.png"}, {0x01, 0x04, ":images/joystick/joystick.png"},
        {0x01, 0x05, ":images/gamepad/gamepad.png"},   {0x0C, 0x01, ":images/usb_any/usb_any.png"},
        {0x0D, 0x01, ":images/wacom/wacom.png"},       {0x0D, 0x02, ":images/wacom/wacom.png"},
        {0x0D, 0x04, ":images/touchscreen/touchscreen.png"}, {0x0D, 0x05, ":images/touchpad/touchpad.png"},
        {0x8C, 0x02, ":images/scanner/scanner.png"},   {0x0D, 0x03, ":images/usb_any/usb_any.png"},
        {0x01, 0x02, ":images/usb_any/usb_any.png"},
    };
    for (const Case& c : cases) {
        ORVEL_DEVICE* record = nullptr;
        const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_HID", QStringLiteral("Pad"), &record);
        // The usage is written to the record before pictureOf, so the picture has it when it is
        // first built.
        record->u.Hid.UsagePage = c.page;
        record->u.Hid.Usage = c.usage;
        const auto picture = pictureOf(dev);
        EXPECT_EQ(imageOf(picture->getCleanPicture()), image(QString::fromLatin1(c.picture))) << c.page << " " << c.usage;
    }

    // An unknown usage is reported once per text.
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_HID", QStringLiteral("Odd pad"), &record);
    record->u.Hid.UsagePage = 0x0D;
    record->u.Hid.Usage = 0x3a;
    QtMessageCapture capture;
    const auto picture = pictureOf(dev);
    // The extended usage joins the page above the usage: page 0x0D and usage 0x3a appear as d003a.
    const QString report = QStringLiteral(
        "RESOURCE HidImage::getCleanPicture not found. Will use placeholder. UsagePage=d usageID=3a "
        "extendedUsage=d003a deviceName=Odd pad");
    // Creating the picture may report more than once, so the count is kept as a baseline instead
    // of being required to equal one.
    const int reported = capture.messages().filter(report).size();
    EXPECT_GE(reported, 1) << capture.messages().join('\n').toStdString();
    picture->getCleanPicture();
    picture->updatePicture();
    // Asking for the clean picture again and updating it must add no new copy of the same report.
    EXPECT_EQ(capture.messages().filter(report).size(), reported);

    // Without a record: the placeholder.
    dev->setRemoved();
    EXPECT_EQ(imageOf(picture->getCleanPicture()), image(HidImage::placeholderPath()));
}

TEST_F(PictureClassesTest, AudioOutputShowsAttentionOrUnplugged) {
    struct Case {
        QList<std::uint32_t> statuses;
        bool attention;
        bool unplugged;
        const char* sign;
    };
    // The outcome depends on earlier statuses as well as the last: {1, 2, 1} ends needing
    // attention although its last status alone, in {1}, shows nothing. {4, 0} clears the unplugged
    // state, and in {2, 5} the 5 leaves only unplugged.
    const Case cases[] = {
        {{1}, false, false, nullptr},
        {{1, 2, 1}, true, false, ":/images/sign/attention.png"},
        {{3}, true, false, ":/images/sign/attention.png"},
        {{4}, false, true, ":/images/sign/unplugged.png"},
        {{6}, true, true, ":/images/sign/attention.png"},
        {{2, 5}, false, true, ":/images/sign/unplugged.png"},
        {{4, 0}, false, false, nullptr},
    };
    for (const Case& c : cases) {
        ORVEL_DEVICE* record = nullptr;
        const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_RENDER", QStringLiteral("Speakers"), &record);
        const auto picture = pictureOf(dev);
        auto* audio = qobject_cast<AudioImage*>(picture.get());
        // Polling is expected to be running as soon as the picture exists, before any status
        // check.
        EXPECT_TRUE(audio->isPolling());
        for (std::uint32_t status : c.statuses) {
            record->u.Audio.State = status;
            audio->slotCheckStatus();
            // Each check writes the status it read back into AcknowledgedStatus, so the record
            // shows the value that was just handled.
            EXPECT_EQ(record->u.Audio.AcknowledgedStatus, status);
        }
        EXPECT_EQ(audio->needsAttention(), c.attention) << c.statuses.last();
        EXPECT_EQ(audio->isUnplugged(), c.unplugged) << c.statuses.last();
        // When both flags are set, as with status 6, only the attention sign is drawn, never the
        // two together.
        const QList<QImage> signs = images(picture->getOverlays());
        if (c.sign)
            EXPECT_EQ(signs, QList<QImage>({image(QString::fromLatin1(c.sign))})) << c.statuses.last();
        else
            EXPECT_TRUE(signs.isEmpty()) << c.statuses.last();
    }
}

// The tool tip tells the card's State as the engine's last poll read it: a
// change shows at the picture's next status poll, both ways.
TEST_F(PictureClassesTest, AnAudioOutputsToolTipFollowsItsState) {
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_RENDER", QStringLiteral("Speakers"), &record);
    // Workplace 1 is set on the device before the picture is built, and the tool tip shows it.
    dev->setStationMask(1, false);
    const auto picture = pictureOf(dev);
    auto* audio = qobject_cast<AudioImage*>(picture.get());
    const QString idle = QStringLiteral("Sound card: Speakers (Workplace: 1)");
    const QString playing = QStringLiteral("Sound card: Speakers\n(Active) (Workplace: 1)");
    EXPECT_EQ(picture->toolTipText(), idle);
    // Going 1, 0, 1 proves the tip changes in both directions; only state 1 adds "(Active)" on a
    // second line.
    for (const auto& [state, tip] : {std::make_pair(1u, playing), std::make_pair(0u, idle), std::make_pair(1u, playing)}) {
        record->u.Audio.State = state;
        audio->slotCheckStatus();
        EXPECT_EQ(picture->toolTipText(), tip) << state;
        // The widget's own tool tip is only required to contain the device name, not to equal
        // toolTipText.
        EXPECT_TRUE(picture->toolTip().contains(QStringLiteral("Speakers"))) << state;
    }
}

TEST_F(PictureClassesTest, MicrophoneShowsItsPeakLevelForAWhile) {
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr dev = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_CAPTURE", QStringLiteral("Mic"), &record);
    const auto picture = pictureOf(dev);
    auto* mic = qobject_cast<MicImage*>(picture.get());
    const QImage bar = image(QStringLiteral(":/images/sign/audio_level.png"));

    // Hidden pictures do not poll the level.
    record->u.Audio.Level = 50;
    fakeEngineSetTickCount(1000);
    mic->slotCheckVolume();
    EXPECT_FALSE(mic->showsLevel());
    mic->show();

    // An engine whose tick count stays 0 never shows the level.
    fakeEngineSetTickCount(0);
    mic->slotCheckVolume();
    // The peak is the level divided by 100: Level 50 gives 0.5. It is stored even though a tick
    // count of 0 keeps it hidden.
    EXPECT_FLOAT_EQ(mic->peakLevel(), 0.5f);
    EXPECT_FALSE(mic->showsLevel());

    fakeEngineSetTickCount(1000);
    // Level 75 gives a peak of 0.75, so only the lower three quarters of the bar should be drawn.
    record->u.Audio.Level = 75;
    mic->slotCheckVolume();
    ASSERT_TRUE(mic->showsLevel());
    const QImage shown = images(picture->getOverlays()).last();
    // The lower three quarters of the bar.
    const int cut = int(bar.height() * 0.25);
    EXPECT_EQ(shown.copy(0, cut, bar.width(), bar.height() - cut), bar.copy(0, cut, bar.width(), bar.height() - cut));
    const QImage above = shown.copy(0, 0, bar.width(), cut);
    bool clear = true;
    for (int y = 0; y < above.height(); ++y) {
        for (int x = 0; x < above.width(); ++x)
            clear = clear && qAlpha(above.pixel(x, y)) == 0;
    }
    EXPECT_TRUE(clear);

    // A lower level keeps the peak until 57 ticks have passed.
    record->u.Audio.Level = 10;
    // The peak of 75 was taken at tick 1000; at 1057 the lower level 10 still has not replaced it,
    // and at 1058 it is dropped and the peak reads 0.
    fakeEngineSetTickCount(1057);
    mic->slotCheckVolume();
    EXPECT_TRUE(mic->showsLevel());
    fakeEngineSetTickCount(1058);
    mic->slotCheckVolume();
    EXPECT_FALSE(mic->showsLevel());
    EXPECT_FLOAT_EQ(mic->peakLevel(), 0);
}

// Folded, the shared devices show their activity on the fold bar, while any
// device it holds is in use: a hub is while a device below it is.
TEST_F(PictureClassesTest, TheFoldBarShowsActivityWhileADeviceItHoldsIsInUse) {
    // The keyboard and gamepad hang below the hub, and only the hub is handed to the bar, so their
    // activity reaches the bar through the hub.
    const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"), 0xFFF);
    const DevIfcPtr keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"), 1);
    const DevIfcPtr gamepad = device(UUID_DEVINTERFACE_HID, QStringLiteral("Gamepad"), 1);
    plug(hub, keyboard);
    plug(hub, gamepad);
    // With no parent the bar is its own top-level window, and show() makes isVisible on its child
    // label meaningful.
    SharedDevicesHideout bar(nullptr);
    bar.addDevice(hub);
    bar.show();
    // The activity sign is found by its object name, so renaming that label would break this
    // lookup.
    const auto* sign = bar.findChild<QLabel*>(QStringLiteral("sharedDevicesActivity"));
    ASSERT_NE(sign, nullptr);
    const auto signShown = [&] { return sign->isVisible(); };
    EXPECT_FALSE(signShown());
    EXPECT_EQ(imageOf(sign->pixmap(Qt::ReturnByValue)), image(":images/sign/detect_bar.png"));

    keyboard->setActivity(true);
    EXPECT_TRUE(signShown());
    // While shown, the sign covers the whole bar.
    EXPECT_EQ(sign->geometry(), bar.rect());
    // Overlapping use: one going quiet leaves the other.
    gamepad->setActivity(true);
    keyboard->setActivity(false);
    EXPECT_TRUE(signShown());
    gamepad->setActivity(false);
    EXPECT_FALSE(signShown());

    // A device the bar gives up takes its activity along.
    keyboard->setActivity(true);
    ASSERT_TRUE(signShown());
    // Removing the hub must hide a sign that is already showing, not only ignore later activity.
    bar.removeDevice(hub);
    EXPECT_FALSE(signShown());
    keyboard->setActivity(false);
    // Toggling after the removal checks that the bar no longer listens to the keyboard at all.
    keyboard->setActivity(true);
    EXPECT_FALSE(signShown());
}

// The polls hold no reference of their own: once the device object is gone
// they stop, and never read what was freed.
TEST_F(PictureClassesTest, PollsEndWhenTheirDeviceGoes) {
    // The same steps run for a speaker and a microphone; for each, exactly one of the two casts
    // below yields a non-null pointer.
    for (const char* cls : {"UUID_DEVINTERFACE_AUDIO_RENDER", "UUID_DEVINTERFACE_AUDIO_CAPTURE"}) {
        ORVEL_DEVICE* record = nullptr;
        DevIfcPtr dev = deviceWithRecord(cls, QStringLiteral("Audio"), &record);
        const auto picture = pictureOf(dev);
        picture->show();
        auto* audio = qobject_cast<AudioImage*>(picture.get());
        auto* mic = qobject_cast<MicImage*>(picture.get());
        // Both lambdas pick the speaker or microphone branch by which cast succeeded, so the steps
        // below stay the same for both kinds.
        const auto polling = [&] { return audio ? audio->isPolling() : mic->isPolling(); };
        const auto check = [&] { audio ? audio->slotCheckStatus() : mic->slotCheckVolume(); };
        EXPECT_TRUE(polling()) << cls;
        check();
        EXPECT_TRUE(polling()) << cls;
        // A removed device has no record: the poll goes on, reading nothing.
        dev->setRemoved();
        check();
        EXPECT_TRUE(polling()) << cls;

        // The picture gives the device up first, so after reset() no owner remains and the device
        // object is destroyed.
        picture->removeDevice(dev);
        dev.reset();
        // This check runs after the device object is destroyed, so it must notice that and end
        // polling itself.
        check();
        EXPECT_FALSE(polling()) << cls;
        // Hiding the picture before the next iteration keeps it from affecting the next kind's
        // picture.
        picture->hide();
    }
}

}  // namespace
