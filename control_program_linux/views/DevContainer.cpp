/*
 * Shows one terminal's devices as pictures in a DevLayout and keeps them in step with that
 * terminal. initialize binds the terminal and follows its insert, remove and state signals.
 * insertDevices and removeDevice keep devices_, the pictures and the shared-devices expander in
 * agreement, and each change that goes through ends in recalcTermState,
 * updateSharedHideoutVisibility and invalidateWindowLayouts. A drop runs from dragEnterEvent,
 * where canAcceptDevices only checks, to dropEvent, where planMove works out each device's mask
 * before any device moves. The DevEnumerator singleton answers every question about which station
 * mask a device may take, and for a workplace recalcTermState feeds the indicator's icon, its tool
 * tip and the help texts.
 */
#include "views/DevContainer.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/Bypass.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "model/DevEnumerator.h"
#include "model/DisplayIfc.h"
#include "views/DevDragData.h"
#include "views/DevImage.h"
#include "views/DevLayout.h"
#include "views/DevLayoutTables.h"
#include "views/DisplayImage.h"
#include "views/SharedDevicesHideout.h"
#include "views/ViewOptions.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using namespace DevClassIds;

namespace {

// Terminals a drop takes a device away from: every workplace the engine can
// have, and the System block.
constexpr int kMaxWorkplaces = 12;

// The closing part of the What's This text of both the System block and a workplace; setHelpTexts
// appends it to each.
QString commonHelpTail() {
    return DevContainer::tr("Use Drag and Drop technique to move device from one workplace to another.<br><br>") +
           DevContainer::tr(
               "Click right mouse button on the device image to get context menu.<br><br>Some devices can indicate "
               "its activity (for example, when moving mouse).<br>This activity is indicated by flashing dot on the "
               "device picture.<br>You can use this feature to identify the particular device<br><br>There is another "
               "way for such identification for removable devices (like USB mouse or keyboard):<br>- Remove the "
               "device, wait a little bit and insert device again<br>- Inserted device will be displayd at the end of "
               "list of corresponding type<br><br>Take into account that devices are listed in the 'first down then "
               "right' order.");
}

// Invalidates every layout below `object`. A container's children are its
// device pictures, by far the most widgets of the window and walked at every
// insertion: they have no layout of their own but for the shared-devices
// expander, so they are not walked one by one.
void invalidateLayoutsBelow(const QObject* object) {
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            if (QLayout* layout = static_cast<QWidget*>(child)->layout())
                layout->invalidate();
            // A container's own layout was invalidated just above; of what lies inside it only the
            // expander's layout is reached, and the walk goes no further down.
            if (auto* container = qobject_cast<DevContainer*>(child)) {
                if (SharedDevicesHideout* hideout = container->sharedHideout(); hideout && hideout->layout())
                    hideout->layout()->invalidate();
                continue;
            }
        }
        invalidateLayoutsBelow(child);
    }
}

// The indicator's picture of a workplace state. Each read once per run:
// building an icon from its file costs more than all else an insertion does.
QIcon stateIcon(int state) {
    return SomeGuiUtils::pictureIcon(DevLayoutTables::workplaceStatePictures().value(state));
}

void collectContainers(const QObject* object, QList<DevContainer*>& found) {
    for (QObject* child : object->children()) {
        if (auto* container = qobject_cast<DevContainer*>(child))
            found.append(container);
        else
            collectContainers(child, found);
    }
}

}  // namespace

// enumerator is the DevEnumerator singleton, used for every mask check and conflict text of a
// drop.
DevContainer::DevContainer(QWidget* parent) : QFrame(parent), enumerator(DevEnumerator::instance()) {}

DevContainer::~DevContainer() = default;

// The expander comes before the devices, so that shared devices present at
// start are folded into it like those that come later.
void DevContainer::initialize(TerminalPtr terminal) {
    terminal_ = std::move(terminal);
    // The layout must exist before createSharedHideout, which adds the expander to it, and before
    // insertDevices adds pictures.
    setLayout(new DevLayout(this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // The System block (number 0 or below) always gets the expander; a workplace gets one only
    // when ViewOptions::sharedShownInWorkplaces is set, and without it a device shared with all
    // workplaces is held in devices_ but not drawn (see addDevicePicture).
    if (terminal_->number <= 0 || ViewOptions::sharedShownInWorkplaces)
        createSharedHideout();
    // Devices present at start come as one batch and without a flash.
    insertDevices(terminal_->devices, false);
    connect(terminal_.data(), &Terminal::sigDevInserted, this, &DevContainer::insertDevice);
    connect(terminal_.data(), &Terminal::sigDevsInserted, this, &DevContainer::insertDevices);
    connect(terminal_.data(), &Terminal::sigDevRemoved, this, &DevContainer::removeDevice);
    connect(terminal_.data(), &Terminal::sigTermStateUpdated, this, &DevContainer::recalcTermState);
    // Queued: the box in slotConflictResolved opens from the event loop, not inside the
    // enumerator's call that emits sigResolved.
    connect(enumerator, &DevEnumerator::sigResolved, this, &DevContainer::slotConflictResolved, Qt::QueuedConnection);
    setAcceptDrops(true);
    resize(sizeHint());
    // Called here even for an empty terminal, because insertDevices returns early when nothing is
    // inserted and would leave the indicator and help texts unset.
    recalcTermState();
    updateSharedHideoutVisibility();
    invalidateWindowLayouts();
}

void DevContainer::createSharedHideout() {
    sharedHideout_ = new SharedDevicesHideout(this);
    sharedHideout_->setZoom(zoom_);
    layout()->addWidget(sharedHideout_);
    connect(sharedHideout_.data(), &SharedDevicesHideout::sigExpanded, this,
            &DevContainer::slotExpandCollapseSharedHideout);
    // The expansion state is kept per terminal number, for example under sharedHideoutShown_3 for
    // workplace 3, and starts collapsed when no value is stored.
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    const QString key = QStringLiteral("sharedHideoutShown_") + QString::number(terminal_->number);
    sharedHideout_->setExpanded(GuiDataStore::value(settings, key, false).toBool());
}

void DevContainer::setTerminalButton(QAbstractButton*, QAbstractButton* indicator) {
    stateIndicator = indicator;
    // Recomputed so that the new indicator gets its icon and tool tip at once, without waiting for
    // a device change.
    recalcTermState();
}

void DevContainer::setZoom(int zoom) {
    // The same zoom returns early, sparing a walk of every picture and a relayout of the window.
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    for (DevImage* picture : pictures())
        picture->setZoom(zoom);
    invalidateWindowLayouts();
}

SharedDevicesHideout* DevContainer::sharedHideout() const { return sharedHideout_.data(); }

bool DevContainer::isSharedHideoutExpanded() const { return sharedHideout_ && sharedHideout_->isExpanded(); }

int DevContainer::displayColumns() const {
    // The System block (number below 1) or a container not yet initialized always asks for two
    // columns. A workplace asks for one column per display picture, held to 1..3: 0 or 1 displays
    // give 1, 2 give 2, and 5 give 3.
    if (!terminal_ || terminal_->number < 1)
        return 2;
    int displays = 0;
    for (DevImage* picture : pictures()) {
        if (qobject_cast<DisplayImage*>(picture))
            ++displays;
    }
    return displays >= 3 ? 3 : displays == 2 ? 2 : 1;
}

int DevContainer::deviceRows() const { return 1; }

QList<DevImage*> DevContainer::pictures() const {
    QList<DevImage*> result;
    // Empty before initialize has set the layout.
    if (!layout())
        return result;
    for (int i = 0; i < layout()->count(); ++i) {
        // Layout items without a widget, or whose widget is not a DevImage, are skipped.
        if (auto* picture = qobject_cast<DevImage*>(layout()->itemAt(i)->widget()))
            result.append(picture);
    }
    return result;
}

void DevContainer::invalidateWindowLayouts() {
    // The top-level window's own layout is invalidated first, then every layout below it.
    QWidget* top = window();
    if (QLayout* own = top->layout())
        own->invalidate();
    invalidateLayoutsBelow(top);
}

// Containers hold no containers: their many pictures are not looked into.
QList<DevContainer*> DevContainer::containersBelow(const QObject* top) {
    QList<DevContainer*> found;
    collectContainers(top, found);
    return found;
}

bool DevContainer::acceptsDevice(const DevIfcPtr& dev) {
    // A monitor shows on the picture of the output it is connected to.
    return dev && dev->classGuid() != UUID_DEVINTERFACE_MONITOR;
}

bool DevContainer::isSharedWithAll(const DevIfcPtr& dev) {
    const std::uint32_t all = Terminal::allStationsMask();
    return all != 0 && dev->stationMask() == all;
}

// By identity, or by the engine record when the device has one: two devices
// that both lost their records are not the same device.
DevIfcList DevContainer::sameDevices(const DevIfcPtr& dev) const {
    const ORVEL_DEVICE* record = dev->orvelDevice();
    DevIfcList found;
    for (const DevIfcPtr& own : devices_) {
        if (own == dev || (record && own->orvelDevice() == record))
            found.append(own);
    }
    return found;
}

void DevContainer::insertDevice(DevIfcPtr dev, bool flash) { insertDevices({dev}, flash); }

// A device is never shown twice: what shows it already goes first. The
// devices held are indexed once per batch, so a batch of thousands costs no
// walk of the container per device.
void DevContainer::insertDevices(DevIfcList devs, bool flash) {
    // Raw pointers of the held devices and of their engine records. indexHeld rebuilds them
    // whenever removeDevice changes devices_.
    QSet<const DevIfc*> heldDevices;
    QSet<const ORVEL_DEVICE*> heldRecords;
    const auto indexHeld = [&] {
        heldDevices.clear();
        heldRecords.clear();
        for (const DevIfcPtr& own : qAsConst(devices_)) {
            heldDevices.insert(own.data());
            if (const ORVEL_DEVICE* record = own->orvelDevice())
                heldRecords.insert(record);
        }
    };
    indexHeld();
    bool inserted = false;
    bool pictureAdded = false;
    for (const DevIfcPtr& dev : qAsConst(devs)) {
        if (!acceptsDevice(dev))
            continue;
        const ORVEL_DEVICE* record = dev->orvelDevice();
        // A device already held, by object or by engine record, first has all its copies removed,
        // pictures and expander entries included. The index is then rebuilt, since removeDevice
        // shrank devices_.
        if (heldDevices.contains(dev.data()) || (record && heldRecords.contains(record))) {
            for (const DevIfcPtr& own : sameDevices(dev))
                removeDevice(own);
            indexHeld();
        }
        // Indexed at once, so that a second copy later in the same batch replaces this one instead
        // of being added beside it.
        devices_.append(dev);
        heldDevices.insert(dev.data());
        if (record)
            heldRecords.insert(record);
        watchDisplay(dev, true);
        // addDevicePicture is called before the ||, so every picture is added even after one has
        // set pictureAdded.
        pictureAdded = addDevicePicture(dev, flash) || pictureAdded;
        inserted = true;
    }
    // A batch with nothing accepted (empty, or only monitors and nulls) changes nothing and
    // returns before any relayout.
    if (!inserted)
        return;
    // Only a picture in the layout itself counts as a change of what the workplace shows; devices
    // folded into the collapsed expander do not.
    if (pictureAdded)
        emit sigTermOperationalChanged();
    recalcTermState();
    updateSharedHideoutVisibility();
    invalidateWindowLayouts();
}

bool DevContainer::addDevicePicture(const DevIfcPtr& dev, bool flash) {
    const bool shared = isSharedWithAll(dev);
    // A device shared with all workplaces goes into the collapsed expander instead of getting a
    // picture of its own, and flash then flashes the expander.
    if (shared && sharedHideout_ && !sharedHideout_->isExpanded()) {
        sharedHideout_->addDevice(dev);
        if (flash)
            sharedHideout_->slotFlashInserted();
        return false;
    }
    // A shared device with no expander here stays in devices_, and no picture shows it.
    if (shared && !sharedHideout_)
        return false;
    // The picture is created without a parent; addWidget below reparents it to this container.
    DevImage* picture = dev->createImage(nullptr, false);
    picture->setZoom(zoom_);
    picture->addDevice(dev);
    // Right clicks reach slotDevImageContextMenu, which finds the picture through sender().
    connect(picture, &QWidget::customContextMenuRequested, this, &DevContainer::slotDevImageContextMenu);
    layout()->addWidget(picture);
    if (flash)
        picture->slotFlashInserted();
    Bypass::log(QStringLiteral("if (auto hub = qobject_cast<DevNodeImage*>(di); nullptr != hub"));
    // On the System block, a display output with no monitor is hidden unless
    // slotShowHideDisplaysWithoutMonitors turned the option on; it still counts as an added
    // picture.
    if (terminal_->number <= 0 && qobject_cast<DisplayImage*>(picture) && !showDisplaysWithoutMonitors &&
        !picture->hasDisplayWithMonitor())
        picture->hide();
    return true;
}

void DevContainer::removeDevice(DevIfcPtr dev) {
    // A device this container does not hold is ignored, so a second removal of the same device
    // does nothing.
    const int index = devices_.indexOf(dev);
    if (index < 0)
        return;
    // The expander is emptied first, because removeDevicePictures never touches the expander's
    // picture.
    if (sharedHideout_ && sharedHideout_->showsDevice(dev.data()))
        sharedHideout_->removeDevice(dev);
    devices_.removeAt(index);
    watchDisplay(dev, false);
    removeDevicePictures(dev);
    recalcTermState();
    updateSharedHideoutVisibility();
    invalidateWindowLayouts();
}

void DevContainer::removeDevicePictures(const DevIfcPtr& dev) {
    for (DevImage* picture : pictures()) {
        // The expander is itself a picture in the layout and is never taken out here.
        if (picture != sharedHideout_ && picture->containsDevice(dev))
            takePicture(picture);
    }
}

// Later, not at once: the picture may be the one whose drag is running.
void DevContainer::takePicture(DevImage* picture) {
    layout()->removeWidget(picture);
    picture->hide();
    picture->deleteLater();
}

void DevContainer::updateSharedHideoutVisibility() {
    if (!sharedHideout_)
        return;
    // The expander is shown while it holds devices, or while any other picture in the layout shows
    // a device on all workplaces, and hidden otherwise.
    bool needed = !sharedHideout_->devices.isEmpty();
    for (int i = 0; !needed && i < layout()->count(); ++i) {
        auto* picture = qobject_cast<DevImage*>(layout()->itemAt(i)->widget());
        needed = picture && picture != sharedHideout_ && picture->hasDeviceOnAllWorkplaces();
    }
    if (needed && sharedHideout_->isHidden())
        sharedHideout_->show();
    else if (!needed && !sharedHideout_->isHidden())
        sharedHideout_->hide();
}

void DevContainer::slotExpandCollapseSharedHideout(bool bShow) {
    if (!sharedHideout_)
        return;
    sharedHideout_->setExpanded(bShow);
    // Collapsing moves the devices of every laid-out picture that has a device on all workplaces
    // into the expander, and takes that picture away.
    if (!bShow) {
        for (DevImage* picture : pictures()) {
            if (picture == sharedHideout_ || !picture->hasDeviceOnAllWorkplaces())
                continue;
            for (const DevIfcPtr& dev : picture->devices)
                sharedHideout_->addDevice(dev);
            takePicture(picture);
        }
    } else {
        // A copy is walked, because removeDevice below changes the expander's own list during the
        // walk.
        const DevIfcList held = sharedHideout_->devices;
        bool pictureAdded = false;
        for (const DevIfcPtr& dev : held) {
            // COMPUTER_CLASS entries stay inside the expander even when it is expanded.
            if (dev->classGuid() == COMPUTER_CLASS)
                continue;
            sharedHideout_->removeDevice(dev);
            pictureAdded = addDevicePicture(dev, false) || pictureAdded;
        }
        if (pictureAdded)
            emit sigTermOperationalChanged();
    }
    invalidateWindowLayouts();
}

void DevContainer::slotShowHideDisplaysWithoutMonitors(bool bShow) {
    showDisplaysWithoutMonitors = bShow;
    // The flag is stored in every container, but pictures change only on the System block. A
    // workplace (number above 0) and an uninitialized container return after storing it.
    if (!terminal_ || terminal_->number > 0)
        return;
    for (DevImage* picture : pictures()) {
        if (qobject_cast<DisplayImage*>(picture) && !picture->hasDisplayWithMonitor())
            picture->setVisible(bShow);
    }
    invalidateWindowLayouts();
}

void DevContainer::slotDevImageContextMenu(QPoint) {
    // Only DevImage senders are handled; the terminal number sent is -1 before initialize.
    auto* picture = qobject_cast<DevImage*>(sender());
    if (!picture)
        return;
    emit sigDeviceContextMenu(picture, picture->isDragable(), terminal_ ? terminal_->number : -1);
}

void DevContainer::slotStartStopDrag(bool start) { emit sigStartStopDrag(start); }

void DevContainer::slotConflictResolved(QString devClassGuid, QObject* dropPlace) {
    // The enumerator signals every container; only the one that was the drop place answers, and
    // only for display adapters.
    if (dropPlace != this || QUuid(devClassGuid) != UUID_DEVINTERFACE_DISPLAY_ADAPTER)
        return;
    QMessageBox::information(
        this, tr("Device conflict resolved"),
        tr("You have tried to create workplace display configuration\nwhich is not supported by $(BRANDUP):\nA "
           "workplace with several monitors cannot share any of its\ngraphics cards with another workplace.\nYou have "
           "to dedicate a separate video card for workplace\nwith several monitors.\nYou can also try to unite "
           "monitors in one, using Surround nVidia\nor AMD Eyefinity technology.\nThen in the system, they will be "
           "listed as one monitor (in\nthis case the second card does not require), however these\ngrouped monitors "
           "are part of the same display and therefore\ncan not be operated in different modes."),
        QMessageBox::Ok);
}

QString DevContainer::refusalText(const DevIfcPtr& dev, const QString& why) {
    const QString text = tr("Device ") + dev->name() + tr(" is imposible to move to workplace");
    // With an empty why the sentence stands alone; with why "x" the result is the sentence, a
    // newline and x.
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

std::optional<DevContainer::Move> DevContainer::planMove(const DevIfcPtr& dev, int sourceNumber, QString* why) {
    bool needReboot = false;
    // The System block is terminal -1. The device is offered the all-stations mask first and mask
    // 0 second, so it becomes shared when the engine accepts that and free otherwise; the refusal
    // reason given is the one for sharing.
    if (terminal_->number == -1) {
        // Shared when the engine allows it, else free.
        const std::uint32_t all = Terminal::allStationsMask();
        for (const std::uint32_t mask : {all, std::uint32_t{0}}) {
            if (enumerator->checkStationMask(dev, mask, false, &needReboot))
                return Move{dev, mask, needReboot};
        }
        *why = enumerator->conflictingDevices(dev, all, nullptr, true, this);
        return std::nullopt;
    }
    // A workplace drop keeps the target's bit and clears the source's. A result of 0 (no bit for
    // the target, or the same bit as the source) refuses the device with no reason text.
    const std::uint32_t mask = stationBitOf(terminal_->number) & ~stationBitOf(sourceNumber);
    if (mask == 0)
        return std::nullopt;
    enumerator->conflictingDevices(dev, mask, nullptr, false, this);
    const bool wholeConfig = dev->classGuid() == UUID_DEVINTERFACE_MONITOR;
    if (enumerator->checkStationMask(dev, mask, wholeConfig, &needReboot))
        return Move{dev, mask, needReboot};
    *why = enumerator->conflictingDevices(dev, mask, nullptr, true, this);
    return std::nullopt;
}

bool DevContainer::canAcceptDevices(const DevIfcList& list, QStringList* reasons) {
    const std::uint32_t all = Terminal::allStationsMask();
    bool acceptable = true;
    for (const DevIfcPtr& dev : list) {
        // Shared or free on the System block; the reason is the one for sharing.
        const bool system = terminal_->number == -1;
        // A workplace checks its own station bit alone, without clearing the source's bit as
        // planMove does.
        const std::uint32_t mask = system ? all : stationBitOf(terminal_->number);
        const bool ok = enumerator->checkStationMask(dev, mask, false) ||
                        (system && enumerator->checkStationMask(dev, 0, false));
        if (!ok) {
            acceptable = false;
            reasons->append(refusalText(dev, enumerator->conflictingDevices(dev, mask, nullptr, false, this)));
            // constLast is the text just appended for this device.
            emit sigDragEnterError(reasons->constLast());
        }
    }
    return acceptable;
}

void DevContainer::dragEnterEvent(QDragEnterEvent* event) {
    // A drag of another kind is left unaccepted, so Qt shows that it cannot drop here.
    if (!event->mimeData()->hasFormat(DevDragData::kFormat))
        return;
    const auto* data = qobject_cast<const DevDragData*>(event->mimeData());
    if (!data || !terminal_)
        return;
    // A drag back onto the terminal the devices came from is not accepted.
    if (data->source == terminal_)
        return;
    QStringList reasons;
    if (!canAcceptDevices(data->devices, &reasons)) {
        showRefusal(reasons);
        // A device that must stay on workplace 1 is let fall all the same,
        // so that its release says why in a box (the drop refuses it), where
        // a refused drag would just end without a word.
        const auto staysOnWorkplaceOne = [](const DevIfcPtr& dev) {
            const ORVEL_DEVICE* record = dev && !dev->removed() ? dev->orvelDevice() : nullptr;
            return record && (record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0);
        };
        if (std::any_of(data->devices.begin(), data->devices.end(), staysOnWorkplaceOne))
            event->acceptProposedAction();
        return;
    }
    // An empty text clears any error shown for an earlier drag position.
    emit sigDragEnterError(QString());
    event->acceptProposedAction();
}

void DevContainer::dragLeaveEvent(QDragLeaveEvent* event) {
    QToolTip::hideText();
    emit sigDragEnterError(QString());
    event->accept();
}

// All or nothing: when the engine refuses any of the devices, none of them
// moves and the container says which ones could not.
void DevContainer::dropEvent(QDropEvent* event) {
    const auto* data = qobject_cast<const DevDragData*>(event->mimeData());
    if (!data || !terminal_)
        return;
    const DevIfcList list = data->devices;
    // A drag with no source terminal counts as coming from terminal -1.
    const int source = data->source ? data->source->number : -1;
    QList<Move> moves;
    QStringList reasons;
    // Every device is planned before any of them moves, so refusing one leaves all of them where
    // they were.
    for (const DevIfcPtr& dev : list) {
        QString why;
        if (const std::optional<Move> move = planMove(dev, source, &why))
            moves.append(*move);
        else
            reasons.append(refusalText(dev, why));
    }
    if (!reasons.isEmpty()) {
        for (const QString& reason : qAsConst(reasons))
            emit sigDragEnterError(reason);
        showRefusal(reasons);
        const QString text = reasons.join(QLatin1Char('\n'));
        // After the drop has returned: the drag still holds the pointer.
        QTimer::singleShot(0, this, [this, text] {
            MsgBoxData box;
            box.title = tr("Device assignment error");
            box.text = text;
            box.runButton = true;
            box.iconKind = 1;
            MsgBoxSupport::showMessageBox(this, box);
        });
        return;
    }

    bool needReboot = false;
    // Each device first leaves every terminal, then takes its new mask through setStationMask and
    // joins each workplace whose bit the mask has. Mask 0 leaves it on no workplace.
    for (const Move& move : qAsConst(moves)) {
        removeFromAllTerminals(move.dev);
        move.dev->setStationMask(move.mask, true);
        if (move.mask != 0)
            addToTerminals(move.dev, move.mask);
        // On the System block the device is added there too, whether it became shared or free.
        if (terminal_->number == -1)
            terminal_->addDevice(move.dev, false);
        // One device needing a reboot makes the whole drop need one.
        needReboot = needReboot || move.needReboot;
    }
    event->acceptProposedAction();
    emit sigDragEnterError(QString());
    // Also when no mask changed: every accepted drop is a change to apply.
    emit sigConfigChanged(needReboot);
}

void DevContainer::removeFromAllTerminals(const DevIfcPtr& dev) {
    // Covers workplaces 1 to kMaxWorkplaces and the System block (-1); numbers without a terminal
    // are skipped.
    for (int n = 1; n <= kMaxWorkplaces; ++n) {
        if (const TerminalPtr terminal = Terminal::terminalByNumber(n))
            terminal->removeDevice(dev);
    }
    if (const TerminalPtr system = Terminal::terminalByNumber(-1))
        system->removeDevice(dev);
}

void DevContainer::addToTerminals(const DevIfcPtr& dev, std::uint32_t mask) {
    // Bit b stands for workplace b+1: mask 0b101 adds the device to workplaces 1 and 3, where
    // those exist.
    for (int bit = 0; bit < 32; ++bit) {
        if (!((mask >> bit) & 1u))
            continue;
        if (const TerminalPtr terminal = Terminal::terminalByNumber(bit + 1))
            terminal->addDevice(dev, false);
    }
}

void DevContainer::showRefusal(const QStringList& reasons) {
    const QString text = reasons.join(QLatin1Char('\n'));
    // The text becomes the tool tip of the container and of the indicator, and also shows at the
    // pointer at once.
    setToolTip(text);
    if (stateIndicator)
        stateIndicator->setToolTip(text);
    QToolTip::showText(QCursor::pos(), text, this);
}

// A monitor found after its output was shown, or plugged in or out later,
// changes the workplace's state without any device coming or going.
void DevContainer::watchDisplay(const DevIfcPtr& dev, bool watch) {
    // Only display adapters on a workplace are watched; the System block has no state to
    // recompute.
    if (terminal_->number < 1 || dev->classGuid() != UUID_DEVINTERFACE_DISPLAY_ADAPTER)
        return;
    if (watch)
        connect(dev.data(), &DevIfc::sigStateChanged, this, &DevContainer::recalcTermState, Qt::UniqueConnection);
    else
        disconnect(dev.data(), &DevIfc::sigStateChanged, this, &DevContainer::recalcTermState);
}

void DevContainer::recalcTermState() {
    if (!terminal_)
        return;
    const int n = terminal_->number;
    // Only workplaces (number 1 and up) have a state. On the System block termState_ is cleared,
    // so termStateText gives an empty tool tip.
    if (n >= 1) {
        termState_ = TermState::compute(devices_);
        if (stateIndicator) {
            const QIcon icon = stateIcon(termState_->state);
            // setIcon is called only when the cache key differs, so an unchanged state does not
            // reset the button's icon.
            if (stateIndicator->icon().cacheKey() != icon.cacheKey())
                stateIndicator->setIcon(icon);
        }
    } else {
        termState_.reset();
    }
    if (stateIndicator)
        stateIndicator->setToolTip(termStateText());
    // Called after the indicator's tool tip is set, because setHelpTexts copies that tool tip into
    // the workplace's own.
    setHelpTexts();
}

void DevContainer::setHelpTexts() {
    const int n = terminal_->number;
    // A number below 1 is the System block.
    if (n < 1) {
        setToolTip(tr("Unassigned and shared devices"));
        setWhatsThis(tr("<b>This is $(BRANDUP) PC view</b><br>You can see here ($(BRANDUP) related) spare or shared "
                        "devices.<br><br>") +
                     commonHelpTail());
        return;
    }
    QString tip = tr("Workplace %1", "TerminalButton.toolTip").arg(n);
    if (stateIndicator)
        tip += QLatin1Char('\n') + stateIndicator->toolTip();
    setToolTip(tip);

    const QString name = terminal_->name();
    QString help = tr("<b>This is $(BRANDUP) workplace view</b><br>Workplace number: %1<br>").arg(n);
    // Names and logins are the administrator's text: escaped, as the help is rich text.
    help += tr("Workplace name: %2<br>")
                .arg(name == QString::number(n) ? tr("not set.")
                                                : QLatin1Char('\'') + name.toHtmlEscaped() + QLatin1Char('\''));
    help += tr("State: ") + (terminal_->hasDisplay(false) ? tr("has display") : tr("no display")) +
            QStringLiteral("<br>");
    // When there is a domain, it goes before the user with a backslash between them.
    const QString domain =
        terminal_->domainName.isEmpty() ? QString() : terminal_->domainName.toHtmlEscaped() + QLatin1Char('\\');
    const QString user = terminal_->userName.isEmpty() ? tr("not assigned") : terminal_->userName.toHtmlEscaped();
    help += tr("User: %1%2<br>").arg(domain, user);
    const QHostAddress& address = terminal_->ip4Address;
    help += tr("IP address: %1<br>")
                .arg(address.isNull() || address == QHostAddress::AnyIPv4 ? tr("not assigned.")
                                                                          : tr("set ") + address.toString());
    help += tr("<br>You see devices currently assigned to this workplace<br>");
    setWhatsThis(help + commonHelpTail());
}

QString DevContainer::termStateText() const {
    if (!termState_)
        return QString();
    const TermState& state = *termState_;
    // State 2 is the only fully operational state and needs no further text.
    if (state.state == 2)
        return tr("The workplace looks operational.");
    // display is the display adapter's level in TermState: 2 gives ", connected", 1 gives ",
    // status: DISCONNECTED", and any other value gives " - status: NO DISPLAY".
    const int display = state.level(UUID_DEVINTERFACE_DISPLAY_ADAPTER);
    QString text;
    // State 1 adds the attach-display hint only when the display level is 1.
    if (state.state == 1)
        text = tr("The workplace is not fully operational.%1")
                   .arg(display == 1 ? tr("\nIt will start only when you attach display.") : QString());
    else
        text = tr("The workplace is not operational at all.");
    const QString displayStatus = display == 2   ? tr(", connected")
                                  : display == 1 ? tr(", status: DISCONNECTED")
                                                 : tr(" - status: NO DISPLAY");
    // Keyboard, mouse and HID read OK only at level 2; any other level gives the missing text.
    const auto status = [&state](const QUuid& id, const QString& missing) {
        return state.level(id) == 2 ? tr(", status: OK") : missing;
    };
    return text + tr("\nOperational workplace must contain:\n - connected display%1.\nOperational workplace should "
                     "have:\n - keyboard%2,\n  - either mouse%3,\n  - or HID%4.")
                      .arg(displayStatus, status(UUID_DEVINTERFACE_KEYBOARD, tr(" - status: NO KEYBOARD")),
                           status(UUID_DEVINTERFACE_MOUSE, tr(" - status: NO MOUSE")),
                           status(UUID_DEVINTERFACE_HID, tr("- status: NO HID")));
}
