/*
 * Tests the widget helpers: copying tool tips into What's This help, building splash screens, and
 * the busy overlay that GraphicsEffectSplash draws on a widget. The overlay reads texts from the
 * process-wide splashMessages queue that addSplashMessage and startBusyEffect fill, one text per
 * slotNextText tick. Each overlay also holds the application's wait cursor while it exists.
 * Because the queue outlives each test, the fixture empties it first.
 */
#include "foundation/engine/BypassStubs.h"
#include "foundation/widgets/GraphicsEffectSplash.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplashScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SomeGuiUtils::GraphicsEffectSplash;

class SomeGuiUtilsTest : public ::testing::Test {
protected:
    // A QApplication must exist before any widget is made.
    void SetUp() override {
        ensureQtApplication();
        SomeGuiUtils::splashMessages().clear();
    }
};

TEST_F(SomeGuiUtilsTest, WhatsThisIsCopiedFromToolTipsThroughTheTree) {
    QWidget top;
    top.setToolTip(QStringLiteral("top tip"));
    top.setWhatsThis(QStringLiteral("own help"));
    auto* middle = new QWidget(&top);
    middle->setToolTip(QStringLiteral("middle tip"));
    auto* leaf = new QPushButton(middle);
    leaf->setToolTip(QStringLiteral("leaf tip"));
    auto* silent = new QLabel(middle);

    // The call walks the whole tree from top. A What's This text that is already set is kept, and
    // a widget without a tool tip is left empty. A null widget is accepted.
    SomeGuiUtils::setWhatIsFromToolTip(&top);
    SomeGuiUtils::setWhatIsFromToolTip(nullptr);

    EXPECT_EQ(top.whatsThis(), QStringLiteral("own help"));
    EXPECT_EQ(middle->whatsThis(), QStringLiteral("middle tip"));
    EXPECT_EQ(leaf->whatsThis(), QStringLiteral("leaf tip"));
    EXPECT_TRUE(silent->whatsThis().isEmpty());
}

TEST_F(SomeGuiUtilsTest, SplashScreenSitsOnTheParentsWindowWithTheMessage) {
    QWidget window;
    auto* child = new QWidget(&window);
    std::unique_ptr<QSplashScreen> splash(SomeGuiUtils::createSplashScreen(child, QPixmap(40, 20), "Wait"));
    // The splash is parented to the top-level window of the widget passed in, not to the widget
    // itself.
    EXPECT_EQ(splash->parentWidget(), &window);
    EXPECT_EQ(splash->message(), QStringLiteral("Wait"));
}

// The logo has see-through corners. A see-through splash window shows them
// black on an X server without a compositing manager; the splash shows its
// own background there instead.
TEST_F(SomeGuiUtilsTest, SplashScreenIsOpaqueWhereItsPictureIsSeeThrough) {
    QPixmap picture(40, 20);
    // Only the middle rectangle is opaque blue; the rest of the picture stays transparent.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.fillRect(10, 5, 20, 10, Qt::blue);
    }
    std::unique_ptr<QSplashScreen> splash(SomeGuiUtils::createSplashScreen(nullptr, picture, QString()));
    EXPECT_FALSE(splash->testAttribute(Qt::WA_TranslucentBackground));

    // The transparent corner shows the splash's palette Window colour, and the centre shows the
    // picture.
    const QImage shown = splash->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), splash->palette().color(QPalette::Window));
    EXPECT_EQ(shown.pixelColor(20, 10), QColor(Qt::blue));
}

TEST_F(SomeGuiUtilsTest, OverlayShowsQueuedTextsOnePerTickAndKeepsTheLast) {
    QWidget widget;
    // The overlay's own text is queued ahead of the texts added after it, and nothing is shown
    // before the first tick.
    SomeGuiUtils::startBusyEffect(&widget, QStringLiteral("first"));
    SomeGuiUtils::addSplashMessage(QStringLiteral("second"), false);
    SomeGuiUtils::addSplashMessage(QStringLiteral("third"), false);
    auto* effect = qobject_cast<GraphicsEffectSplash*>(widget.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->currentText().isEmpty());

    QStringList shown;
    for (int tick = 0; tick < 4; ++tick) {
        effect->slotNextText();
        shown << effect->currentText();
    }
    // Four ticks over three texts: once the queue has run out, the last text stays shown.
    EXPECT_EQ(shown, QStringList({"first", "second", "third", "third"}));

    // A new overlay with no text of its own shows what is left.
    SomeGuiUtils::startBusyEffect(&widget, QString());
    // The last text shown is still in the queue, and starting again on the same widget keeps the
    // existing effect object.
    EXPECT_EQ(SomeGuiUtils::splashMessages(), QStringList({"third"}));
    EXPECT_EQ(widget.graphicsEffect(), effect);
    widget.setGraphicsEffect(nullptr);
}

// Two starts on first share one overlay, and the start on second replaces its opacity effect. So
// two overlays hold the wait cursor, and removing one still leaves it set.
TEST_F(SomeGuiUtilsTest, WaitCursorIsPoppedOnceForEachOverlay) {
    auto* other = new QGraphicsOpacityEffect();
    {
        QWidget first;
        QWidget second;
        second.setGraphicsEffect(other);
        SomeGuiUtils::startBusyEffect(&first, QStringLiteral("busy"));
        SomeGuiUtils::startBusyEffect(&first, QStringLiteral("still busy"));
        SomeGuiUtils::startBusyEffect(&second, QString());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        first.setGraphicsEffect(nullptr);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    // Once both widgets and their overlays are destroyed, the override cursor stack is empty
    // again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SomeGuiUtilsTest, OverlayTurnsOneDegreePerTick) {
    GraphicsEffectSplash effect;
    // The angle moves by +1 per tick and wraps past 180: after 181 ticks it is 181 - 360 = -179.
    for (int tick = 0; tick < 181; ++tick)
        effect.slotRotate();
    EXPECT_DOUBLE_EQ(effect.angle(), -179.0);
}

TEST_F(SomeGuiUtilsTest, OverlayDrawsTheSandClockOverAGreyCopy) {
    QtMessageCapture capture;
    QWidget widget;
    widget.resize(300, 300);
    widget.setAutoFillBackground(true);
    widget.setPalette(QPalette(Qt::white));
    const QImage plain = widget.grab().toImage();
    SomeGuiUtils::startBusyEffect(&widget, QStringLiteral("Saving"));
    // One text tick so that the overlay has something to draw before the grab.
    qobject_cast<GraphicsEffectSplash*>(widget.graphicsEffect())->slotNextText();
    const QImage busy = widget.grab().toImage();
    widget.setGraphicsEffect(nullptr);

    EXPECT_EQ(plain.pixelColor(150, 150), QColor(Qt::white));
    // The centre pixel of the white widget changes once the overlay is drawn.
    EXPECT_NE(busy.pixelColor(150, 150), QColor(Qt::white));
    EXPECT_TRUE(capture.contains(QStringLiteral("orvel_BYPASS_LOG KylinOs server")));
}

TEST_F(SomeGuiUtilsTest, UnloadStubSpeaksOnlyForUnloadArguments) {
    struct Case {
        std::vector<std::string> args;
        int lines;
    };
    // Exactly one line comes when an argument is "-unload", whatever else comes with it; other
    // arguments give no lines.
    const Case cases[] = {
        {{"orvelctl"}, 0},
        {{"orvelctl", "-x"}, 0},
        {{"orvelctl", "-unload"}, 1},
        {{"orvelctl", "-x", "-unloadAll", "-unload"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // The strings are copied because argv needs mutable char pointers.
        std::vector<std::string> storage = c.args;
        for (std::string& arg : storage)
            argv.push_back(arg.data());
        QtMessageCapture capture;
        BypassStubs::checkUnload(int(argv.size()), argv.data());
        EXPECT_EQ(capture.messages().size(), c.lines) << c.args.size();
    }
}

}  // namespace
