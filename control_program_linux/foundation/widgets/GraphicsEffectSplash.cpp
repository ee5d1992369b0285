/*
 * Draws a busy overlay as a QGraphicsEffect driven by two timers the effect owns. One turns the
 * sand clock a degree every 10 ms. The other takes the next status text from the shared
 * splashMessages() queue each second. Each timer step calls update(), so draw() repaints: it greys
 * the painter window, paints the source widget, then centres the clock scaled to 128 pixels high,
 * with the text above it.
 */
#include "foundation/widgets/GraphicsEffectSplash.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace SomeGuiUtils {
namespace {

const char* const kSandClock = ":/images/sandclock.png";

}  // namespace

GraphicsEffectSplash::GraphicsEffectSplash(QObject* parent)
    : QGraphicsEffect(parent),
      rotationTimer_(new QTimer(this)),
      textTimer_(new QTimer(this)),
      sandClock_(QString::fromLatin1(kSandClock)) {
    if (sandClock_.isNull())
        GuiLog::logMissingResource(QString::fromLatin1(kSandClock));
    rotationTimer_->setInterval(10);
    textTimer_->setInterval(1000);
    connect(rotationTimer_, &QTimer::timeout, this, &GraphicsEffectSplash::slotRotate);
    connect(textTimer_, &QTimer::timeout, this, &GraphicsEffectSplash::slotNextText);
    rotationTimer_->start();
    textTimer_->start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

GraphicsEffectSplash::~GraphicsEffectSplash() { QApplication::restoreOverrideCursor(); }

void GraphicsEffectSplash::slotRotate() {
    // std::remainder keeps the angle within -180..180, so 180 plus 1 gives -179. A full turn takes
    // 3.6 seconds.
    angle_ = std::remainder(angle_ + 1, 360.0);
    update();
}

void GraphicsEffectSplash::slotNextText() {
    QStringList& messages = splashMessages();
    if (messages.isEmpty())
        return;
    currentText_ = messages.first();
    // The last text stays until a new one arrives.
    if (messages.size() > 1)
        messages.removeFirst();
    update();
}

void GraphicsEffectSplash::draw(QPainter* painter) {
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates);
    const QRect window = painter->window();
    painter->fillRect(window, QColor(232, 232, 232));
    painter->drawPixmap(0, 0, source);
    if (sandClock_.isNull())
        return;
    // The rotated pixmap's bounding box grows at slanted angles, so scaling that box to 128 high
    // draws the clock itself smaller between its upright positions.
    const QPixmap clock = sandClock_.transformed(QTransform().rotate(angle_), Qt::FastTransformation)
                              .scaledToHeight(128, Qt::FastTransformation);
    const int left = int(std::lround((window.width() - clock.width()) / 2.0));
    const int top = int(std::lround((window.height() - clock.height()) / 2.0));
    painter->drawPixmap(left, top, clock);
    if (!currentText_.isEmpty()) {
        QRectF textRect = boundingRect();
        // With the bounding rect matching a window of height H, top is (H-128)/2, and the rect
        // shrinks to that same height. The bottom-aligned text therefore ends just above the
        // clock: H=400 gives 136.
        textRect.setHeight(textRect.height() - (top + clock.height()));
        Bypass::log(QStringLiteral("KylinOs server"));
        painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignBottom, currentText_);
    }
}

}  // namespace SomeGuiUtils
