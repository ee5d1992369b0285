#pragma once

#include <libusb.h>
#include <map>
#include <string>

#include "LockFreeStack.hpp"
#include "morvqv/orvel_abi.h"

struct udev;

// Keeps one record for every USB hub of the machine, root hubs included, and
// follows hubs being plugged in and out through libusb's hot-plug
// notifications. Devices that are not hubs give no record here.
//
// Hot-plug callbacks run inside libusb's event handling: during the
// registration in init() (on the udev enumerator's first pass after the
// engine's initialization, else on the polling thread) and inside
// checkUpdates() on the polling thread, which collects that pass before it
// comes here. They only push events onto a lock-free stack; checkUpdates
// applies them in arrival order.
class UsbEnumerator {
public:
    // One hub the enumerator knows. Every entry holds a libusb reference of
    // its own on the device, released when the entry is erased.
    struct UsbAndOrvel {
        libusb_device* device = nullptr;
        ORVEL_DEVICE* record = nullptr;
        // The record has been put into an added batch, so the device list
        // owns it. False for a hub made only as the parent of another hub,
        // whose own arrival has not been applied yet: the map owns its record.
        bool handedOver = false;
    };

    static UsbEnumerator* instance();

    UsbEnumerator(const UsbEnumerator&) = delete;
    UsbEnumerator& operator=(const UsbEnumerator&) = delete;

    // 0, or a negative libusb error code when initialisation failed. After the
    // device list was discarded it registers for hot-plug again, which
    // reports every present hub anew.
    int init();
    // One poll: sets both out-parameters (NULL when a batch is empty) and
    // returns true when either batch is non-empty.
    bool checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
    void shutdown();

    // The engine has freed its whole device list, hub records included.
    void deviceListDiscarded();

    static int LIBUSB_CALL hotplugCallback(libusb_context* context, libusb_device* device,
                                           libusb_hotplug_event event, void* user);
    static void LIBUSB_CALL usbLogCallback(libusb_context* context, enum libusb_log_level level,
                                           const char* message);
    void addDevice(libusb_device* device);
    void removeDevice(libusb_device* device);

    // "/sys/bus/usb/devices/<sysfs name>", or its canonical form.
    std::string fullUsbDevPath(libusb_device* device, bool canonical) const;
    ORVEL_DEVICE* addToCurrentDevs(libusb_device* device);
    ORVEL_DEVICE* delFromCurrentDevs(libusb_device* device, bool* handedOver);
    ORVEL_DEVICE* getParentOrvelDevice(libusb_device* device);
    ORVEL_DEVICE* createOrvelDevice(libusb_device* device);
    ORVEL_DEVICE* createUsbHub(libusb_device* device);
    ORVEL_DEVICE* createUsbHubFromHandle(libusb_device_handle* handle);
    ORVEL_DEVICE* createUsbHubFromDescriptor(libusb_device* device);
    void syncLists(ORVEL_DEVICE* added, ORVEL_DEVICE* removed);
    void cleanCurrentDevs();

    // The hubs known now, by plain device path (for tests).
    const std::map<std::string, UsbAndOrvel>& currentDevs() const { return currentDevs_; }

private:
    UsbEnumerator() = default;
    ~UsbEnumerator();

    struct Event {
        enum Kind { Arrived = 1, Left = 2 };
        int kind;
        libusb_device* device;   // referenced while the event is pending
        Event* next;
    };

    void pushEvent(int kind, libusb_device* device);
    void dropPendingEvents();
    int registerHotplug();
    // Clears the Parent of every hub still known that points at the record.
    void forgetParent(const ORVEL_DEVICE* record);

    int state_ = 0;
    libusb_context* context_ = nullptr;
    udev* udev_ = nullptr;
    libusb_hotplug_callback_handle hotplugHandle_ = -1;
    LockFreeStack<Event, &Event::next> events_;
    std::map<std::string, UsbAndOrvel> currentDevs_;
};
