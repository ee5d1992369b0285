// The pictures the views load: each under every form of its path the code
// uses, the signs of a size type as large as its base pictures, and the
// icons made of them.

#include "foundation/widgets/SomeGuiUtils.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace {

const QSize kType0(120, 120);
const QSize kType1(360, 120);
const QSize kType2(480, 240);

class PictureResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureQtApplication(); }
};

TEST_F(PictureResourcesTest, BasePicturesAndSignsShareTheSizeOfTheirSizeType) {
    const std::pair<const char*, QSize> pictures[] = {
        {":images/speaker/speaker.png", kType0},
        {":/images/usb/usb_hub.png", kType0},
        {":/images/usb/usb3_hab.png", kType0},
        {":/images/usb_hub_with_video_gen2.png", kType0},
        {":/images/usb_hub_with_video_gen3.png", kType0},
        {":images/monitor/monitor_4cell.png", kType2},
        {":images/monitor/monitor_4cell_notused.png", kType2},
        {":images/usb_any/usb_any.png", kType0},
        {":images/joystick/joystick.png", kType0},
        {":images/gamepad/gamepad.png", kType0},
        {":images/wacom/wacom.png", kType0},
        {":images/touchpad/touchpad.png", kType0},
        {":images/touchscreen/touchscreen.png", kType0},
        {":images/scanner/scanner.png", kType0},
        {":images/keyboard/keyboard.png", kType1},
        {":images/mic/mic.png", kType0},
        {":images/mouse/mouse.png", kType0},
        // Signs over the hub, audio output and audio input pictures.
        {":images/sign/1lev.png", kType0},
        {":images/sign/6lev.png", kType0},
        {":/images/sign/attention.png", kType0},
        {":/images/sign/unplugged.png", kType0},
        {":/images/sign/audio_level.png", kType0},
        // The activity sign over the fold bar of the shared devices (size
        // type 4, 24 x 3 cells).
        {":images/sign/detect_bar.png", QSize(480, 60)},
    };
    for (const auto& [path, size] : pictures)
        EXPECT_EQ(QPixmap(QString::fromLatin1(path)).size(), size) << path;

    const std::pair<const char*, QSize> cells[] = {{"1cell", kType0}, {"3cell", kType1}, {"4cell", kType2}};
    for (const auto& [tail, size] : cells) {
        for (const char* sign : {"shared", "detect", "plugged", "owned"}) {
            const QString path = QStringLiteral(":images/sign/%1_%2.png").arg(QLatin1String(sign), QLatin1String(tail));
            EXPECT_EQ(QPixmap(path).size(), size) << path.toStdString();
        }
    }
}

TEST_F(PictureResourcesTest, EveryFormOfAPathNamesTheSamePicture) {
    const char* const names[] = {"images/TERMINAL_STATE_OK", "images/TERMINAL_STATE_OFF",
                                 "images/TERMINAL_STATE_NOTUSABLE", "images/TERMINAL_STATE_PARTIALLY_USABLE",
                                 "images/ui/triangl_open.png", "images/ui/triangl_close.png",
                                 "images/sign/2lev.png", "images/sign/3lev.png", "images/sign/4lev.png",
                                 "images/sign/5lev.png"};
    for (const char* name : names) {
        const QImage plain = QPixmap(QStringLiteral(":%1").arg(QLatin1String(name))).toImage();
        ASSERT_FALSE(plain.isNull()) << name;
        EXPECT_EQ(QPixmap(QStringLiteral(":/%1").arg(QLatin1String(name))).toImage(), plain) << name;
        EXPECT_EQ(QPixmap(QStringLiteral("://%1").arg(QLatin1String(name))).toImage(), plain) << name;
    }
}

TEST_F(PictureResourcesTest, APictureIconIsReadOnceForEveryFormOfItsPath) {
    for (const char* name : {"images/TERMINAL_STATE_OK", "images/ui/help.png"}) {
        const auto form = [name](const char* prefix) { return QString::fromLatin1(prefix) + QLatin1String(name); };
        const QIcon icon = SomeGuiUtils::pictureIcon(form(":"));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(SomeGuiUtils::pictureIcon(form(":/")).cacheKey(), icon.cacheKey()) << name;
        EXPECT_EQ(SomeGuiUtils::pictureIcon(form("://")).cacheKey(), icon.cacheKey()) << name;
        const QImage picture = QPixmap(form(":/")).toImage();
        EXPECT_EQ(icon.pixmap(picture.size()).toImage(), picture) << name;
    }
    EXPECT_TRUE(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/no_such_picture.png")).isNull());
}

}  // namespace
