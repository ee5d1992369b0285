// The device picture itself: tips, signs, flashing, size, drags, and the
// process-wide settings it keeps.

#include "PictureFixture.h"

#include "model/DisplayIfc.h"
#include "model/Terminal.h"
#include "support/QtTestSupport.h"
#include "views/DevContainer.h"
#include "views/DevDragData.h"
#include "views/KeyboardImage.h"
#include "views/MicImage.h"
#include "views/MouseImage.h"
#include "views/PictureLooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

using namespace DevClassIds;

namespace {

using DevImageTest = PictureFixture;

// Builds the resource path of a sign image from its kind and cell variant, so that "detect" with
// "4cell" loads the detect image drawn for the four-cell size; the variant defaults to "1cell".
QImage sign(const char* kind, const char* cells = "1cell") {
    return PictureFixture::image(QStringLiteral(":images/sign/%1_%2.png").arg(QLatin1String(kind), QLatin1String(cells)));
}

TEST_F(DevImageTest, ToolTipLineTellsWhereTheDeviceIsAssigned) {
    struct Case {
        int workplaces;
        QUuid classGuid;
        std::uint32_t mask;
        const char* suffix;
        bool shared;
        bool onAllWorkplaces;
    };
    // Bit i of the mask stands for workplace i + 1: 0b101 sets bits 0 and 2, giving " (Workplace:
    // 1 3)", and 0b100000000001 sets bits 0 and 11, giving workplaces 1 and 12. A mask covering
    // every workplace reads " (All workplaces)"; an empty mask reads " (Free)".
    const Case cases[] = {
        {3, UUID_DEVINTERFACE_MOUSE, 0, " (Free)", false, false},
        {3, UUID_DEVINTERFACE_MOUSE, 0b010, " (Workplace: 2)", false, false},
        {3, UUID_DEVINTERFACE_MOUSE, 0b101, " (Workplace: 1 3)", true, false},
        {3, UUID_DEVINTERFACE_MOUSE, 0b111, " (All workplaces)", true, true},
        // With one workplace, that workplace is all of them.
        {1, UUID_DEVINTERFACE_KEYBOARD, 0b1, " (All workplaces)", true, true},
        {12, UUID_DEVINTERFACE_KEYBOARD, 0b100000000001, " (Workplace: 1 12)", true, false},
        {3, UUID_DEVINTERFACE_MONITOR, 0b111, "", false, true},
    };
    // The workplace count is set before each device is made, because both the suffix and the
    // all-workplaces flag depend on how many workplaces exist.
    for (const Case& c : cases) {
        setTerminalsCount(c.workplaces);
        const DevIfcPtr dev = device(c.classGuid, QStringLiteral("Dev"), c.mask);
        const auto picture = pictureOf(dev);
        const QString expected = dev->description() + QString::fromLatin1(c.suffix);
        EXPECT_EQ(picture->toolTipText(), expected) << c.mask;
        // The status tip carries the device's own description line with no assignment suffix,
        // while the tool tip adds it.
        EXPECT_EQ(picture->statusTip(), dev->descriptionLine()) << c.mask;
        EXPECT_EQ(picture->isShared(), c.shared) << c.mask;
        EXPECT_EQ(picture->hasDeviceOnAllWorkplaces(), c.onAllWorkplaces) << c.mask;
        // A monitor gets no suffix and no pixmap of its own, so there are no signs to check for
        // it.
        if (c.classGuid == UUID_DEVINTERFACE_MONITOR) {
            EXPECT_TRUE(picture->pixmap(Qt::ReturnByValue).isNull());
            continue;
        }
        const QList<QImage> signs = images(picture->getOverlays());
        // A keyboard picture expects the three-cell signs, which match size type 1; a mouse
        // picture expects the one-cell signs of size type 0.
        const QString cells = c.classGuid == UUID_DEVINTERFACE_KEYBOARD ? "3cell" : "1cell";
        EXPECT_EQ(signs.contains(sign("shared", cells.toLatin1().constData())), c.shared) << c.mask;
    }
}

// Mask 1 assigns the first mouse to workplace 1 and mask 0 leaves the second free, so each tool
// tip line ends differently.
TEST_F(DevImageTest, ASecondDeviceAddsALineAndKeepsTheFirstOnesWhatsThis) {
    setTerminalsCount(2);
    const DevIfcPtr first = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Left"), 1);
    const DevIfcPtr second = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Right"), 0);
    MouseImage picture(nullptr, false);
    picture.addDevice(first);
    const QString whatsThis = picture.whatsThis();
    // The what's-this text is built from the first device added: a bold heading, the device's tip
    // line, a blank line, then that device's own what's-this text.
    EXPECT_TRUE(whatsThis.startsWith(QStringLiteral("<b>This is a Mouse:</b><br>Mouse: Left (Workplace: 1)<br><br>")))
        << whatsThis.toStdString();
    EXPECT_TRUE(whatsThis.endsWith(first->whatsThisText()));
    EXPECT_EQ(picture.property("helpctx").toString(), QStringLiteral("glo_devmouse"));

    // Adding a device that is already present is ignored, so the list keeps one entry.
    picture.addDevice(first);
    EXPECT_EQ(picture.devices.size(), 1);
    picture.addDevice(second);
    // Tool tip lines are joined with a newline, while status tip parts are joined with a semicolon
    // and carry no suffix.
    EXPECT_EQ(picture.toolTipText(), QStringLiteral("Mouse: Left (Workplace: 1)\nMouse: Right (Free)"));
    EXPECT_EQ(picture.statusTip(), QStringLiteral("Mouse: Left;Mouse: Right"));
    // The second device changes neither the heading nor the body of the what's-this text.
    EXPECT_EQ(picture.whatsThis(), whatsThis);

    // Renaming reaches the tip; removing takes the line and the connection.
    second->setName(QStringLiteral("Other"));
    EXPECT_TRUE(picture.toolTipText().endsWith(QStringLiteral("Mouse: Other (Free)")));
    picture.removeDevice(second);
    // This rename comes after removal and must not reach the tip; it does only if the picture's
    // connection to the device's changes is still live.
    second->setName(QStringLiteral("Gone"));
    EXPECT_EQ(picture.toolTipText(), QStringLiteral("Mouse: Left (Workplace: 1)"));
    // Removing a device that is no longer present leaves the list unchanged.
    picture.removeDevice(second);
    EXPECT_EQ(picture.devices, DevIfcList({first}));
}

TEST_F(DevImageTest, NamesFromTheHardwareAreEscapedInRichText) {
    setTerminalsCount(2);
    // The name holds tags, an ampersand and quotes, which would change the rich text if they were
    // inserted without escaping.
    const QString name = QStringLiteral("<b>Evil</b> & <img src=\"/x.png\">");
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_KEYBOARD, name, 1);
    const auto picture = pictureOf(dev);

    // toolTipText() gives the plain lines with the name as it is; toolTip() gives the rich-text
    // form that Qt displays.
    EXPECT_TRUE(picture->toolTipText().contains(name));
    // Shown as rich text, the tool tip reads exactly as the plain lines.
    QTextDocument shown;
    // Parsing the rich tool tip back to plain text must give the plain lines exactly, so every
    // special character in the name was escaped on the way in.
    shown.setHtml(picture->toolTip());
    EXPECT_EQ(shown.toPlainText(), picture->toolTipText());
    EXPECT_TRUE(Qt::mightBeRichText(picture->toolTip()));

    EXPECT_FALSE(picture->whatsThis().contains(QStringLiteral("<b>Evil")));
    EXPECT_FALSE(picture->whatsThis().contains(QStringLiteral("<img")));
    // The escaped form shows that the what's-this text encodes <, > and & as entities.
    EXPECT_TRUE(picture->whatsThis().contains(QStringLiteral("&lt;b&gt;Evil&lt;/b&gt; &amp; &lt;img")));

    // Two lines stay two lines.
    picture->addDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Second"), 0));
    // With a second device, the newline between the two plain lines must survive as a line break
    // in the rich form.
    shown.setHtml(picture->toolTip());
    EXPECT_EQ(shown.toPlainText(), picture->toolTipText());
}

TEST_F(DevImageTest, SignsDependOnTheSizeType) {
    setTerminalsCount(2);
    // Mask 0b11 with two workplaces makes the device shared, and activity is set, so both the
    // detect sign and the shared sign apply.
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("M"), 0b11);
    dev->setActivity(true);
    const auto picture = pictureOf(dev);
    struct Case {
        int sizeType;
        const char* cells;
    };
    // Size types 0, 1 and 2 have their own sign variants; types 3 and 4, and the out-of-range 7,
    // show no signs at all.
    const Case cases[] = {{0, "1cell"}, {1, "3cell"}, {2, "4cell"}, {3, nullptr}, {4, nullptr}, {7, nullptr}};
    for (const Case& c : cases) {
        picture->setSizeType(c.sizeType);
        const QList<QImage> signs = images(picture->getOverlays());
        if (!c.cells) {
            EXPECT_TRUE(signs.isEmpty()) << c.sizeType;
            continue;
        }
        // The order of the overlays is fixed: the activity sign comes before the shared sign.
        EXPECT_EQ(signs, QList<QImage>({sign("detect", c.cells), sign("shared", c.cells)})) << c.sizeType;
    }
}

TEST_F(DevImageTest, SizeIsCellsTimesZoom) {
    // At zoom 10 each size is a count of cells times the zoom: type 0 is 6×6 cells, type 1 is
    // 18×6, type 2 is 24×12, type 3 is 2×2 and type 4 is 24×3.
    const std::pair<int, QSize> sizes[] = {
        {0, QSize(60, 60)}, {1, QSize(180, 60)}, {2, QSize(240, 120)}, {3, QSize(20, 20)}, {4, QSize(240, 30)}};
    MouseImage picture(nullptr, false);
    EXPECT_EQ(picture.zoom(), 10);
    for (const auto& [type, size] : sizes) {
        picture.setSizeType(type);
        EXPECT_EQ(picture.size(), size) << type;
        // Minimum, maximum and hint all equal the size, so a layout can neither stretch nor shrink
        // the picture.
        EXPECT_EQ(picture.minimumSize(), size);
        EXPECT_EQ(picture.maximumSize(), size);
        EXPECT_EQ(picture.sizeHint(), size);
    }
    picture.setSizeType(0);
    // Zoom 7 on the 6×6 cells of type 0 gives 42×42.
    picture.setZoom(7);
    EXPECT_EQ(picture.size(), QSize(42, 42));

    // The default zoom applies only to pictures made afterwards: the new keyboard is 18×6 cells ×
    // 12 = 216×72, while the existing mouse stays at 42×42.
    DevImage::setDefaultZoom(12);
    KeyboardImage keyboard(nullptr, false);
    EXPECT_EQ(keyboard.size(), QSize(216, 72));
    EXPECT_EQ(picture.size(), QSize(42, 42));
}

TEST_F(DevImageTest, FlashSecondsAreKeptAsTicks) {
    // Ticks are seconds × 5 + 1, which matches 200 ms ticks plus one: 4 s gives 21, 0 s gives 1
    // and 10 s gives 51.
    const unsigned cases[][2] = {{4, 21}, {0, 1}, {1, 6}, {10, 51}};
    for (const auto& c : cases) {
        DevImage::setSecondsToFlashInsertedDevice(c[0]);
        EXPECT_EQ(DevImage::insertFlashTicks(), c[1]);
        EXPECT_EQ(DevImage::secondsToFlashInsertedDevice(), c[0]);
    }
}

TEST_F(DevImageTest, APluggedInDeviceFlashesOnOddTicksAndTheActivitySignWaits) {
    setTerminalsCount(2);
    // Mask 1 with two workplaces leaves the device unshared, so only the activity and plugged
    // signs are in play.
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("M"), 1);
    dev->setActivity(true);
    const auto picture = pictureOf(dev);
    const QImage plugged = sign("plugged");
    const QImage detect = sign("detect");

    picture->slotFlashInserted();
    QList<int> shown;
    // Each pass reads the overlays before it ticks, so the recorded countdown is the value that
    // was on show; the loop stops once the countdown reaches 0.
    for (;;) {
        const QList<QImage> signs = images(picture->getOverlays());
        if (picture->insertFlashCountdown() == 0)
            break;
        // For as long as the flash runs, the activity sign is held back, even though the device is
        // active.
        EXPECT_FALSE(signs.contains(detect)) << picture->insertFlashCountdown();
        if (signs.contains(plugged))
            shown << picture->insertFlashCountdown();
        picture->slotInsertedTimer();
    }
    // With the 4-second setting carried over from earlier tests, the countdown starts at 21 and
    // the plugged sign shows on odd values only, so 11 frames out of 21 have it.
    EXPECT_EQ(shown, QList<int>({21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1}));
    // After the flash the activity shows again; a late tick changes nothing.
    picture->slotInsertedTimer();
    // A tick at countdown 0 does not wrap around or restart the flash.
    EXPECT_EQ(picture->insertFlashCountdown(), 0);
    EXPECT_EQ(images(picture->getOverlays()), QList<QImage>({detect}));
}

TEST_F(DevImageTest, FlashesRunOnTheirOwnAndAskingAgainStartsOver) {
    // Zero seconds means a single tick, so the whole flash lasts one 200 ms period.
    DevImage::setSecondsToFlashInsertedDevice(0);
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("M"));
    const auto picture = pictureOf(dev);
    QSignalSpy redraws(picture.get(), &DevImage::sigNeedRedraw);

    // One tick: shown at once, gone after 200 ms.
    picture->slotFlashInserted();
    EXPECT_EQ(picture->insertFlashCountdown(), 1);
    EXPECT_TRUE(images(picture->getOverlays()).contains(sign("plugged")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->insertFlashCountdown() == 0; }, 2000));
    // One redraw is asked for when the flash starts and one when it ends.
    EXPECT_EQ(redraws.count(), 2);

    // The highlight flash, asked for twice: one countdown, from the top.
    picture->slotFlashOwnedByNode();
    // After 450 ms at 200 ms per tick, about two ticks have passed.
    QTest::qWait(450);
    const int afterTwoTicks = picture->ownedFlashCountdown();
    EXPECT_GE(afterTwoTicks, 17);
    // Asking again while a flash is running resets the countdown to the full count; it does not
    // start a second countdown.
    picture->slotFlashOwnedByNode();
    EXPECT_EQ(picture->ownedFlashCountdown(), DevImage::kOwnedFlashTicks);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(450);
    // The lower bound allows one tick per 200 ms actually elapsed plus one, so a slow test machine
    // cannot make this check fail.
    EXPECT_GE(picture->ownedFlashCountdown(), DevImage::kOwnedFlashTicks - 1 - int(clock.elapsed() / 200));
    EXPECT_LE(picture->ownedFlashCountdown(), DevImage::kOwnedFlashTicks - 1);
}

// Devices that look alike share one composed picture, whatever their number;
// a picture whose device changes (activity, a flash) shows the look of its
// new state, alone, and shares again once it looks like the others.
TEST_F(DevImageTest, PicturesThatLookAlikeShareOneComposedPicture) {
    setTerminalsCount(2);
    // The count is read first because looks made by earlier tests may still exist.
    const int looksBefore = PictureLooks::count();
    std::vector<DevIfcPtr> mice;
    std::vector<std::unique_ptr<DevImage>> pictures;
    for (int i = 0; i < 20; ++i) {
        mice.push_back(device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse %1").arg(i), 1));
        pictures.push_back(pictureOf(mice.back()));
    }
    // Equal cache keys mean the pictures hold the same shared pixmap, not just equal-looking
    // images.
    const auto key = [&](int i) { return pictures[std::size_t(i)]->pixmap(Qt::ReturnByValue).cacheKey(); };
    const qint64 idle = key(0);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(key(i), idle) << i;
    // Twenty identical idle mice add at most one look.
    EXPECT_LE(PictureLooks::count(), looksBefore + 1);

    mice[3]->setActivity(true);
    const qint64 active = key(3);
    EXPECT_NE(active, idle);
    // Comparing the images as well shows that the active look really differs, not only its key.
    EXPECT_NE(imageOf(pictures[3]->pixmap(Qt::ReturnByValue)), imageOf(pictures[4]->pixmap(Qt::ReturnByValue)));
    mice[5]->setActivity(true);
    // A second active mouse reuses the look the first one made.
    EXPECT_EQ(key(5), active);
    EXPECT_EQ(key(4), idle);
    mice[3]->setActivity(false);
    // Going idle again returns to the shared idle look.
    EXPECT_EQ(key(3), idle);

    // A flash blinks one picture only.
    pictures[6]->slotFlashInserted();
    EXPECT_NE(key(6), idle);
    EXPECT_EQ(key(7), idle);
    // With countdown 1 after slotFlashInserted, a single tick ends the flash and the picture
    // rejoins the idle look.
    pictures[6]->slotInsertedTimer();
    EXPECT_EQ(key(6), idle);

    // Display outputs share their look too; each writes its own name on it.
    const VideoCardPtr card = VideoCard::findOrCreate(7);
    std::vector<std::unique_ptr<DevImage>> outputs;
    // Both outputs sit on the same card with different surface indexes.
    for (std::uint16_t surface = 1; surface <= 2; ++surface) {
        const DevIfcPtr output = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Out"));
        auto* display = qobject_cast<DisplayIfc*>(output.data());
        display->setSurfaceIndex(surface);
        display->setVideoCard(card);
        outputs.push_back(pictureOf(output));
    }
    EXPECT_EQ(outputs[0]->pixmap(Qt::ReturnByValue).cacheKey(), outputs[1]->pixmap(Qt::ReturnByValue).cacheKey());
    // Grabs differ even though the pixmap is shared, because each output's name is painted over it
    // at draw time.
    EXPECT_NE(outputs[0]->grab().toImage(), outputs[1]->grab().toImage());
}

// A look that no picture shows any more goes: pictures of ever new looks
// (a microphone's level at ever other heights) keep only a few.
TEST_F(DevImageTest, LooksNoPictureShowsGo) {
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr mic = deviceWithRecord("UUID_DEVINTERFACE_AUDIO_CAPTURE", QStringLiteral("Mic"), &record);
    QWidget window;
    auto* picture = qobject_cast<MicImage*>(mic->createImage(&window, false));
    ASSERT_TRUE(picture);
    picture->addDevice(mic);
    window.show();
    // Each level gives the microphone a new look; the window is shown, so the picture is live
    // while the levels change.
    for (std::uint32_t level = 1; level <= 100; ++level) {
        record->u.Audio.Level = level;
        picture->slotCheckVolume();
    }
    // Looks left behind by earlier levels are dropped, so 100 levels leave fewer than 64 looks.
    EXPECT_LT(PictureLooks::count(), 64);
}

// On the screen a picture without names is its look scaled to its size, as
// a QLabel with scaled contents draws it.
TEST_F(DevImageTest, APictureIsDrawnAsALabelDrawsItsScaledPixmap) {
    // A hub is included alongside mouse and keyboard, so the check covers more than one picture
    // class.
    for (const QUuid& kind : {UUID_DEVINTERFACE_MOUSE, UUID_DEVINTERFACE_KEYBOARD, UUID_DEVINTERFACE_USB_HUB}) {
        const DevIfcPtr dev = device(kind, QStringLiteral("Dev"), 1);
        dev->setActivity(true);
        const auto picture = pictureOf(dev);
        QLabel label;
        // Scaled contents stretch the pixmap to the label's fixed size, the same way the picture
        // draws itself.
        label.setScaledContents(true);
        label.setFixedSize(picture->size());
        label.setPixmap(picture->pixmap(Qt::ReturnByValue));
        EXPECT_EQ(picture->grab().toImage(), label.grab().toImage()) << kind.toString().toStdString();
    }
}

TEST_F(DevImageTest, UnderAnUpdateHoldPicturesAreDrawnOnceWhenTheLastHoldEnds) {
    // Four seconds gives a 21-tick flash, so the flash is still running when the hold ends.
    DevImage::setSecondsToFlashInsertedDevice(4);
    const auto picture = pictureOf(device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("M")));
    auto leaving = pictureOf(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("K")));
    QSignalSpy redraws(picture.get(), &DevImage::sigNeedRedraw);
    // The cache key and image are taken before the hold, so any redraw during it would show up as
    // a change.
    const qint64 before = picture->pixmap(Qt::ReturnByValue).cacheKey();
    const QImage unflashed = picture->pixmap(Qt::ReturnByValue).toImage();
    {
        const DevImage::UpdateHold outer;
        {
            const DevImage::UpdateHold inner;
            picture->slotFlashInserted();
            // Under a hold these calls only mark the pictures; nothing is drawn until the
            // outermost hold ends.
            picture->updatePicture();
            leaving->updatePicture();
            // A picture that goes while held is not drawn.
            leaving.reset();
        }
        // After the inner hold ends, the outer hold still defers drawing, so holds nest.
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).cacheKey(), before);
        EXPECT_EQ(redraws.count(), 0);
    }
    // Several requests made while held are drawn once.
    EXPECT_EQ(redraws.count(), 1);
    // Drawn with the flash that was asked for while held.
    EXPECT_TRUE(images(picture->getOverlays()).contains(sign("plugged")));
    EXPECT_NE(picture->pixmap(Qt::ReturnByValue).toImage(), unflashed);

    // Without a hold the picture is drawn at once again.
    const qint64 held = picture->pixmap(Qt::ReturnByValue).cacheKey();
    // One tick changes the plugged sign's phase, so the pixmap changes at once without a hold.
    picture->slotInsertedTimer();
    EXPECT_NE(picture->pixmap(Qt::ReturnByValue).cacheKey(), held);
    EXPECT_EQ(redraws.count(), 2);
}

// Display outputs are the devices with short names: each shows its own on
// its screen, around 80 % across and 60 % down, over the look it shares with
// the others, and takes it along in its drag image.
TEST_F(DevImageTest, ADisplayOutputShowsItsShortNameOnItsScreen) {
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Out"));
    const auto picture = pictureOf(dev);
    // An output with no screen yet shows the unused four-cell monitor image at its native size.
    const QImage clean = image(QStringLiteral(":images/monitor/monitor_4cell_notused.png"));
    ASSERT_EQ(picture->pixmap(Qt::ReturnByValue).size(), clean.size());
    const auto blankedAround = [](QImage shown) {
        // The magenta box spans 65 % to 95 % across and 45 % to 75 % down, centred on 80 % and 60
        // %; on a 240×120 picture that is x 156 to 228 and y 54 to 90.
        const QRect around(int(shown.width() * 0.65), int(shown.height() * 0.45), int(shown.width() * 0.3),
                           int(shown.height() * 0.3));
        QPainter(&shown).fillRect(around, Qt::magenta);
        return shown;
    };
    QLabel plain;
    plain.setScaledContents(true);
    plain.setFixedSize(picture->size());
    plain.setPixmap(picture->pixmap(Qt::ReturnByValue));
    const QImage shown = picture->grab().toImage();
    const QImage look = plain.grab().toImage();
    EXPECT_NE(shown, look);
    // Outside the box the grab equals the plain scaled look, so the name is the only thing painted
    // over it.
    EXPECT_EQ(blankedAround(shown), blankedAround(look));

    // Each picture writes its own name, whichever picture was drawn before.
    const DevIfcPtr secondOutput = device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Another"));
    qobject_cast<DisplayIfc*>(secondOutput.data())->setSurfaceIndex(7);
    const auto other = pictureOf(secondOutput);
    // The second output shares the pixmap, so only the painted name can tell the two grabs apart.
    ASSERT_EQ(other->pixmap(Qt::ReturnByValue).cacheKey(), picture->pixmap(Qt::ReturnByValue).cacheKey());
    const QImage otherShown = other->grab().toImage();
    EXPECT_NE(otherShown, shown);
    // Grabbing again after the other picture was drawn gives the same image, so no name is left
    // behind in the shared pixmap.
    EXPECT_EQ(picture->grab().toImage(), shown);
    EXPECT_EQ(other->grab().toImage(), otherShown);

    const QImage dragged = picture->getDragImage().toImage();
    // The expected drag image is the look scaled to the size hint without smoothing; the output's
    // drag image must differ from it only inside the name box.
    const QImage lookDragged = picture->pixmap(Qt::ReturnByValue)
                                   .scaled(picture->sizeHint(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .toImage();
    EXPECT_NE(dragged, lookDragged);
    EXPECT_EQ(blankedAround(dragged), blankedAround(lookDragged));
}

TEST_F(DevImageTest, DevicesAreTheSameByEngineRecordOrObject) {
    ORVEL_DEVICE* record = nullptr;
    const DevIfcPtr withRecord = deviceWithRecord("UUID_DEVINTERFACE_MOUSE", QStringLiteral("M"), &record);
    // A second device object is pointed at the same engine record under a different key, so it is
    // a distinct object sharing that record.
    const DevIfcPtr sameRecord = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, QStringLiteral("other key"));
    sameRecord->setOrvelDevice(record);
    const DevIfcPtr loose = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Loose"));
    const DevIfcPtr otherLoose = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Other loose"));

    const auto picture = pictureOf(withRecord);
    EXPECT_TRUE(picture->containsDevice(withRecord));
    // A shared engine record is enough for a match, even when the objects differ.
    EXPECT_TRUE(picture->containsDevice(sameRecord));
    EXPECT_FALSE(picture->containsDevice(loose));
    // A null pointer never matches.
    EXPECT_FALSE(picture->containsDevice(DevIfcPtr()));
    // Devices without records are told apart by object.
    const auto loosePicture = pictureOf(loose);
    EXPECT_TRUE(loosePicture->containsDevice(loose));
    EXPECT_FALSE(loosePicture->containsDevice(otherLoose));
}

TEST_F(DevImageTest, KeyboardStatesMergeByteByByte) {
    KeyboardImage picture(nullptr, false);
    // Bytes in memory order (little endian): the zero bytes of the first
    // take, in order, the second's non-zero bytes.
    const quint64 cases[][3] = {
        {0x1122, 0, 0x1122},
        {0, 0x3344, 0x3344},
        {0x00110022, 0x00330044, 0x33114422},
        {0xff, 0x0102030405060708ull, 0x02030405060708ffull},
        {0x0102030405060708ull, 0x99, 0x0102030405060708ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.mergeState(c[0], c[1]), c[2]) << std::hex << c[0] << " " << c[1];
}

// A left-button drag beyond the start distance leaves from the picture's
// container, once it is bound to a workplace.
TEST_F(DevImageTest, DragsStartFromAContainerOnlyForDraggablePictures) {
    // The fake engine reports two terminals; clearing first drops any terminal objects left by
    // earlier tests before new ones are made.
    fakeEngineSetTerminals(2);
    Terminal::clearTerminals();
    setTerminalsCount(2);
    DevContainer container;
    const DevIfcPtr hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"), 1);
    // A monitor is shown by its output's picture: its own never drags.
    const DevIfcPtr monitor = device(UUID_DEVINTERFACE_MONITOR, QStringLiteral("Monitor"), 1);
    DevImage* hubPicture = hub->createImage(&container, false);
    hubPicture->addDevice(hub);
    DevImage* monitorPicture = monitor->createImage(&container, false);
    monitorPicture->addDevice(monitor);
    QSignalSpy drags(&container, &DevContainer::sigStartStopDrag);

    bool answer = false;
    // The out-parameter reports whether a drag may start; it stays false while the container has
    // no workplace.
    hubPicture->startDrag(nullptr, false, true, &answer);
    EXPECT_FALSE(answer) << "no workplace yet";
    container.initialize(Terminal::terminalByNumber(1));
    hubPicture->startDrag(nullptr, false, true, &answer);
    EXPECT_TRUE(answer);
    EXPECT_TRUE(hubPicture->isDragable());
    EXPECT_FALSE(monitorPicture->isDragable());

    const auto press = [](DevImage* picture) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &event);
    };
    const auto moveBy = [](DevImage* picture, int dx) {
        QMouseEvent event(QEvent::MouseMove, QPointF(5 + dx, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &event);
    };
    // The drag starts only when the distance is strictly greater than the start distance: far − 1
    // equals the start distance and must not start one.
    const int far = QApplication::startDragDistance() + 1;
    // The monitor's press and move must not produce a signal, because its picture never drags.
    press(monitorPicture);
    moveBy(monitorPicture, far);
    press(hubPicture);
    moveBy(hubPicture, far - 1);
    EXPECT_EQ(drags.count(), 0);
    // Setting dragDisabled blocks a drag even past the start distance.
    hubPicture->dragDisabled = true;
    moveBy(hubPicture, far);
    EXPECT_EQ(drags.count(), 0);
    hubPicture->dragDisabled = false;
    // Offscreen the drag ends at once, but it starts and stops.
    moveBy(hubPicture, far);
    ASSERT_EQ(drags.count(), 2);
    // The signal's first argument is true when the drag starts and false when it stops.
    EXPECT_TRUE(drags.at(0).at(0).toBool());
    EXPECT_FALSE(drags.at(1).at(0).toBool());
    // Terminals are cleared again so later tests do not see this test's workplaces.
    Terminal::clearTerminals();
}

TEST_F(DevImageTest, DragDataHasOneFormat) {
    const DevIfcPtr dev = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("M"));
    // A null terminal is allowed; the third argument becomes ctrlHeld.
    DevDragData data(TerminalPtr(), {dev}, true);
    // Only the device-list MIME type is offered, so drops that expect plain text are refused.
    EXPECT_EQ(data.formats(), QStringList({QStringLiteral("application/devlist")}));
    EXPECT_TRUE(data.hasFormat(QStringLiteral("application/devlist")));
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/plain")));
    EXPECT_EQ(data.devices, DevIfcList({dev}));
    EXPECT_TRUE(data.ctrlHeld);
}

}  // namespace
