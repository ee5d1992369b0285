#include "model/DevEnumerator.h"

#include "foundation/DeviceClassIds.h"
#include "foundation/GuiLog.h"
#include "foundation/OrvelqvLibSingleton.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/Terminal.h"
#include "model/VideoCard.h"

#include <QSet>

using namespace DevClassIds;

namespace {

void trace(const char* text) { GuiLog::Log(GuiLog::trace) << text; }

QString textOf(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

}  // namespace

DevEnumerator* DevEnumerator::instance() {
    static DevEnumerator enumerator;
    return &enumerator;
}

QString DevEnumerator::deviceKey(const ORVEL_DEVICE* record) { return DevIfc::deviceKeyOf(record); }

DevIfcPtr DevEnumerator::findDevice(const QString& key) const { return devices_.value(key); }

DevIfcPtr DevEnumerator::deviceFor(const ORVEL_DEVICE* record) const { return findDevice(deviceKey(record)); }

DevIfcPtr DevEnumerator::createDevice(const ORVEL_DEVICE* constRecord) {
    // The engine's records are written in place (mask, names); the record
    // pointer the object keeps is the engine's own.
    auto* record = const_cast<ORVEL_DEVICE*>(constRecord);
    trace("DevEnumerator::createDevice");
    const std::uint32_t all = Terminal::allStationsMask();
    const QString key = deviceKey(record);
    const QUuid recordClass = DevIfc::classGuidOf(record);

    trace("DevEnumerator::createDevice DevIfc::createDevice");
    DevIfcPtr dev = DevIfc::createDevice(recordClass, key);
    trace("DevEnumerator::createDevice DevIfc::createDevice done");
    if (!dev) {
        GuiLog::Log(GuiLog::error) << "DevEnumerator::createDevice zero dip for dev\n" << constRecord;
        return dev;
    }

    trace("DevEnumerator::createDevice setOrvelDevice");
    dev->setOrvelDevice(record);
    ORVEL_DEVICE* parent = record->Parent;
    trace("DevEnumerator::createDevice setAddress");
    dev->setDevAddress(record->Address);

    if (auto* hub = qobject_cast<DevNodeIfc*>(dev.data())) {
        trace("DevEnumerator::createDevice is USB hub");
        hub->setNumOfPorts(record->u.Hub.NumberOfPorts);
    }

    QString name;
    if (record->Name && *record->Name) {
        trace("DevEnumerator::createDevice name is dev->Name");
        name = QString::fromUtf8(record->Name);
    } else {
        trace("DevEnumerator::createDevice name is stdDevName");
        name = DevIfc::standardName(recordClass, true);
    }
    trace("DevEnumerator::createDevice setName");
    dev->setName(name);
    trace("DevEnumerator::createDevice setPath");
    dev->setPath(textOf(record->Path));

    if (auto* display = qobject_cast<DisplayIfc*>(dev.data())) {
        trace("DevEnumerator::createDevice is DISPLAY_ADAPTER");
        const VideoCardPtr card = VideoCard::findOrCreate(record->u.Display.AdapterIndex);
        trace("DevEnumerator::createDevice found or created VideoCard");
        display->setSurfaceIndex(record->u.Display.OutputIndex);
        display->setVideoCard(card);
        display->setDisplayFlags(record->u.Display.Flags);
        trace("DevEnumerator::createDevice setWindowsOpenName");
        display->setWindowsOpenName(textOf(record->u.Display.OpenName));
        trace("DevEnumerator::createDevice addDisplay");
        card->addDisplay(dev);
        trace("DevEnumerator::createDevice addDisplay done");
    } else if (auto* monitor = qobject_cast<MonitorIfc*>(dev.data())) {
        trace("DevEnumerator::createDevice is MONITOR");
        const VideoCardPtr card = VideoCard::findOrCreate(record->u.Monitor.AdapterIndex);
        monitor->setDisplayIndex(record->u.Monitor.OutputIndex);
        if (record->u.Monitor.OutputIndex == 0)
            dev->setName(QString());
        monitor->setForcedDisplayIndex(record->u.Monitor.ForcedOutput);
        monitor->setVideoCard(card);
        trace("DevEnumerator::createDevice addMonitor");
        card->addMonitor(dev);
        trace("DevEnumerator::createDevice addMonitor done");
    }

    const std::uint32_t mask = record->StationsMask & all;
    // Without workplaces every mask would become 0: keep the stored
    // assignment rather than erase it.
    if (all != 0)
        record->StationsMask = mask;
    GuiLog::Log(GuiLog::trace) << "DevEnumerator::createDevice setStationMask " << textOf(record->Name)
                               << QString::number(mask, 2);
    dev->setStationMask(mask, false);
    trace("DevEnumerator::createDevice setStationMask done");

    // The engine links devices only to hub records; a parent of any other
    // class gives the device no hub.
    if (parent && DevIfc::classGuidOf(parent) == UUID_DEVINTERFACE_USB_HUB) {
        trace("DevEnumerator::createDevice node");
        DevIfcPtr parentDev = findDevice(deviceKey(parent));
        if (parentDev) {
            trace("DevEnumerator::createDevice node found");
        } else {
            trace("DevEnumerator::createDevice node createDevice");
            parentDev = createDevice(parent);
            trace("DevEnumerator::createDevice node createDevice done");
        }
        if (auto* hub = qobject_cast<DevNodeIfc*>(parentDev.data())) {
            trace("DevEnumerator::createDevice node setParentDevice");
            dev->setParentDevice(parentDev);
            trace("DevEnumerator::createDevice node addChildDevice");
            hub->addChildDevice(dev);
            trace("DevEnumerator::createDevice node addChildDevice done");
        }
    }

    trace("DevEnumerator::createDevice done");
    devices_.insert(key, dev);
    trace("DevEnumerator::createDevice pre deviceConstructed");
    dev->deviceConstructed();
    trace("DevEnumerator::createDevice post deviceConstructed");
    trace("DevEnumerator::createDevice done");
    return dev;
}

void DevEnumerator::initOrvelDeviceListFirst() {
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    if (engine->DeviceListFirst())
        return;
    trace("DevEnumerator::initOrvelDeviceListFirst DeviceListFirst==0");
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    if (engine->QueryDeviceListUpdates(&added, &removed) && removed) {
        trace("DevEnumerator::initOrvelDeviceListFirst has outDev. deleting");
        while (removed) {
            ORVEL_DEVICE* next = removed->Next;
            engine->OqvLocalFree(removed);
            removed = next;
        }
        trace("DevEnumerator::initOrvelDeviceListFirst has outDev. deleting done");
    }
}

void DevEnumerator::initDeviceList() {
    trace("DevEnumerator::initDeviceList");
    if (initialized_) {
        trace("DevEnumerator::initDeviceList initialized.return");
        return;
    }
    initOrvelDeviceListFirst();
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    if (engine->DeviceListFirst()) {
        initialized_ = true;
        trace("DevEnumerator::initDeviceList initialize=true");
    }
    trace("DevEnumerator::initDeviceList. iterate dev");
    // A hub is built early when a device below it comes first in the list;
    // it is announced when the pass reaches its own record, once.
    QSet<QString> announced;
    for (ORVEL_DEVICE* record = engine->DeviceListFirst(); record; record = record->Next) {
        GuiLog::Log(GuiLog::trace) << "DevEnumerator::initDeviceList dev is\n" << static_cast<const ORVEL_DEVICE*>(record);
        const QString key = deviceKey(record);
        DevIfcPtr dev = findDevice(key);
        if (!dev)
            dev = createDevice(record);
        trace("DevEnumerator::initDeviceList DevIfcPtr created");
        if (dev && !announced.contains(key)) {
            announced.insert(key);
            trace("DevEnumerator::initDeviceList DevIfcPtr emitting sigDevAdded");
            emit sigDevAdded(dev, false);
            trace("DevEnumerator::initDeviceList DevIfcPtr sigDevAdded emitted");
        }
    }
    trace("DevEnumerator::initDeviceList done");
}

DevIfcList DevEnumerator::enumDevices(const QUuid& classGuid, bool collect) {
    trace("DevEnumerator::enumDevices");
    if (!initialized_) {
        trace("DevEnumerator::enumDevices initDeviceList");
        initDeviceList();
        trace("DevEnumerator::enumDevices initDeviceList done");
    }
    DevIfcList result;
    if (collect) {
        for (const DevIfcPtr& dev : qAsConst(devices_)) {
            if (classGuid.isNull() || dev->classGuid() == classGuid)
                result.append(dev);
        }
    }
    trace("DevEnumerator::enumDevices done");
    return result;
}

void DevEnumerator::slotStationMaskChanged(DevIfcPtr dev, std::uint32_t newMask) {
    emit sigStationMaskChanged(dev, newMask, false);
}

void DevEnumerator::slotStationMaskChangedDueHubAssignment(DevIfcPtr dev, std::uint32_t oldMask,
                                                           std::uint32_t newMask) {
    emit sigStationMaskChangedDueHubAssignment(dev, oldMask, newMask, false);
}

QStringList deviceInfoLines(const ORVEL_DEVICE*) { return QStringList(); }

ORVEL_DEVICE* orvelDeviceOf(const DevIfcPtr& device) { return device ? device->orvelDevice() : nullptr; }
