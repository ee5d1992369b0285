/*
 * Turns libusb hot-plug notifications into hub records for the engine's poll. The callbacks only
 * queue referenced Events on a lock-free stack. checkUpdates pumps libusb without waiting, then
 * applies the queued events oldest first against currentDevs_, the map of known hubs keyed by
 * plain sysfs path, and builds added and removed batches chained through NextInBatch. A hub's
 * record comes from its descriptor and sysfs attributes, with udev's hardware database filling a
 * missing product or manufacturer; its parent's record is found in, or first added to, the map.
 * deviceListDiscarded and shutdown release the map's references and free the records the map still
 * owns.
 */
#include "UsbEnumerator.hpp"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <libudev.h>
#include <mutex>

#include "DeviceList.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "SysfsReaders.hpp"
#include "UdevEnumerator.hpp"
#include "UsbHubNames.hpp"

namespace {

constexpr std::uint8_t kHubClass = LIBUSB_CLASS_HUB;
// USB allows at most seven tiers below the root hub.
constexpr int kMaxPortChain = 8;

// "usbenum.log": one stream for the enumerator and for libusb's log callback,
// which may run on libusb's own threads. Opened on first use and kept open; a
// line that finds it unopenable is lost and the next one tries again.
void usbLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void usbLog(const char* format, ...) {
    static std::mutex openLock;
    static std::FILE* stream = nullptr;
    {
        // The lock covers only the opening. Each vfprintf and fflush then locks the stream itself,
        // as POSIX stdio requires.
        std::lock_guard<std::mutex> lock(openLock);
        if (!stream) {
            // "w" truncates the file once per process. While opening fails, stream stays null, so
            // every later call tries again.
            stream = std::fopen("usbenum.log", "w");
        }
        if (!stream) {
            return;
        }
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
}

std::string sysfsName(libusb_device* device) {
    std::uint8_t ports[kMaxPortChain];
    // A negative count is a libusb error, such as a chain longer than the buffer. It is passed on
    // as zero ports.
    const int count = libusb_get_port_numbers(device, ports, kMaxPortChain);
    return usbSysfsName(libusb_get_bus_number(device), ports, count < 0 ? 0 : count);
}

std::string readAttribute(const std::string& directory, const char* attribute) {
    char text[256];
    // An empty string stands for an attribute that could not be read, or was read as empty.
    return readSysfsData(directory.c_str(), attribute, text, sizeof text, true) > 0 ? std::string(text)
                                                                                   : std::string();
}

// Appends a record to a batch chained through NextInBatch.
void appendToBatch(ORVEL_DEVICE*& first, ORVEL_DEVICE*& last, ORVEL_DEVICE* record) {
    // Clearing the link first keeps a stale NextInBatch from dragging other records into the
    // batch. For an empty batch the ternary sets first, so first and last both become the record;
    // otherwise it links after last.
    record->NextInBatch = nullptr;
    (first ? last->NextInBatch : first) = record;
    last = record;
}

// Takes a record out of a batch; true when it was there.
bool unlinkFromBatch(ORVEL_DEVICE*& first, ORVEL_DEVICE*& last, const ORVEL_DEVICE* record) {
    ORVEL_DEVICE* previous = nullptr;
    for (ORVEL_DEVICE* r = first; r; previous = r, r = r->NextInBatch) {
        if (r != record) {
            continue;
        }
        (previous ? previous->NextInBatch : first) = r->NextInBatch;
        if (last == r) {
            last = previous;
        }
        return true;
    }
    return false;
}

}  // namespace

UsbEnumerator* UsbEnumerator::instance() {
    // One instance is built on the first call. Its destructor runs at exit and calls shutdown.
    static UsbEnumerator enumerator;
    return &enumerator;
}

UsbEnumerator::~UsbEnumerator() { shutdown(); }

int UsbEnumerator::init() {
    usbLog("%s\n", "Test Logger");
    usbLog("Hotplug enabled: %d\n", libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG));
    // state_ is 0 before the first init and after shutdown, 1 while running, and a libusb error
    // otherwise. A handle of -1 while running occurs only after deviceListDiscarded deregistered.
    if (state_ == 1 && hotplugHandle_ == -1) {
        // The device list was discarded: report the present hubs again.
        const int rc = registerHotplug();
        if (rc != 0) {
            state_ = rc;
        }
        return rc;
    }
    if (state_ != 0) {
        // A stored error is returned by every later init until shutdown resets state_.
        return state_ == 1 ? 0 : state_;
    }
    // When udev_new fails, udev_ stays null and hub names use only sysfs attributes.
    udev_ = udev_new();
    const int rc = libusb_init(&context_);
    if (rc != 0) {
        context_ = nullptr;
        state_ = rc;
        return rc;
    }
    libusb_set_option(context_, LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_WARNING);
    // LIBUSB_LOG_CB_CONTEXT routes only this context's messages into usbLog.
    libusb_set_log_cb(context_, &UsbEnumerator::usbLogCallback, LIBUSB_LOG_CB_CONTEXT);
    const int registered = registerHotplug();
    state_ = registered == 0 ? 1 : registered;
    return registered;
}

// Vendor, product and class all match ANY, so every device is queued; createOrvelDevice drops
// non-hubs when the events are applied. The handle is written to hotplugHandle_, which init and
// deviceListDiscarded test.
int UsbEnumerator::registerHotplug() {
    // With the enumerate flag libusb reports every device already present as
    // arrived, during the registration itself.
    return libusb_hotplug_register_callback(
        context_, static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        &UsbEnumerator::hotplugCallback, this, &hotplugHandle_);
}

int LIBUSB_CALL UsbEnumerator::hotplugCallback(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                                               void* user) {
    auto* self = static_cast<UsbEnumerator*>(user);
    if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
        usbLog("%s\n", "Dev arrived");
        self->addDevice(device);
    } else if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
        usbLog("%s\n", "Dev left");
        self->removeDevice(device);
    }
    // Returning 0 keeps the callback registered; libusb deregisters a callback that returns
    // non-zero.
    return 0;
}

void LIBUSB_CALL UsbEnumerator::usbLogCallback(libusb_context*, enum libusb_log_level, const char* message) {
    usbLog("%s\n", message ? message : "");
}

void UsbEnumerator::addDevice(libusb_device* device) { pushEvent(Event::Arrived, device); }

void UsbEnumerator::removeDevice(libusb_device* device) { pushEvent(Event::Left, device); }

void UsbEnumerator::pushEvent(int kind, libusb_device* device) {
    // The reference is taken only once the event exists: a failed allocation
    // must not give back a reference libusb still holds for the callback.
    auto* event = new (std::nothrow) Event{kind, nullptr, nullptr};
    if (!event) {
        return;
    }
    event->device = libusb_ref_device(device);
    events_.push(event);
}

bool UsbEnumerator::checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    *added = nullptr;
    *removed = nullptr;
    if (context_) {
        timeval zero{0, 0};
        // With a zero timeout, libusb handles whatever is pending without blocking. This is where
        // this poll's hot-plug callbacks run and push their events.
        libusb_handle_events_timeout_completed(context_, &zero, nullptr);
    }
    // The whole stack is taken at once, so events pushed later wait for the next poll.
    Event* event = events_.takeAllOldestFirst();
    if (!event) {
        return false;
    }
    ORVEL_DEVICE* addedFirst = nullptr;
    ORVEL_DEVICE* addedLast = nullptr;
    ORVEL_DEVICE* removedFirst = nullptr;
    ORVEL_DEVICE* removedLast = nullptr;
    while (event) {
        if (event->kind == Event::Left) {
            bool handedOver = false;
            // delFromCurrentDevs also clears the Parent of every known hub pointing at this
            // record. Those are the same records the device list holds.
            if (ORVEL_DEVICE* record = delFromCurrentDevs(event->device, &handedOver)) {
                // A hub that arrived earlier in this same poll leaves the
                // added batch again; one that never reached the list at all is
                // still ours. Neither goes to the caller as removed.
                if (unlinkFromBatch(addedFirst, addedLast, record) || !handedOver) {
                    std::free(record);
                } else {
                    appendToBatch(removedFirst, removedLast, record);
                }
            }
        } else if (ORVEL_DEVICE* record = addToCurrentDevs(event->device)) {
            appendToBatch(addedFirst, addedLast, record);
        }
        Event* next = event->next;
        // This releases the reference pushEvent took; a map entry keeps its own.
        libusb_unref_device(event->device);
        delete event;
        event = next;
    }
    syncLists(addedFirst, removedFirst);
    *added = addedFirst;
    *removed = removedFirst;

    UdevEnumerator* log = UdevEnumerator::instance();
    // Batches are written only when the udev enumerator's log is open. The true argument follows
    // NextInBatch.
    if (addedFirst && log->logStream()) {
        log->logPrintf("USB added : \n%s\n", "{{{");
        log->printDevs(addedFirst, true);
        log->logPrintf("%s\n", "}}}");
    }
    if (removedFirst && log->logStream()) {
        log->logPrintf("USB removed : \n%s\n", "--{{{");
        log->printDevs(removedFirst, true);
        log->logPrintf("%s\n", "}}}--");
    }
    return addedFirst || removedFirst;
}

std::string UsbEnumerator::fullUsbDevPath(libusb_device* device, bool canonical) const {
    // The plain form needs no filesystem lookup, so a hub that has already left sysfs still yields
    // the key its arrival stored.
    const std::string plain = std::string(usbSysfsDevicesDir) + "/" + sysfsName(device);
    if (!canonical) {
        return plain;
    }
    char resolved[PATH_MAX];
    // realpath resolves the sysfs symlink. If that fails, for example because the device is gone,
    // the plain path is used.
    return ::realpath(plain.c_str(), resolved) ? std::string(resolved) : plain;
}

// The arrival's event keeps its own reference; the entry takes one of its own.
ORVEL_DEVICE* UsbEnumerator::addToCurrentDevs(libusb_device* device) {
    const std::string key = fullUsbDevPath(device, false);
    const auto found = currentDevs_.find(key);
    if (found != currentDevs_.end()) {
        UsbAndOrvel& entry = found->second;
        // A second arrival of a hub already handed over gives nothing: the
        // record must not enter the device list twice.
        if (entry.handedOver) {
            return nullptr;
        }
        // Made earlier as a parent: handed over now.
        entry.handedOver = true;
        return entry.record;
    }
    ORVEL_DEVICE* record = createOrvelDevice(device);
    if (!record) {
        return nullptr;
    }
    // The entry takes its own reference, independent of the event's, which checkUpdates releases
    // right after.
    currentDevs_[key] = UsbAndOrvel{libusb_ref_device(device), record, true};
    return record;
}

ORVEL_DEVICE* UsbEnumerator::delFromCurrentDevs(libusb_device* device, bool* handedOver) {
    const auto found = currentDevs_.find(fullUsbDevPath(device, false));
    if (found == currentDevs_.end()) {
        return nullptr;
    }
    // The entry is copied because erase destroys the map's copy.
    const UsbAndOrvel entry = found->second;
    currentDevs_.erase(found);
    libusb_unref_device(entry.device);
    forgetParent(entry.record);
    if (handedOver) {
        *handedOver = entry.handedOver;
    }
    return entry.record;
}

void UsbEnumerator::forgetParent(const ORVEL_DEVICE* record) {
    for (auto& [key, entry] : currentDevs_) {
        if (entry.record->Parent == record) {
            entry.record->Parent = nullptr;
        }
    }
}

ORVEL_DEVICE* UsbEnumerator::getParentOrvelDevice(libusb_device* device) {
    // A root hub has no parent, so its record's Parent stays null.
    libusb_device* parent = libusb_get_parent(device);
    if (!parent) {
        return nullptr;
    }
    const std::string key = fullUsbDevPath(parent, false);
    const auto found = currentDevs_.find(key);
    if (found != currentDevs_.end()) {
        return found->second.record;
    }
    // For hub B on hub A with B's arrival applied first, A's record is made here and kept
    // unhanded. A's own arrival then flips handedOver and hands it over. createOrvelDevice climbs
    // the chain the same way up to the root hub.
    ORVEL_DEVICE* record = createOrvelDevice(parent);
    if (!record) {
        return nullptr;
    }
    // Handed over when the parent's own arrival is applied.
    currentDevs_[key] = UsbAndOrvel{libusb_ref_device(parent), record, false};
    return record;
}

ORVEL_DEVICE* UsbEnumerator::createOrvelDevice(libusb_device* device) {
    libusb_device_descriptor descriptor;
    // Non-hubs and unreadable descriptors give no record.
    if (libusb_get_device_descriptor(device, &descriptor) != 0 || descriptor.bDeviceClass != kHubClass) {
        return nullptr;
    }
    return createUsbHub(device);
}

ORVEL_DEVICE* UsbEnumerator::createUsbHub(libusb_device* device) {
    ORVEL_DEVICE* record = nullptr;
    libusb_device_handle* handle = nullptr;
    // Whether or not the device opens (opening can fail for lack of permission), the record is
    // built from the descriptor and sysfs.
    if (libusb_open(device, &handle) == 0) {
        record = createUsbHubFromHandle(handle);
        libusb_close(handle);
    } else {
        record = createUsbHubFromDescriptor(device);
    }
    if (record) {
        record->Parent = getParentOrvelDevice(device);
    }
    return record;
}

ORVEL_DEVICE* UsbEnumerator::createUsbHubFromHandle(libusb_device_handle* handle) {
    return createUsbHubFromDescriptor(libusb_get_device(handle));
}

ORVEL_DEVICE* UsbEnumerator::createUsbHubFromDescriptor(libusb_device* device) {
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != 0) {
        return nullptr;
    }
    // The record's path and every sysfs read use the resolved path.
    const std::string path = fullUsbDevPath(device, true);
    std::string product = readAttribute(path, "product");
    std::string manufacturer = readAttribute(path, "manufacturer");
    // The database is asked only for the names sysfs lacked.
    if (udev_ && (product.empty() || manufacturer.empty())) {
        if (udev_device* dev = udev_device_new_from_syspath(udev_, path.c_str())) {
            if (product.empty()) {
                product = readPropertyFromUdev(dev, "ID_MODEL_FROM_DATABASE");
            }
            if (manufacturer.empty()) {
                manufacturer = readPropertyFromUdev(dev, "ID_VENDOR_FROM_DATABASE");
            }
            udev_device_unref(dev);
        }
    }
    const std::string name = usbHubName(product, manufacturer, descriptor.bcdUSB, descriptor.idVendor,
                                        descriptor.idProduct, sysfsName(device));
    ORVEL_DEVICE* record = morvqvAllocateOrvelDevice(name.c_str(), path.c_str(), nullptr, 0);
    if (!record) {
        return nullptr;
    }
    record->Parent = getParentOrvelDevice(device);
    record->ClassGuid = UUID_DEVINTERFACE_USB_HUB;
    // This is the port on the parent hub.
    record->Address = libusb_get_port_number(device);
    char maxchild[32];
    if (readSysfsData(path.c_str(), "maxchild", maxchild, sizeof maxchild, true) > 0) {
        // maxchild is the hub's downstream port count. Text that is not a number gives 0, and an
        // unreadable file leaves the field untouched.
        record->u.Hub.NumberOfPorts = static_cast<std::uint32_t>(std::strtoul(maxchild, nullptr, 10));
    }
    record->u.Hub.UsbVersion = descriptor.bcdUSB;
    record->u.Hub.VendorId = descriptor.idVendor;
    record->u.Hub.ProductId = descriptor.idProduct;
    record->StationsMask = MorvqvSettings::instance()->getStationsMask(record);
    return record;
}

void UsbEnumerator::syncLists(ORVEL_DEVICE*, ORVEL_DEVICE*) {}

void UsbEnumerator::cleanCurrentDevs() {
    for (auto& [key, entry] : currentDevs_) {
        // Records made only as parents never reached the device list.
        if (!entry.handedOver) {
            // Handed-over records belong to the device list, so only the reference is released for
            // them.
            std::free(entry.record);
        }
        libusb_unref_device(entry.device);
    }
    currentDevs_.clear();
}

void UsbEnumerator::dropPendingEvents() {
    // Each pending event holds a device reference, which is released here.
    for (Event* event = events_.takeAllOldestFirst(); event;) {
        Event* next = event->next;
        libusb_unref_device(event->device);
        delete event;
        event = next;
    }
}

void UsbEnumerator::deviceListDiscarded() {
    // The list freed every handed-over record; forget them all, and have the
    // next init() register again so that the present hubs are reported anew.
    dropPendingEvents();
    cleanCurrentDevs();
    if (context_ && hotplugHandle_ != -1) {
        libusb_hotplug_deregister_callback(context_, hotplugHandle_);
        // Resetting the handle to -1 is what makes the next init register again.
        hotplugHandle_ = -1;
    }
}

void UsbEnumerator::shutdown() {
    // Deregistering first stops callbacks from pushing events while the queue is drained.
    if (context_ && hotplugHandle_ != -1) {
        libusb_hotplug_deregister_callback(context_, hotplugHandle_);
    }
    hotplugHandle_ = -1;
    dropPendingEvents();
    if (context_) {
        // The references are released before libusb_exit, while their context still exists.
        cleanCurrentDevs();
        libusb_exit(context_);
        context_ = nullptr;
    }
    if (udev_) {
        udev_ = udev_unref(udev_);
    }
    // With state_ back at 0, the next init starts from a new context.
    state_ = 0;
}
