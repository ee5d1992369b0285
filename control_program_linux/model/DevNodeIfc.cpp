/*
 * Models a USB hub that keeps its children sorted by device address and derives its own activity
 * from which children are in use. It reads its port count, USB version and container identifier
 * from its engine record once constructed. Changing its mask first snapshots the effective mask of
 * every descendant and applies the change. It then moves display outputs and later-workplace own
 * masks, and reports to the enumerator each descendant whose effective mask moved. Its description
 * grows video lines chosen by videoHubKind_.
 */
#include "model/DevNodeIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "views/DevNodeImage.h"

#include <QCoreApplication>

using namespace DevClassIds;

DevNodeIfc::DevNodeIfc(const QString& key) : DevIfc(key) {
    setProperty("helpctx", QStringLiteral("glo_devdevnode"));
}

DevNodeIfc::~DevNodeIfc() = default;

DevIfc* DevNodeIfc::create(const QString& key) { return new DevNodeIfc(key); }

QUuid DevNodeIfc::classGuid() const { return UUID_DEVINTERFACE_USB_HUB; }

QString DevNodeIfc::description() {
    QString videoText;
    switch (videoHubKind_) {
    case 1: videoText = QCoreApplication::translate("DevNodeIfc", "\nUSB Video"); break;
    case 2: videoText = QCoreApplication::translate("DevNodeIfc", "\nDisplayLink Video"); break;
    case 3: videoText = QCoreApplication::translate("DevNodeIfc", "\nQuanta PC+1 Video"); break;
    // Kind 0 or any value other than 1 to 3 gives the plain base description.
    default: return DevIfc::description();
    }
    // hubType_ is BCD, so shifting by 8 leaves the major version: 0x300 gives "USB-3".
    videoText += QCoreApplication::translate("DevNodeIfc", "\n USB-%1").arg(hubType_ >> 8);
    // The closing newline, like the inner ones, becomes ';' in descriptionLine.
    return DevIfc::description() + videoText + QLatin1Char('\n');
}

QString DevNodeIfc::whatsThisText() {
    return classWhatsThis(QCoreApplication::translate(
        "DevNodeIfc",
        "<b>%1</b><br>This class represents USB Hubs<br>Gray dots show level of connection:<br>    no dot - USB root "
        "hub<br>    1 dot - USB connnected to root hub<br>    2 dot - USB connected to USB connecte to root hub<br>  "
        "  and so on"));
}

DevIfcList DevNodeIfc::descendants() const {
    DevIfcList result;
    // Iterates over a copy, so the walk sees the list as it was at the call.
    const DevIfcList children = children_;
    for (const DevIfcPtr& child : children) {
        result.append(child);
        if (auto* hub = qobject_cast<DevNodeIfc*>(child.data()))
            result.append(hub->descendants());
    }
    return result;
}

void DevNodeIfc::setStationMask(std::uint32_t mask, bool toEngine) {
    const DevIfcList below = descendants();
    // The snapshot must come before the base call, because a descendant's effective mask reads
    // this hub's mask through the chain.
    for (const DevIfcPtr& dev : below)
        dev->setMaskSnapshot(dev->stationMask());

    DevIfc::setStationMask(mask, toEngine);

    // A display output cannot be shared: a hub given to every workplace parks
    // its outputs on the first one.
    const std::uint32_t all = Terminal::allStationsMask();
    for (const DevIfcPtr& dev : below) {
        if (dev->classGuid() == UUID_DEVINTERFACE_DISPLAY_ADAPTER)
            dev->setStationMask(mask == all ? 1u : mask, toEngine);
    }
    // Below a hub that decides, a device counts for the hub's workplace. The
    // service attaches a device whose own mask names a later workplace to
    // that workplace's seat all the same, so such an own mask follows the
    // hub; one of the first workplace, or none, is never attached and stays.
    const std::uint32_t deciding = stationMask();
    if (toEngine && deciding != all) {
        for (const DevIfcPtr& dev : below) {
            const std::uint32_t own = dev->ownStationMask();
            // With deciding 0b010: an own mask of 0b100 becomes 0b010, while 0b001, 0b101 or 0
            // stay. The qualified call skips a child hub's override, so it does not cascade again.
            if (dev->classGuid() != UUID_DEVINTERFACE_DISPLAY_ADAPTER && own != 0 && (own & 1u) == 0 &&
                own != deciding)
                dev->DevIfc::setStationMask(deciding, true);
        }
    }

    DevEnumerator* enumerator = DevEnumerator::instance();
    // Comparing only after every change reports each descendant once, with its final mask.
    for (const DevIfcPtr& dev : below) {
        const std::uint32_t now = dev->stationMask();
        if (now != dev->maskSnapshot())
            enumerator->slotStationMaskChangedDueHubAssignment(dev, dev->maskSnapshot(), now);
    }
    for (const DevIfcPtr& dev : below)
        dev->refreshTips();
}

void DevNodeIfc::deviceConstructed() {
    // Without a record the fields keep their defaults, such as hub type 0x200.
    ORVEL_DEVICE* record = orvelDevice();
    if (!record)
        return;
    setNumOfPorts(record->u.Hub.NumberOfPorts);
    setHubType(record->u.Hub.UsbVersion);
    ORVEL_GUID containerId;
    // The hub's raw GUID bytes are copied into an ORVEL_GUID so they can be converted to a QUuid.
    std::copy(std::begin(record->u.Hub.HubGuid), std::end(record->u.Hub.HubGuid), containerId.Bytes);
    setContainerId(toQUuid(containerId));
}

DevImage* DevNodeIfc::createImage(QWidget* parent, bool flag) {
    auto* image = new DevNodeImage(parent, flag, this);
    // The image redraws whenever the hub type or video kind changes.
    connect(this, SIGNAL(sigImageChangeRequired()), image, SLOT(slotDevImageChangeRequired()));
    return image;
}

// A hub is in use while any device below it is: one child going quiet says
// nothing of the others. A hub below it tells of its own children.
void DevNodeIfc::childActivityChanged(bool on, DevIfcPtr child) {
    // A null child, as toDevIfcPtr can give, sets the hub's activity directly.
    if (!child) {
        setActivity(on);
        return;
    }
    // A set keyed by pointer, so a repeated "on" counts once. With two children active, one going
    // quiet leaves the hub active.
    if (on)
        activeChildren_.insert(child.data());
    else
        activeChildren_.remove(child.data());
    setActivity(!activeChildren_.isEmpty());
}

std::uint16_t DevNodeIfc::vendorId() {
    const ORVEL_DEVICE* record = orvelDevice();
    // 0 when there is no record; productId does the same.
    return record ? record->u.Hub.VendorId : 0;
}

std::uint16_t DevNodeIfc::productId() {
    const ORVEL_DEVICE* record = orvelDevice();
    return record ? record->u.Hub.ProductId : 0;
}

void DevNodeIfc::setNumOfPorts(std::uint32_t count) {
    // Equal counts emit nothing; otherwise both the old and new counts are sent.
    if (count == numOfPorts_)
        return;
    const std::uint32_t old = numOfPorts_;
    numOfPorts_ = count;
    emit sigNumOfPortsChanged(old, count);
    emit sigNameChanged();
}

void DevNodeIfc::setHubType(USB_HUB_TYPE type) {
    const USB_HUB_TYPE before = hubType_;
    hubType_ = type;
    if (before == type)
        return;
    emit sigHubTypeChanged(before, type);
    emit sigImageChangeRequired();
    emit sigNameChanged();
}

void DevNodeIfc::setContainerId(const QUuid& id) { containerId_ = id; }

void DevNodeIfc::setVideoHubKind(int kind) {
    const int before = videoHubKind_;
    videoHubKind_ = kind;
    if (before == kind)
        return;
    emit sigImageChangeRequired();
    emit sigNameChanged();
}

DevIfcList DevNodeIfc::sameContainerHubs(USB_HUB_TYPE type) {
    DevIfcList result;
    // A null identifier matches nothing, and other hubs with null identifiers are skipped as well.
    if (containerId_.isNull())
        return result;
    const DevIfcList hubs = DevEnumerator::instance()->enumDevices(UUID_DEVINTERFACE_USB_HUB);
    for (const DevIfcPtr& dev : hubs) {
        auto* hub = qobject_cast<DevNodeIfc*>(dev.data());
        if (hub && hub->hubType_ == type && !hub->containerId_.isNull() && hub->containerId_ == containerId_)
            result.append(dev);
    }
    return result;
}

void DevNodeIfc::addChildDevice(DevIfcPtr child) {
    // The insert goes at the first child whose address is at least the new one's: with addresses 2
    // and 5, a child at 3 goes to index 1. A child already present is ignored.
    int index = 0;
    if (children_.isEmpty()) {
        children_.append(child);
    } else {
        if (children_.contains(child))
            return;
        index = children_.size();
        for (int i = 0; i < children_.size(); ++i) {
            if (children_[i]->devAddress() >= child->devAddress()) {
                index = i;
                break;
            }
        }
        children_.insert(index, child);
    }
    // A child hub keeps its own hub text; every other child takes this hub's text.
    if (child->classGuid() != UUID_DEVINTERFACE_USB_HUB)
        child->setHubText(hubText());
    emit sigDeviceInserted(child, index);
    emit sigNameChanged();
}

void DevNodeIfc::removeChildDevice(DevIfcPtr child) {
    const int index = children_.indexOf(child);
    // A child that is not listed is ignored.
    if (index < 0)
        return;
    children_.removeAt(index);
    // A device pulled out while in use leaves the hub to the others.
    if (activeChildren_.remove(child.data()))
        setActivity(!activeChildren_.isEmpty());
    emit sigDeviceRemoved(child, index);
    emit sigNameChanged();
}
