// The pictures the views load: each under every form of its path the code
// uses, the signs of a size type as large as its base pictures, the icons
// made of them, and the pixels stored beside them.

#include "foundation/widgets/SomeGuiUtils.h"
#include "foundation/widgets/StoredPixels.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QResource>
#include <QString>
#include <QTemporaryDir>

namespace {

// Sizes of the size types 0, 1 and 2. The detect bar below is 24 x 3 cells at 480 x 60, so a cell
// is 20 pixels: type 0 is 6 x 6 cells, type 1 is 18 x 6 and type 2 is 24 x 12.
const QSize kType0(120, 120);
const QSize kType1(360, 120);
const QSize kType2(480, 240);

class PictureResourcesTest : public ::testing::Test {
protected:
    // QPixmap needs a GUI application, so one must exist before the first test of the suite makes
    // a pixmap.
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
    // A picture missing from the resources gives a null pixmap of size 0 x 0, so this check also
    // fails for a wrong path.
    for (const auto& [path, size] : pictures)
        EXPECT_EQ(QPixmap(QString::fromLatin1(path)).size(), size) << path;

    // Each sign comes in one variant per size type; for example, "shared" with "1cell" builds
    // ":images/sign/shared_1cell.png", which must be 120 x 120.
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
    // The bare ":" form is the reference, and it must load. The ":/" and "://" forms must give the
    // very same pixels.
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
        // Equal cache keys mean all three forms of the path return one cached icon, so the file is
        // read only once and not once per spelling.
        EXPECT_EQ(SomeGuiUtils::pictureIcon(form(":/")).cacheKey(), icon.cacheKey()) << name;
        EXPECT_EQ(SomeGuiUtils::pictureIcon(form("://")).cacheKey(), icon.cacheKey()) << name;
        const QImage picture = QPixmap(form(":/")).toImage();
        // The icon, drawn at the picture's own size, must give back the picture unchanged, with no
        // scaling.
        EXPECT_EQ(icon.pixmap(picture.size()).toImage(), picture) << name;
    }
    // An unknown path gives a null icon rather than an empty placeholder.
    EXPECT_TRUE(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/no_such_picture.png")).isNull());
}

// Every picture the generator draws is stored a second time as the pixels a
// pixmap keeps. They must be the PNG's pixels exactly, and picture() must
// hand them out under every form of the path, read once.
TEST_F(PictureResourcesTest, StoredPixelsAreThePngsPixels) {
    // Drawn by hand and read by Qt alone.
    const QStringList withoutPixels = {QStringLiteral(":/images/sandclock.png")};
    // Counts the pictures that carry stored pixels, so the test fails if the iterator finds next
    // to nothing.
    int stored = 0;
    // Walks every file under :/images, subfolders included, so a new picture is checked without
    // being listed here.
    QDirIterator it(QStringLiteral(":/images"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QImage png = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(png.isNull()) << path.toStdString();
        const QImage pixels = SomeGuiUtils::storedPixels(path);
        // Only the listed pictures may lack stored pixels; every other picture must have them and
        // match its PNG pixel for pixel.
        if (withoutPixels.contains(path)) {
            EXPECT_TRUE(pixels.isNull()) << path.toStdString();
        } else {
            ++stored;
            EXPECT_EQ(pixels, png) << path.toStdString();
        }
        // Whether or not a picture has stored pixels, picture() must show the PNG's pixels.
        EXPECT_EQ(SomeGuiUtils::picture(path).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), png)
            << path.toStdString();
    }
    // At least 50 pictures must have stored pixels; fewer would mean the pixel resources were not
    // built in.
    EXPECT_GE(stored, 50);

    const QString plain = QStringLiteral(":/images/TERMINAL_STATE_OK");
    // The other two spellings must reach the same stored pixels and the same cached pixmap as the
    // ":/" form.
    for (const char* other : {":images/TERMINAL_STATE_OK", "://images/TERMINAL_STATE_OK"}) {
        const QString form = QString::fromLatin1(other);
        EXPECT_EQ(SomeGuiUtils::storedPixels(form), SomeGuiUtils::storedPixels(plain)) << form.toStdString();
        EXPECT_EQ(SomeGuiUtils::picture(form).cacheKey(), SomeGuiUtils::picture(plain).cacheKey())
            << form.toStdString();
    }
    EXPECT_TRUE(SomeGuiUtils::storedPixels(QStringLiteral(":/images/ui/no_such_picture.png")).isNull());
    // Here the ":" form is used, so a missing picture gives a null pixmap under that spelling too.
    EXPECT_TRUE(SomeGuiUtils::picture(QStringLiteral(":images/ui/no_such_picture.png")).isNull());

    // What the first window shows is stored unpacked: the image keeps the
    // program's own bytes, neither unpacked nor copied.
    for (const char* path : {":/images/appLogo.png", ":/images/monitor/monitor_4cell.png", ":/images/ui/apply.png",
                             ":/images/TERMINAL_STATE_OK"}) {
        // Dropping the leading ':' from the path puts the pixels under ":/pixels" with the
        // picture's own path; for example, ":/images/appLogo.png" becomes
        // ":/pixels/images/appLogo.png".
        const QResource resource(QStringLiteral(":/pixels") + QString::fromLatin1(path + 1));
        ASSERT_TRUE(resource.isValid()) << path;
        // Only an uncompressed resource can be pointed at directly; a compressed one would have to
        // be unpacked into new memory.
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << path;
        // The image's first pixel lies just past the header inside the resource's own bytes, which
        // shows the image wraps that memory and does not copy it.
        EXPECT_EQ(SomeGuiUtils::storedPixels(QString::fromLatin1(path)).constBits(),
                  resource.data() + sizeof(StoredPixelsHeader))
            << path;
    }
}

// Stored pixels that this build cannot trust are not shown: the picture is
// read from its PNG instead. The fixture is a resource file of its own, made
// by Qt's resource compiler: a red PNG beside stored pixels that are blue.
TEST_F(PictureResourcesTest, StoredPixelsThatCannotBeTrustedGiveWayToThePng) {
    // Every stored pixel is this one value, so a picture that shows blue came from the stored
    // pixels and one that shows red came from the PNG.
    static const quint32 blue = 0xff0000ff;
    // Builds a header followed by pixelCount blue pixels of 4 bytes each.
    const auto bytes = [](StoredPixelsHeader header, int pixelCount) {
        QByteArray data(reinterpret_cast<const char*>(&header), sizeof header);
        for (int i = 0; i < pixelCount; ++i)
            data.append(reinterpret_cast<const char*>(&blue), sizeof blue);
        return data;
    };
    const struct {
        const char* name;
        QByteArray stored;
        bool trusted;
    } cases[] = {
        {"good", bytes({kStoredPixelsMagic, 2, 1, 8}, 2), true},
        {"other-byte-order", bytes({quint32(0x4f505831), 2, 1, 8}, 2), false},
        {"short", bytes({kStoredPixelsMagic, 2, 2, 8}, 3), false},
        {"long", bytes({kStoredPixelsMagic, 2, 1, 8}, 3), false},
        {"padded-rows", bytes({kStoredPixelsMagic, 2, 1, 12}, 3), false},
        {"no-width", bytes({kStoredPixelsMagic, 0, 1, 0}, 0), false},
        {"header-cut", QByteArray("OPX1", 4), false},
        {"empty", QByteArray(), false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Every case gets the same red 2 x 1 PNG, the same size as the blue stored pixels, so only the
    // colour shows which source was used.
    QImage red(2, 1, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("pixels/trust-test")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("trust-test")));
    // The prefix "/" and the "pixels/" folder give the same layout as the program's own resources:
    // ":/trust-test/good.png" beside ":/pixels/trust-test/good.png".
    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">\n");
    for (const auto& c : cases) {
        const QString png = QStringLiteral("trust-test/%1.png").arg(QLatin1String(c.name));
        ASSERT_TRUE(red.save(folder.filePath(png), "PNG"));
        QFile stored(folder.filePath(QStringLiteral("pixels/") + png));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        ASSERT_EQ(stored.write(c.stored), c.stored.size());
        stored.close();
        qrc += QStringLiteral("<file>%1</file><file>pixels/%1</file>\n").arg(png);
    }
    qrc += QStringLiteral("</qresource></RCC>\n");
    QFile qrcFile(folder.filePath(QStringLiteral("trust.qrc")));
    ASSERT_TRUE(qrcFile.open(QIODevice::WriteOnly));
    qrcFile.write(qrc.toUtf8());
    qrcFile.close();
    const QString rccFile = folder.filePath(QStringLiteral("trust.rcc"));
    // Runs the resource compiler named by RCC_PROGRAM to build a binary resource file, which can
    // be registered at run time.
    ASSERT_EQ(QProcess::execute(QStringLiteral(RCC_PROGRAM), {QStringLiteral("--binary"), qrcFile.fileName(),
                                                             QStringLiteral("-o"), rccFile}),
              0);
    ASSERT_TRUE(QResource::registerResource(rccFile));

    QImage blueImage(2, 1, QImage::Format_ARGB32_Premultiplied);
    blueImage.fill(QColor::fromRgba(blue));
    for (const auto& c : cases) {
        const QString path = QStringLiteral(":/trust-test/%1.png").arg(QLatin1String(c.name));
        // Stored pixels are handed out only for a trusted case; every other case gives a null
        // image.
        EXPECT_EQ(SomeGuiUtils::storedPixels(path).isNull(), !c.trusted) << c.name;
        EXPECT_EQ(SomeGuiUtils::picture(path).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  c.trusted ? blueImage : red)
            << c.name;
    }
    // Unregistering keeps the test's pictures out of the resource tree that later tests walk.
    EXPECT_TRUE(QResource::unregisterResource(rccFile));
}

}  // namespace
