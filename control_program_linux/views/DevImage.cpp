/*
 * A widget that shows one or more devices as a single picture. It keeps the device list and
 * listens to each device's signals, and it builds the tool tip, status tip and help context from
 * the devices. It composes a base picture with sign overlays into a look shared through
 * PictureLooks, and at paint time it adds names, a focus frame and indicator lamps. Drags carry
 * the devices in a DevDragData object. An UpdateHold defers composition: pictures asked to update
 * while a hold exists are queued and composed once the outermost hold ends.
 */
#include "views/DevImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/ControlForm.h"
#include "model/DisplayIfc.h"
#include "model/Terminal.h"
#include "views/DevContainer.h"
#include "views/DevDragData.h"
#include "views/DevLayoutTables.h"
#include "views/PictureLooks.h"
#include "views/TerminalButton.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// Zoom given to each picture at construction; changing it later does not resize existing pictures.
int g_defaultZoom = 10;
// Number of UpdateHold objects alive; while it is above zero, updatePicture queues the picture
// instead of composing it.
int g_updateHolds = 0;
// Pictures queued during a hold, each at most once. QPointer lets a picture deleted before the
// hold ends be skipped.
QList<QPointer<DevImage>> g_heldPictures;
// Bumped whenever a placed picture starts or stops showing a device of every workplace, so layouts
// comparing it with an earlier value know their sorts by kind are stale.
quint64 g_placedKindsVersion = 0;
// Length of the insert flash in timer ticks. setSecondsToFlashInsertedDevice sets it to one tick
// more than the seconds' worth.
unsigned g_insertFlashTicks = 21;

// Held while a picture's devices change: when the picture sits in a widget
// and stops or starts showing a device of every workplace, the layouts'
// sorts by kind are out of date.
class PlacedKindWatch {
public:
    // Records, only for a picture already in a widget, whether it showed a device assigned to
    // every workplace before the change.
    explicit PlacedKindWatch(const DevImage* picture)
        : picture_(picture), wasShared_(picture->parentWidget() && picture->hasDeviceOnAllWorkplaces()) {}
    ~PlacedKindWatch() {
        // The version moves only when that answer flips while the picture is placed; changes to an
        // unparented picture leave layouts alone.
        if (picture_->parentWidget() && picture_->hasDeviceOnAllWorkplaces() != wasShared_)
            ++g_placedKindsVersion;
    }
    PlacedKindWatch(const PlacedKindWatch&) = delete;
    PlacedKindWatch& operator=(const PlacedKindWatch&) = delete;

private:
    const DevImage* picture_;
    bool wasShared_;
};

// The sign pictures of one size type: shared, detect (activity), plugged
// (just plugged in) and owned (highlighted). Each has the size of the base
// pictures of its size type.
struct OverlaySet {
    QString shared;
    QString detect;
    QString plugged;
    QString owned;
};

// Built once and indexed by size type: entries 0 to 2 hold paths ending in _1cell, _3cell and
// _4cell, and entries 3 and 4 are empty, so size types from 3 onward get no sign.
const QVector<OverlaySet>& overlayTable() {
    static const QVector<OverlaySet> table = [] {
        QVector<OverlaySet> sets;
        for (const char* cells : {"1cell", "3cell", "4cell"}) {
            const QString tail = QStringLiteral("_%1.png").arg(QLatin1String(cells));
            sets.append({QStringLiteral(":images/sign/shared") + tail, QStringLiteral(":images/sign/detect") + tail,
                         QStringLiteral(":images/sign/plugged") + tail, QStringLiteral(":images/sign/owned") + tail});
        }
        // Size types 3 and 4 are too small for signs.
        sets.append(OverlaySet());
        sets.append(OverlaySet());
        return sets;
    }();
    return table;
}

// An empty path gives a null pixmap without any load.
QPixmap overlay(const QString& path) { return path.isEmpty() ? QPixmap() : SomeGuiUtils::picture(path); }

}  // namespace

// The bool argument is ignored. Both lamp colours are set here for paintEvent's gradient, running
// from the centre colour to the edge colour.
DevImage::DevImage(QWidget* parent, bool) : QLabel(parent), zoom_(g_defaultZoom) {
    indicatorColors_[0] = QColor(0, 255, 0);
    indicatorColors_[1] = QColor(0, 192, 0);
    setText(QString());
    setScaledContents(true);
    setMargin(0);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Both flash timers fire once per tick; their slots restart them while the countdown stays
    // above zero.
    for (QTimer* timer : {&insertFlashTimer_, &ownedFlashTimer_}) {
        timer->setSingleShot(true);
        timer->setInterval(kFlashTickMs);
    }
    connect(&insertFlashTimer_, &QTimer::timeout, this, &DevImage::slotInsertedTimer);
    connect(&ownedFlashTimer_, &QTimer::timeout, this, &DevImage::slotOwnedByNodeTimer);
}

DevImage::~DevImage() = default;

// devImageSizes holds width and height pairs, so size type t reads entries 2t and 2t+1; for
// example, type 1 reads entries 2 and 3. Outside the table the result is an invalid QSize, which
// setZoom treats as "leave the size alone".
QSize DevImage::cellsOf(int sizeType) {
    const QVector<int>& sizes = DevLayoutTables::devImageSizes();
    if (sizeType < 0 || 2 * sizeType + 1 >= sizes.size())
        return QSize();
    return QSize(sizes[2 * sizeType], sizes[2 * sizeType + 1]);
}

int DevImage::cellUnit() { return 1; }

int DevImage::defaultZoom() { return g_defaultZoom; }

void DevImage::setDefaultZoom(int zoom) { g_defaultZoom = zoom; }

// With a tick of T ms, s seconds become s*1000/T+1 ticks. The getter below removes that extra tick
// and multiplies back, so whole seconds round-trip when T divides s*1000.
void DevImage::setSecondsToFlashInsertedDevice(unsigned seconds) { g_insertFlashTicks = seconds * 1000 / kFlashTickMs + 1; }

unsigned DevImage::secondsToFlashInsertedDevice() { return (g_insertFlashTicks * kFlashTickMs - kFlashTickMs) / 1000; }

unsigned DevImage::insertFlashTicks() { return g_insertFlashTicks; }

QString DevImage::className() const { return DevIfc::className(classGuid(), true); }

void DevImage::insertedIntoContainer(bool) {}

// Returns an empty string for monitors, " (Free)" for mask 0, and " (All workplaces)" when the
// mask equals every workplace. Otherwise it lists the set bits as 1-based numbers: mask 0b101
// gives " (Workplace: 1 3)". *shared is only ever set to true, never cleared, so the caller's flag
// collects over all devices; it must not be null for assigned devices.
QString DevImage::assignmentSuffix(DevIfc* dev, bool* shared) {
    if (dev->classGuid() == DevClassIds::UUID_DEVINTERFACE_MONITOR)
        return QString();
    const std::uint32_t mask = dev->stationMask();
    const std::uint32_t all = Terminal::allStationsMask();
    if (mask == 0)
        return tr(" (Free)");
    if (mask == all) {
        *shared = true;
        return tr(" (All workplaces)");
    }
    QString suffix = tr(" (Workplace:");
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (std::uint32_t{1} << bit))
            suffix += QLatin1Char(' ') + QString::number(bit + 1);
    }
    if (countBits(mask) >= 2)
        *shared = true;
    return suffix + QLatin1Char(')');
}

// Joins the devices' descriptions with newlines into the tool tip and their status lines with ';'
// into the status tip, and takes the first non-empty help context. Any device on all or several
// workplaces turns on the shared sign, after which the picture is recomposed and redraw is
// requested.
void DevImage::updateTips() {
    QString tip;
    QString status;
    QString helpContext;
    bool shared = false;
    for (const DevIfcPtr& dev : qAsConst(devices)) {
        Bypass::log(QStringLiteral("DevImage::updateTips() 1"));
        const QString line = dev->description() + assignmentSuffix(dev.data(), &shared);
        if (!line.isEmpty()) {
            if (!tip.isEmpty())
                tip += QLatin1Char('\n');
            tip += line;
        }
        const QString statusLine = dev->descriptionLine();
        if (!statusLine.isEmpty()) {
            if (!status.isEmpty())
                status += QLatin1Char(';');
            status += statusLine;
        }
        if (helpContext.isEmpty())
            helpContext = dev->property("helpctx").toString();
    }
    Bypass::log(QStringLiteral("DevImage::updateTips() 2"));
    toolTipText_ = tip;
    // Names come from the hardware: shown as rich text they could carry
    // markup, so the tool tip is always rich text with the names escaped.
    setToolTip(tip.isEmpty() ? QString() : Qt::convertFromPlainText(tip, Qt::WhiteSpaceNoWrap));
    // The status tip is set even when empty, clearing an older one.
    setStatusTip(status);
    // An earlier help context is kept when no device supplies one.
    if (!helpContext.isEmpty())
        setProperty("helpctx", helpContext);
    shared_ = shared;
    updatePictureAndNotify();
}

// Signs are returned in painting order, each drawn over the one before: owned, then plugged or
// detect, then shared. The owned sign appears on odd countdown values only, so it blinks as the
// timer counts down. While the insert flash runs, the plugged sign blinks in the same way and the
// detect (activity) sign is suppressed even on even ticks.
QList<QPixmap> DevImage::getOverlays() {
    QList<QPixmap> result;
    const QVector<OverlaySet>& table = overlayTable();
    // A size type without an entry draws the bare picture and logs an error.
    if (sizeType_ < 0 || sizeType_ >= table.size()) {
        GuiLog::Log(GuiLog::error) << "DevImage::getOverlays() sizeType= " << sizeType_ << " not found overlays";
        return result;
    }
    const OverlaySet& set = table[sizeType_];
    bool active = false;
    for (const DevIfcPtr& dev : qAsConst(devices))
        active = active || dev->active();
    if (ownedFlashCountdown_ % 2 == 1 && !set.owned.isEmpty())
        result.append(overlay(set.owned));
    if (insertFlashCountdown_ != 0) {
        if (insertFlashCountdown_ % 2 == 1 && !set.plugged.isEmpty())
            result.append(overlay(set.plugged));
    } else if (active && !set.detect.isEmpty()) {
        result.append(overlay(set.detect));
    }
    if (shared_ && !set.shared.isEmpty())
        result.append(overlay(set.shared));
    return result;
}

// Paints a circle filling the bottom-right corner: radius is a quarter of the smaller side, so a
// 64x48 picture gets radius 12 centred at (52, 36). The text height is 30% of the picture's
// height, at least 1 pixel. A null picture is left unchanged.
void DevImage::drawBadge(const QString& text) {
    QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return;
    const double radius = qMin(picture.width(), picture.height()) / 4.0;
    const QPointF centre(picture.width() - radius, picture.height() - radius);
    const QColor ink(64, 127, 64);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(centre, radius);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, ink);
    painter.setPen(ink);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
    QFont font = painter.font();
    font.setPixelSize(qMax(1, int(0.3 * picture.height())));
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, text);
    painter.end();
    setPixmap(picture);
    // A picture of its own: the next composition shows a look again.
    look_ = PictureLooks::Look();
}

// Combines two state words by bitwise OR.
quint64 DevImage::mergeState(quint64 a, quint64 b) { return a | b; }

// With queryOnly and answer, reports only whether anything would be dragged. A drag needs a
// container that has a terminal; without one, nothing happens and *answer is left untouched.
void DevImage::startDrag(QMouseEvent* event, bool ctrlHeld, bool queryOnly, bool* answer) {
    const QPointer<DevContainer> container = ownerContainer();
    if (!container || !container->terminal())
        return;
    // Works on a copy, so companions added for the drag never join this picture's own list.
    DevIfcList list = devices;
    addCompanionDevices(list);
    if (queryOnly && answer) {
        *answer = !list.isEmpty();
        return;
    }
    if (!event || queryOnly || list.isEmpty())
        return;
    // DevDragData indicates the devices from here until it is destroyed with the drag.
    auto* drag = new QDrag(container.data());
    drag->setMimeData(new DevDragData(container->terminal(), list, ctrlHeld));
    const QPixmap picture = getDragImage();
    // The hot spot sits a third of the way across the top edge.
    drag->setHotSpot(QPoint(picture.width() / 3, 0));
    drag->setPixmap(picture);
    container->slotStartStopDrag(true);
    drag->exec(Qt::CopyAction);
    // The drag runs its own event loop: the device may have left meanwhile
    // and taken this picture, or even the container, with it. Nothing of
    // this object may be touched from here on.
    if (container)
        container->slotStartStopDrag(false);
}

void DevImage::addCompanionDevices(DevIfcList&) {}

// Names are written at the look's own size, then the result is scaled to sizeHint, which is the
// fixed size set by setZoom.
QPixmap DevImage::getDragImage() {
    Bypass::log(QStringLiteral("DevImage::getDragImage()"));
    return withNames(pixmap(Qt::ReturnByValue)).scaled(sizeHint(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void DevImage::devImageChangeRequired(DevIfc*) {}

void DevImage::deviceAdded(DevIfcPtr) {}

// setZoom fixes the size, so the hint equals the minimum size and the widget never asks for more.
QSize DevImage::sizeHint() const { return minimumSize(); }

// Reapplies the current zoom so the fixed size matches the new size type.
void DevImage::setSizeType(int type) {
    sizeType_ = type;
    setZoom(zoom_);
}

// Size is cells times zoom times cellUnit: 2x1 cells at zoom 10 give 20x10 pixels. The zoom is
// stored even when the size type has no cells, so a later setSizeType applies it.
void DevImage::setZoom(int zoom) {
    zoom_ = zoom;
    const QSize cells = cellsOf(sizeType_);
    if (!cells.isValid())
        return;
    setFixedSize(cells * (zoom * cellUnit()));
}

// Null devices and devices already shown are ignored. deviceAdded runs before any connection is
// made or the device is listed.
void DevImage::addDevice(DevIfcPtr dev) {
    if (!dev || devices.contains(dev))
        return;
    deviceAdded(dev);
    {
        // The watch's scope closes after the append, so its destructor sees the new list.
        const PlacedKindWatch watch(this);
        connect(dev.data(), &DevIfc::sigActivityChanged, this, &DevImage::slotChangePictureRequired);
        connect(dev.data(), &DevIfc::sigStateChanged, this, &DevImage::slotChangePictureRequired);
        connect(dev.data(), &DevIfc::sigRemoved, this, &DevImage::slotChangePictureRequired);
        connect(dev.data(), &DevIfc::sigNameChanged, this, &DevImage::slotNameChanged);
        devices.append(dev);
    }
    updateTips();
    // The What's This text is written only for the first device added.
    if (devices.size() == 1) {
        // The tool tip is plain text here, so the names in it get escaped.
        QString tip = toolTipText_.toHtmlEscaped();
        tip.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        setWhatsThis(tr("<b>This is a %1:</b><br>").arg(DevIfc::className(dev->classGuid(), true).toHtmlEscaped()) +
                     tip + QStringLiteral("<br><br>") + dev->whatsThisText());
    }
}

// A device not shown is ignored. The watch scope closes after the removal; afterwards every signal
// from the device to this picture is cut.
void DevImage::removeDevice(DevIfcPtr dev) {
    const int index = devices.indexOf(dev);
    if (index < 0)
        return;
    {
        const PlacedKindWatch watch(this);
        devices.removeAt(index);
    }
    disconnect(dev.data(), nullptr, this, nullptr);
    updateTips();
    updatePictureAndNotify();
}

quint64 DevImage::placedKindsVersion() { return g_placedKindsVersion; }

// Matches by the same pointer, or by the same engine record when the device still has one. A
// device without a record matches only itself.
bool DevImage::containsDevice(DevIfcPtr dev) const {
    if (!dev)
        return false;
    // A device that left the engine has no record any more: two such
    // devices are not the same one.
    const ORVEL_DEVICE* record = dev->orvelDevice();
    for (const DevIfcPtr& own : devices) {
        if (own == dev || (record && own->orvelDevice() == record))
            return true;
    }
    return false;
}

// Unlike containsDevice, this checks pointer identity only.
bool DevImage::showsDevice(const DevIfc* dev) const {
    return dev && std::any_of(devices.cbegin(), devices.cend(), [dev](const DevIfcPtr& own) { return own == dev; });
}

bool DevImage::hasDeviceOnAllWorkplaces() const {
    // Without workplaces the mask of all of them is 0: nothing is shared then.
    const std::uint32_t all = Terminal::allStationsMask();
    if (all == 0)
        return false;
    for (const DevIfcPtr& dev : devices) {
        if (dev->stationMask() == all)
            return true;
    }
    return false;
}

// True when any device is a display reporting monitors; the false argument is passed through to
// hasMonitors.
bool DevImage::hasDisplayWithMonitor() const {
    for (const DevIfcPtr& dev : devices) {
        const auto* display = qobject_cast<const DisplayIfc*>(dev.data());
        if (display && display->hasMonitors(false))
            return true;
    }
    return false;
}

// The cursor shows draggability: an open hand when dragging is on, an arrow otherwise.
void DevImage::setDragable(bool on) {
    draggable_ = on;
    setCursor(on ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// Recomputes before answering, so the result reflects the current state rather than the last
// stored flag.
bool DevImage::isDragable() {
    recalcDragable();
    return draggable_;
}

// Holds nest: only the destructor of the outermost hold flushes the queue.
DevImage::UpdateHold::UpdateHold() { ++g_updateHolds; }

DevImage::UpdateHold::~UpdateHold() {
    if (--g_updateHolds > 0)
        return;
    // The queue is emptied before composing, and the count is already zero, so pictures updated
    // during the flush compose at once instead of queuing again.
    const QList<QPointer<DevImage>> pictures = std::exchange(g_heldPictures, {});
    for (const QPointer<DevImage>& picture : pictures) {
        if (!picture)
            continue;
        picture->updateHeld_ = false;
        picture->composePicture();
        // sigNeedRedraw is emitted only for pictures whose notification was deferred during the
        // hold.
        if (std::exchange(picture->notifyHeld_, false))
            emit picture->sigNeedRedraw();
    }
}

// updateHeld_ keeps a picture from being queued twice within one hold.
void DevImage::updatePicture() {
    if (g_updateHolds > 0) {
        if (!std::exchange(updateHeld_, true))
            g_heldPictures.append(this);
        return;
    }
    composePicture();
}

// cleanPicture is stored even when null; in that case signs, names and pixmap all stay as they
// were.
void DevImage::composePicture() {
    const QPixmap clean = getCleanPicture();
    cleanPicture = clean;
    if (clean.isNull())
        return;
    const QList<QPixmap> signs = getOverlays();
    PictureLooks::Look look;
    // A look is identified by the cache keys of its base and signs, so equal keys mean the same
    // picture and setPixmap is skipped.
    look.base = clean.cacheKey();
    look.signs.reserve(signs.size());
    for (const QPixmap& sign : signs)
        look.signs.append(sign.cacheKey());
    QStringList names;
    for (const DevIfcPtr& dev : qAsConst(devices))
        names << dev->shortName();
    const QString label = names.join(QLatin1Char(','));
    // Names are drawn at paint time, not into the pixmap, so a name change needs a repaint even
    // when the look is unchanged.
    if (label != names_) {
        names_ = label;
        update();
    }
    if (look == look_)
        return;
    look_ = look;
    // The lambda builds the look's pixmap whenever PictureLooks asks for one: the base picture
    // with every sign drawn over it in order.
    setPixmap(PictureLooks::picture(look, [&] {
        // Without signs the look is the base picture itself: a copy would
        // only be drawn the same, into memory of its own.
        if (signs.isEmpty())
            return clean;
        QPixmap composed(clean.size());
        composed.fill(Qt::transparent);
        QPainter painter(&composed);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawPixmap(0, 0, clean);
        for (const QPixmap& sign : signs)
            painter.drawPixmap(0, 0, sign);
        painter.end();
        return composed;
    }));
}

// Writes the names on a premultiplied ARGB copy, centred at 80% across and 60% down, with text 20%
// of the height. Without names or a picture, the look is returned as it is.
QPixmap DevImage::withNames(const QPixmap& look) const {
    if (names_.isEmpty() || look.isNull())
        return look;
    QImage named = look.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&named);
    drawLabel(painter, names_, named.size(), 0.8, 0.6, Qt::AlignCenter, 0.2);
    painter.end();
    return QPixmap::fromImage(std::move(named));
}

void DevImage::drawLabel(QPainter& painter, const QString& text, const QSize& canvas, double rx, double ry,
                         int alignment, double fraction) {
    // rx and ry place an anchor as fractions of the canvas; fraction sets the text height. Canvas
    // 100x50 with fraction 0.2 gives a 10 px font and anchor (80, 30). Text under 2 px is skipped,
    // for example on canvases under 10 px high at 0.2.
    const int pixelSize = int(fraction * canvas.height());
    if (text.isEmpty() || pixelSize <= 1)
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, 1));
    // The padding spaces widen the box so the raster operation darkens a margin on both sides.
    const QString padded = QLatin1Char(' ') + text + QLatin1Char(' ');
    const QRect bounds = QFontMetrics(font).boundingRect(padded);
    const int w = bounds.width();
    const int h = bounds.height();
    // Alignment shifts the box left or up from the anchor: centring subtracts half its width or
    // height, and right or bottom alignment subtracts the whole.
    int x = int(canvas.width() * rx);
    if (alignment & Qt::AlignHCenter)
        x -= w / 2;
    else if (alignment & Qt::AlignRight)
        x -= w;
    int y = int(canvas.height() * ry);
    if (alignment & Qt::AlignBottom)
        y -= h;
    if (alignment & Qt::AlignVCenter)
        y -= h / 2;
    // The box is clamped at the left and top edges only; it may still run past the right or
    // bottom.
    x = qMax(x, 0);
    y = qMax(y, 0);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A bitwise raster operation, and Qt's keep the result opaque: with the
    // black pen the name comes out black on whatever lies below, so the
    // pictures with short names keep a light place for it.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndNotDestination);
    painter.drawText(QRect(x, y, w, h), Qt::AlignCenter, padded);
    painter.restore();
}

// A picture queued by a hold defers its redraw signal until the hold ends.
void DevImage::updatePictureAndNotify() {
    updatePicture();
    if (updateHeld_)
        notifyHeld_ = true;
    else
        emit sigNeedRedraw();
}

// Returns the nearest ancestor DevContainer, or null when the picture sits in none.
DevContainer* DevImage::ownerContainer() const {
    if (inUsbTree) {
        // The tree's pictures hang in no view: their drags leave from the
        // Inventory's container.
        ControlForm* window = ControlForm::instance();
        const TerminalButton* inventory = window ? window->findTerminalButton(0) : nullptr;
        return inventory ? inventory->container() : nullptr;
    }
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* container = qobject_cast<DevContainer*>(widget))
            return container;
    }
    return nullptr;
}

// The position is given as fractions of the widget's width and height, and the diameter as a
// fraction of its width. The returned index is the lamp's handle; removing a lamp shifts the
// handles of the ones after it down by one.
int DevImage::addIndicator(double x, double y, double diameter) {
    indicators_.push_back({x, y, diameter, false});
    return int(indicators_.size()) - 1;
}

void DevImage::removeIndicator(int index) {
    if (index < 0 || index >= int(indicators_.size()))
        return;
    // The lamp's area is repainted before erasing, while its index still names it.
    update(indicatorRect(index));
    indicators_.erase(indicators_.begin() + index);
}

void DevImage::setIndicatorOn(int index, bool on) {
    if (index < 0 || index >= int(indicators_.size()))
        return;
    indicators_[index].on = on;
    update(indicatorRect(index));
}

QRect DevImage::indicatorRect(int index) const {
    if (index < 0 || index >= int(indicators_.size()))
        return QRect();
    const Indicator& lamp = indicators_[index];
    // Both sides come from the diameter times the width, so the box is square.
    const int side = int(lamp.diameter * width());
    return QRect(int(lamp.x * width()), int(lamp.y * height()), side, side);
}

// Recomposes for activity, state and removal without emitting sigNeedRedraw.
void DevImage::slotChangePictureRequired() { updatePicture(); }

void DevImage::slotNameChanged() { updateTips(); }

void DevImage::slotFlashInserted() {
    // The countdown starts at the configured tick count and falls by one per tick; on odd values
    // the plugged sign shows, and at zero the detect sign can return.
    insertFlashCountdown_ = int(g_insertFlashTicks);
    updatePictureAndNotify();
    insertFlashTimer_.start();
}

void DevImage::slotInsertedTimer() {
    if (insertFlashCountdown_ == 0)
        return;
    --insertFlashCountdown_;
    updatePictureAndNotify();
    if (insertFlashCountdown_ > 0)
        insertFlashTimer_.start();
}

void DevImage::slotFlashOwnedByNode() {
    // The first step of this flash recomposes without notifying; the later ticks notify.
    ownedFlashCountdown_ = kOwnedFlashTicks;
    updatePicture();
    ownedFlashTimer_.start();
}

void DevImage::slotOwnedByNodeTimer() {
    if (ownedFlashCountdown_ == 0)
        return;
    --ownedFlashCountdown_;
    updatePictureAndNotify();
    if (ownedFlashCountdown_ > 0)
        ownedFlashTimer_.start();
}

// Acts only when called through a signal from a DevIfc; a direct call has no such sender and does
// nothing.
void DevImage::slotDevImageChangeRequired() {
    if (auto* dev = qobject_cast<DevIfc*>(sender()))
        devImageChangeRequired(dev);
}

// Does nothing here; mouseMoveEvent and enterEvent call it before reading draggable_.
void DevImage::recalcDragable() {}

void DevImage::paintEvent(QPaintEvent* event) {
    // A shared look is drawn at the picture's size from the look's own
    // scaled copy (QLabel would keep a scaled copy in every picture), with
    // the picture's own names on it.
    const QRect area = contentsRect();
    // Size in device pixels, so the look is scaled for the screen's pixel ratio.
    const QSize size = area.size() * devicePixelRatioF();
    const QPixmap look = pixmap(Qt::ReturnByValue);
    QPixmap shown;
    if (names_.isEmpty() || !PictureLooks::isLook(look) || size.isEmpty()) {
        shown = PictureLooks::scaled(look, size);
    } else {
        // Written at the look's own size and scaled with it, as a picture
        // composed with its names would be: at the few pictures that have
        // names, at each drawing. The shared scaled look would go unseen.
        shown = QPixmap::fromImage(
            withNames(look).toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // Without any picture, QLabel draws the label as usual.
    if (shown.isNull()) {
        QLabel::paintEvent(event);
    } else {
        // A disabled picture is shown through the style's disabled-icon conversion.
        if (!isEnabled()) {
            QStyleOption option;
            option.initFrom(this);
            shown = style()->generatedIconPixmap(QIcon::Disabled, shown, &option);
        }
        QPainter painter(this);
        drawFrame(&painter);
        painter.drawPixmap(QRectF(area), shown, QRectF(shown.rect()));
    }
    // Where the keyboard is: the picture draws no frame of its own a style
    // could mark.
    if (hasFocus()) {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // The lamp painter is created only when at least one lamp is lit.
    bool anyLit = false;
    for (const Indicator& lamp : qAsConst(indicators_))
        anyLit = anyLit || lamp.on;
    if (!anyLit)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Indicator& lamp : qAsConst(indicators_)) {
        if (!lamp.on)
            continue;
        // Each lamp is a gradient disc centred at its fractional position, with radius half the
        // diameter times the width.
        const QPointF centre(lamp.x * width(), lamp.y * height());
        const double radius = lamp.diameter * width() / 2;
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, indicatorColors_[0]);
        glow.setColorAt(1, indicatorColors_[1]);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }
}

void DevImage::mousePressEvent(QMouseEvent* event) {
    // Only a left press records where a drag would start.
    if (event->button() == Qt::LeftButton)
        dragStart_ = event->pos();
    QLabel::mousePressEvent(event);
}

void DevImage::mouseReleaseEvent(QMouseEvent* event) { QLabel::mouseReleaseEvent(event); }

void DevImage::mouseDoubleClickEvent(QMouseEvent* event) { QLabel::mouseDoubleClickEvent(event); }

// A drag starts once a held left button has moved past the platform's drag distance, unless
// dragDisabled is set; Ctrl at that moment is passed on to the drag data.
void DevImage::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) &&
        (event->pos() - dragStart_).manhattanLength() > QApplication::startDragDistance() && !dragDisabled) {
        recalcDragable();
        if (draggable_)
            startDrag(event, event->modifiers() & Qt::ControlModifier, false, nullptr);
        // The drag may have deleted this picture: return at once.
        return;
    }
    QLabel::mouseMoveEvent(event);
}

// Draggability is recomputed as the pointer arrives, before the base class handles the event.
void DevImage::enterEvent(QEvent* event) {
    recalcDragable();
    QLabel::enterEvent(event);
}
