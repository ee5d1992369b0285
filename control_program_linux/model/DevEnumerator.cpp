#include "model/DevEnumerator.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/GuiLog.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/Terminal.h"
#include "model/VideoCard.h"

using namespace DevClassIds;

namespace {

// Per device, thousands of times at start: written only when the log asks
// for traces.
bool tracing() { return GuiLog::severityPasses(GuiLog::trace, GuiLog::logMask()); }

void trace(const char* text) {
    if (tracing())
        GuiLog::Log(GuiLog::trace) << text;
}

QString textOf(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

// The AdapterIndex of the graphics card whose sound the record is; 0 for
// any other record.
int graphicsCardOfSound(const ORVEL_DEVICE* record) {
    const QUuid recordClass = DevIfc::classGuidOf(record);
    if (recordClass != UUID_DEVINTERFACE_AUDIO_RENDER && recordClass != UUID_DEVINTERFACE_AUDIO_CAPTURE)
        return 0;
    return record->u.Audio.AdapterIndex;
}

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

    dev->setBeingBuilt(true);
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
        monitor->setOrderKey(record->u.Monitor.MonitorOrder);
        monitor->setVideoCard(card);
        trace("DevEnumerator::createDevice addMonitor");
        card->addMonitor(dev);
        trace("DevEnumerator::createDevice addMonitor done");
    } else if (const int card = graphicsCardOfSound(record)) {
        VideoCard::findOrCreate(card)->addSoundCard(dev);
    }

    const std::uint32_t mask = record->StationsMask & all;
    // Without workplaces every mask would become 0: keep the stored
    // assignment rather than erase it.
    if (all != 0)
        record->StationsMask = mask;
    if (tracing()) {
        GuiLog::Log(GuiLog::trace) << "DevEnumerator::createDevice setStationMask " << textOf(record->Name)
                                   << QString::number(mask, 2);
    }
    dev->setStationMask(mask, false);
    savedMasks_.insert(key, record->StationsMask);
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
    dev->setBeingBuilt(false);
    devices_.insert(key, dev);
    activityIndexStale_ = true;
    if (built_)
        built_->append(dev);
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
    const bool changed = engine->QueryDeviceListUpdates(&added, &removed);
    activityIndexStale_ = activityIndexStale_ || changed;
    if (changed && removed) {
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
    DevIfcList batch;
    {
        // The cards set their outputs up once all monitors are known; the
        // window gets the batch after that, so no output announces a change
        // of state to a view that already shows it, once per output.
        const VideoCard::ReconfigurationHold hold;
        initOrvelDeviceListFirst();
        OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
        if (engine->DeviceListFirst()) {
            initialized_ = true;
            trace("DevEnumerator::initDeviceList initialize=true");
        }
        trace("DevEnumerator::initDeviceList. iterate dev");
        for (ORVEL_DEVICE* record = engine->DeviceListFirst(); record; record = record->Next) {
            if (tracing())
                GuiLog::Log(GuiLog::trace) << "DevEnumerator::initDeviceList dev is\n"
                                           << static_cast<const ORVEL_DEVICE*>(record);
            // A hub already built (and announced) for a device below it that
            // came first in the list is not built again.
            if (findDevice(deviceKey(record)))
                continue;
            const DevIfcList built = buildWithParents(record);
            trace("DevEnumerator::initDeviceList DevIfcPtr created");
            for (const DevIfcPtr& dev : built) {
                trace("DevEnumerator::initDeviceList DevIfcPtr emitting sigDevAdded");
                emit sigDevAdded(dev, false);
                trace("DevEnumerator::initDeviceList DevIfcPtr sigDevAdded emitted");
            }
            batch += built;
        }
    }
    if (!batch.isEmpty())
        emit sigDevsAdded(batch, false);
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

DevIfcList DevEnumerator::buildWithParents(const ORVEL_DEVICE* record) {
    DevIfcList built;
    built_ = &built;
    createDevice(record);
    built_ = nullptr;
    return built;
}

void DevEnumerator::checkDevChanges() {
    if (!initialized_) {
        initDeviceList();
        return;
    }
    const VideoCard::ReconfigurationHold hold;
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    if (engine->QueryDeviceListUpdates(&added, &removed)) {
        activityIndexStale_ = true;
        // Removals first: a device that left and came back in the same poll
        // is let go and then built anew.
        while (removed) {
            ORVEL_DEVICE* next = removed->Next;
            const QString key = deviceKey(removed);
            if (const DevIfcPtr dev = devices_.value(key)) {
                removeDevice(dev);
                devices_.remove(key);
            }
            savedMasks_.remove(key);
            engine->OqvLocalFree(removed);
            removed = next;
        }
        DevIfcList batch;
        for (ORVEL_DEVICE* record = added; record; record = record->Next) {
            if (devices_.contains(deviceKey(record)))
                continue;
            // A record of a class without objects is left in the engine's
            // list unmirrored and not announced.
            const DevIfcList built = buildWithParents(record);
            for (const DevIfcPtr& dev : built)
                emit sigDevAdded(dev, true);
            batch += built;
        }
        if (!batch.isEmpty())
            emit sigDevsAdded(batch, true);
    }
    refreshChangedRecords();
}

void DevEnumerator::refreshChangedRecords() {
    for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        const QUuid recordClass = DevIfc::classGuidOf(record);
        if (recordClass == UUID_DEVINTERFACE_DISPLAY_ADAPTER) {
            ORVEL_DISPLAY_PART& part = record->u.Display;
            if (part.CurrentOpenName == part.OpenName)
                continue;
            part.OpenName = part.CurrentOpenName;
            if (auto* display = qobject_cast<DisplayIfc*>(deviceFor(record).data()))
                display->setWindowsOpenName(textOf(part.OpenName));
        } else if (recordClass == UUID_DEVINTERFACE_MONITOR) {
            ORVEL_MONITOR_PART& part = record->u.Monitor;
            // The fields first: the object is looked up by its key only for a
            // record that changed, once in a while among thousands each second.
            if (part.CurrentName == record->Name && part.CurrentOutput == part.OutputIndex)
                continue;
            const DevIfcPtr dev = deviceFor(record);
            auto* monitor = qobject_cast<MonitorIfc*>(dev.data());
            if (!monitor)
                continue;
            bool changed = false;
            if (part.CurrentName != record->Name) {
                record->Name = part.CurrentName;
                dev->setName(record->Name && *record->Name ? QString::fromUtf8(record->Name)
                                                           : DevIfc::standardName(recordClass, true));
                changed = true;
            }
            if (part.CurrentOutput != part.OutputIndex) {
                part.OutputIndex = part.CurrentOutput;
                monitor->setDisplayIndex(part.OutputIndex);
                changed = true;
            }
            if (changed && monitor->videoCard())
                monitor->videoCard()->slotMonitorChanged();
        }
    }
}

void DevEnumerator::removeDevice(DevIfcPtr dev) {
    // Read while the device still has its record.
    const ORVEL_DEVICE* record = dev->orvelDevice();
    if (const int card = record ? graphicsCardOfSound(record) : 0)
        VideoCard::findOrCreate(card)->removeSoundCard(dev);
    dev->setRemoved();
    if (auto* display = qobject_cast<DisplayIfc*>(dev.data())) {
        if (const VideoCardPtr card = display->videoCard())
            card->removeDisplay(dev);
    } else if (auto* monitor = qobject_cast<MonitorIfc*>(dev.data())) {
        if (const VideoCardPtr card = monitor->videoCard())
            card->removeMonitor(dev);
    }
    // An unplugged device leaves its hub's children, or every replug would
    // leave one more ghost below the hub.
    if (auto* hub = qobject_cast<DevNodeIfc*>(dev->parentDevice().data()))
        hub->removeChildDevice(dev);
    emit sigDevRemoved(dev);
}

void DevEnumerator::checkDevActivity() {
    const std::uint32_t now = OrvelqvLibSingleton::getInstance()->OqvGetTickCount();
    if (activityIndexStale_) {
        activityIndex_.clear();
        for (const ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
             record = record->Next) {
            if (!canHaveActivity(record))
                continue;
            if (DevIfcPtr dev = deviceFor(record))
                activityIndex_.append({record, std::move(dev)});
        }
        activityIndexStale_ = false;
    }
    pollActivity(now);
}

// The engine notes the last activity of input devices only: the activity
// poll, ten times a second, reads no other record. A hub lights through the
// devices below it.
bool DevEnumerator::canHaveActivity(const ORVEL_DEVICE* record) {
    const QUuid recordClass = DevIfc::classGuidOf(record);
    return recordClass == UUID_DEVINTERFACE_KEYBOARD || recordClass == UUID_DEVINTERFACE_MOUSE ||
           recordClass == UUID_DEVINTERFACE_HID;
}

// The index holds only records on the engine's list: every poll that changes
// the list marks it stale, and this object is the engine's only poller, so no
// record the engine freed is read.
void DevEnumerator::pollActivity(std::uint32_t now) {
    // A copy, shared until the index is built anew: what a device's activity
    // sets off cannot pull the list from under this loop.
    const QVector<RecordObject> index = activityIndex_;
    // The records and objects lie all over the heap: those a few places
    // ahead are fetched while this one is looked at. A hint only, never a
    // read.
    constexpr int kAhead = 8;
    for (int i = 0; i < index.size(); ++i) {
        if (i + kAhead < index.size())
            __builtin_prefetch(&index[i + kAhead].record->LastActivityTick);
        // The engine's watcher thread stores it as it runs.
        const std::uint32_t tick = __atomic_load_n(&index[i].record->LastActivityTick, __ATOMIC_RELAXED);
        // A record with no activity yet leaves the device to what else lights
        // it, such as the blink of a dragged device.
        if (tick == 0)
            continue;
        const DevIfcPtr& dev = index[i].dev;
        const bool active = std::uint32_t(now - tick) < 5;
        if (active != dev->active())
            dev->setActivity(active);
    }
}

bool DevEnumerator::checkStationMask(DevIfc* dev, std::uint32_t mask, bool wholeConfig, bool* needReboot) {
    ORVEL_DEVICE* record = dev && !dev->removed() ? dev->orvelDevice() : nullptr;
    if (!record) {
        if (needReboot)
            *needReboot = false;
        return false;
    }
    const std::uint32_t kept = record->StationsMask;
    record->StationsMask = mask;
    bool flag = false;
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    // 4095: the twelve workplaces the engine can have.
    const ORVEL_DEVICE* conflicts = wholeConfig ? engine->ValidateSettings(nullptr, 4095, &flag)
                                                : engine->ValidateSettings(record, mask, &flag);
    record->StationsMask = kept;
    if (needReboot)
        *needReboot = flag;
    return conflicts == nullptr;
}

// The engine names another record only when a hub above the device decides
// where the device goes; that, and a device logind keeps on seat0, are the
// refusals it gives a reason for.
QString DevEnumerator::conflictingDevices(const DevIfcPtr& dev, std::uint32_t mask, bool*, bool, QObject*) {
    ORVEL_DEVICE* record = dev && !dev->removed() ? dev->orvelDevice() : nullptr;
    if (!record)
        return QString();
    const std::uint32_t kept = record->StationsMask;
    record->StationsMask = mask;
    const ORVEL_DEVICE* rejected = OrvelqvLibSingleton::getInstance()->ValidateSettings(record, mask, nullptr);
    record->StationsMask = kept;
    if (rejected && (record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0) && mask != 1u &&
        dev->classGuid() == UUID_DEVINTERFACE_DISPLAY_ADAPTER)
        return tr("%1 is an output of a graphics card that udev gives no ID_FOR_SEAT, as a card on no bus, so "
                  "logind makes no seat of it: it stays with workplace 1.")
            .arg(dev->name());
    if (rejected && (record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0) && mask != 1u)
        return tr("%1 lies on no bus, as devices that programs make do, so the system can't give it to another "
                  "workplace: it stays with workplace 1.")
            .arg(dev->name());
    const DevIfcPtr hub = rejected ? deviceFor(rejected) : DevIfcPtr();
    if (!hub || hub == dev)
        return QString();
    QStringList workplaces;
    for (int bit = 0; bit < 32; ++bit) {
        if ((rejected->StationsMask >> bit) & 1u)
            workplaces << QString::number(bit + 1);
    }
    return tr("%1 is plugged into %2, which takes it to workplace %3. Move the hub, or share the hub with all "
              "workplaces first.")
        .arg(dev->name(), hub->name(), workplaces.join(QStringLiteral(", ")));
}

QString DevEnumerator::conflictsText(const ORVEL_DEVICE* chain) const {
    QStringList entries;
    for (const ORVEL_DEVICE* record = chain; record; record = record->Next) {
        if (const DevIfcPtr dev = deviceFor(record))
            entries << QLatin1Char('[') + dev->name() + QLatin1Char(']');
    }
    return entries.join(QLatin1Char('\n'));
}

QStringList DevEnumerator::devicesReport(bool) {
    QStringList lines;
    for (const ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next)
        lines << deviceInfoLines(record);
    return lines;
}

unsigned DevEnumerator::displayAdapterCount() const {
    unsigned count = 0;
    for (const DevIfcPtr& dev : devices_) {
        if (dev->classGuid() == UUID_DEVINTERFACE_DISPLAY_ADAPTER)
            ++count;
    }
    return count;
}

void DevEnumerator::rememberSavedMasks() {
    for (const ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        const QString key = deviceKey(record);
        if (devices_.contains(key))
            savedMasks_.insert(key, record->StationsMask);
    }
}

void DevEnumerator::restoreSavedMasks() {
    for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        const auto it = savedMasks_.constFind(deviceKey(record));
        if (it != savedMasks_.constEnd())
            record->StationsMask = *it;
    }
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
