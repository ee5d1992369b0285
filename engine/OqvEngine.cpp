#include "OqvEngine.hpp"

#include <bitset>
#include <cstdlib>
#include <cstring>

#include "ActivityWatcher.hpp"
#include "DeviceList.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "UdevEnumerator.hpp"
#include "UsbEnumerator.hpp"
#include "UsbParentLinks.hpp"

namespace {

void freeTerminals() {
    while (TerminalsList) {
        ORVEL_TERMINAL* next = TerminalsList->Next;
        std::free(TerminalsList);
        TerminalsList = next;
    }
}

void initEnumerators() {
    UdevEnumerator::instance()->init();
    UsbEnumerator::instance()->init();
}

// The hub that gives the device its workplace: the top-most hub above it that
// is not shared with all workplaces; null when every hub above is shared.
// The service attaches that hub, and with it everything plugged into it, to
// its seat; it never attaches to the first workplace's seat, so an own mask
// of workplace 1 could not take the device away from there.
const ORVEL_DEVICE* decidingHub(const ORVEL_DEVICE* device, std::uint32_t allWorkplaces) {
    const ORVEL_DEVICE* deciding = nullptr;
    // Parent links follow the sysfs tree; the bound only guards the walk.
    int depth = 0;
    for (const ORVEL_DEVICE* hub = device->Parent; hub && depth < 64; hub = hub->Parent, ++depth) {
        if (isClass(hub, UUID_DEVINTERFACE_USB_HUB) && hub->StationsMask != allWorkplaces) {
            deciding = hub;
        }
    }
    return deciding;
}

}  // namespace

OqvEngine* OqvEngine::instance() {
    static OqvEngine engine;
    return &engine;
}

// The first pass starts the USB enumerator too: made first, the USB
// enumerator goes last at process exit, after the udev enumerator has waited
// for a pass that may still run.
OqvEngine::OqvEngine() {
    UsbEnumerator::instance();
    UdevEnumerator::instance();
}

void OqvEngine::waitForFirstPass() { UdevEnumerator::instance()->waitForFirstPass(); }

void OqvEngine::discardDeviceList() {
    // The enumerators must not hand over again, or give as Parent, a record
    // that is freed here.
    UdevEnumerator::instance()->deviceListDiscarded();
    ActivityWatcher::instance()->forgetAll();
    freeDeviceChain(DeviceListFirst);
    DeviceListFirst = nullptr;
    UsbEnumerator::instance()->deviceListDiscarded();
    enumeratorsStale_ = true;
}

int OqvEngine::initialize(OqvAdminCallback callback) {
    const std::lock_guard<std::mutex> lock(callLock_);
    // A pass begun by an earlier initialize reads the masks reloaded here.
    waitForFirstPass();
    // The engine's clock starts here at the latest.
    ActivityWatcher::tickCount();
    discardDeviceList();
    // lspci, which the first pass waits for, starts here: it runs while the
    // settings come over the bus.
    UdevEnumerator::instance()->init();
    // They have just started over: starting them again on the first poll
    // would only drop the monitor's events and the lspci run begun here.
    enumeratorsStale_ = false;
    MorvqvSettings* settings = MorvqvSettings::instance();
    settings->init(0);

    freeTerminals();
    ORVEL_TERMINAL** tail = &TerminalsList;
    for (unsigned i = 1;; ++i) {
        auto* record = static_cast<ORVEL_TERMINAL*>(std::calloc(1, sizeof(ORVEL_TERMINAL)));
        if (!record) {
            break;
        }
        settings->getTerminal(i, record);
        if (record->index == 0) {
            std::free(record);
            break;
        }
        record->Next = nullptr;
        *tail = record;
        tail = &record->Next;
    }

    // The caller builds its window between this and its first poll: the
    // udev pass, the engine's longest step, runs meanwhile, and libusb's
    // start-up (its own scan of the USB devices) with it.
    UdevEnumerator::instance()->startFirstPass([] { UsbEnumerator::instance()->init(); });
    callback_ = callback;
    return 1;
}

void OqvEngine::uninitialize() {
    const std::lock_guard<std::mutex> lock(callLock_);
    waitForFirstPass();
    callback_ = nullptr;
    ActivityWatcher::instance()->stop();
    discardDeviceList();
    freeTerminals();
}

bool OqvEngine::queryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    const std::lock_guard<std::mutex> lock(callLock_);
    if (!DeviceListFirst && enumeratorsStale_) {
        initEnumerators();
        enumeratorsStale_ = false;
    }
    *added = nullptr;
    *removed = nullptr;

    ORVEL_DEVICE* usbAdded = nullptr;
    ORVEL_DEVICE* usbRemoved = nullptr;
    ORVEL_DEVICE* udevAdded = nullptr;
    ORVEL_DEVICE* udevRemoved = nullptr;
    // The poll collects the first pass before the USB enumerator hands
    // anything over, so that the pass's error fails the poll with nothing
    // taken. The USB poll must not run beside the pass anyway: it reads sysfs
    // through udev as well, and the test beds' stand-in for /sys (umockdev)
    // mixes up the file-system queries of two threads that ask at once.
    UdevEnumerator::instance()->finishFirstPass();
    // Only now, so that the first paint never waits for the watcher.
    ActivityWatcher* watcher = ActivityWatcher::instance();
    watcher->start();
    const bool usbChanged = UsbEnumerator::instance()->checkUpdates(&usbAdded, &usbRemoved);
    const bool udevChanged = UdevEnumerator::instance()->checkUpdates(&udevAdded, &udevRemoved);

    const auto concat = [](ORVEL_DEVICE* first, ORVEL_DEVICE* second) {
        if (!first) {
            return second;
        }
        ORVEL_DEVICE* last = first;
        while (last->NextInBatch) {
            last = last->NextInBatch;
        }
        last->NextInBatch = second;
        return first;
    };
    *added = concat(usbAdded, udevAdded);
    *removed = concat(udevRemoved, usbRemoved);

    if (*removed) {
        removeLeftOrvelDevicesFromFullList(*removed);
        for (ORVEL_DEVICE* r = *removed; r; r = r->NextInBatch) {
            r->Next = r->NextInBatch;
            // The caller frees it after this poll.
            watcher->forget(r);
        }
    }
    if (*added) {
        appendNewOrvelDevicesToFullList(*added);
        for (ORVEL_DEVICE* a = *added; a; a = a->NextInBatch) {
            watcher->watch(a);
        }
    }
    if (*added || *removed) {
        // No Parent may outlive the hub it points at, and a hub that comes
        // back takes its children again.
        relinkUsbParents(DeviceListFirst, *removed);
    }
    UdevEnumerator* log = UdevEnumerator::instance();
    if ((*added || *removed) && log->logStream()) {
        log->logPrintf("Current Full List:\n%s\n", "[[[[");
        log->printDevs(DeviceListFirst, false);
        log->logPrintf("%s\n", "]]]]");
    }
    return usbChanged || udevChanged;
}

const ORVEL_DEVICE* OqvEngine::validateSettings(const ORVEL_DEVICE* device, std::uint32_t stationsMask,
                                                bool* out) noexcept {
    if (out) {
        *out = false;
    }
    if (!device) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(callLock_);
    waitForFirstPass();
    const std::uint32_t allWorkplaces = lowBitsMask(MorvqvSettings::instance()->maxTerminalNo());
    const bool oneBit = std::bitset<32>(stationsMask).count() == 1;
    bool acceptable;
    if (stationsMask == 0 || (stationsMask & ~allWorkplaces) != 0) {
        // A bit beyond the workplaces would give the device to a seat nobody has.
        acceptable = false;
    } else if (isClass(device, UUID_DEVINTERFACE_USB_HUB)) {
        acceptable = oneBit || stationsMask == allWorkplaces;
    } else if (!oneBit) {
        acceptable = false;
    } else if (isClass(device, UUID_DEVINTERFACE_DISPLAY_ADAPTER) &&
               (device->u.Display.Flags & ORVEL_DISPLAY_FLAG_BOOT_VGA)) {
        acceptable = stationsMask == 1;
    } else {
        acceptable = true;
    }
    // A display output keeps its own workplace below a hub.
    const ORVEL_DEVICE* rejected = device;
    if (acceptable && !isClass(device, UUID_DEVINTERFACE_DISPLAY_ADAPTER)) {
        const ORVEL_DEVICE* hub = decidingHub(device, allWorkplaces);
        if (hub && stationsMask != hub->StationsMask) {
            acceptable = false;
            rejected = hub;
        }
    }
    if (acceptable) {
        return nullptr;
    }
    // The record that decides: the device itself, or the hub that holds it.
    // Each calling thread has a copy of its own, so that a rejection on one
    // never overwrites the copy another is still reading.
    static thread_local ORVEL_DEVICE copy;
    std::memcpy(&copy, rejected, sizeof copy);
    copy.Next = nullptr;
    return &copy;
}

int OqvEngine::applySettings(bool* out) {
    const std::lock_guard<std::mutex> lock(callLock_);
    waitForFirstPass();
    const bool saved = MorvqvSettings::instance()->save();
    if (out) {
        *out = saved;
    }
    return saved ? 0 : 1;
}

bool OqvEngine::enableServices(bool enable, bool reboot) {
    const std::lock_guard<std::mutex> lock(callLock_);
    waitForFirstPass();
    if (!DeviceListFirst || !TerminalsList) {
        return false;
    }
    MorvqvSettings* settings = MorvqvSettings::instance();
    const std::uint8_t shown = OqvStatus.ServiceEnabled;
    const std::string error = enable ? settings->startService(reboot) : settings->stopService(reboot);
    if (!error.empty()) {
        // A reboot that got no answer in time and was not asked for leaves
        // the mode as the service stored it: the window shows that mode, with
        // the reboot it still needs.
        OqvStatus.ServiceEnabled = static_cast<std::uint8_t>(settings->serviceEnabled());
        if (OqvStatus.ServiceEnabled != shown) {
            OqvStatus.RebootPending = 1;
        }
        return false;
    }
    // The control program shows the mode from these bytes: they follow the
    // stored mode at once, not only at the next start. A pending reboot is
    // never cleared: after the reboot asked for here the machine goes down.
    OqvStatus.ServiceEnabled = enable ? 1 : 0;
    if (!reboot) {
        OqvStatus.RebootPending = 1;
    }
    return true;
}

int OqvEngine::indicateDevice(const ORVEL_DEVICE* device, bool on) {
    const std::lock_guard<std::mutex> lock(callLock_);
    ActivityWatcher* watcher = ActivityWatcher::instance();
    if (!device) {
        if (on) {
            return 0;
        }
        watcher->stopIndications();
        return 1;
    }
    return (on ? watcher->canIndicate(device) : watcher->indicate(device)) ? 1 : 0;
}

std::int64_t OqvEngine::callAdmin(std::uint32_t context, void* data, std::uint64_t size) {
    const OqvAdminCallback callback = callback_;
    return callback ? callback(context, data, size) : 1;
}
