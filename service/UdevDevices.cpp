/*
 * Lists udev devices of named subsystems and tests sysfs paths for USB hubs, each call making its
 * own udev context. The owning pointers free every udev object through the matching unref on every
 * way out. Enumeration keeps devices tagged "seat", and unless SeatTagged is asked for, only those
 * with a device node.
 */
#include "UdevDevices.hpp"

#include "morvsvc/SeatRules.hpp"

#include <libudev.h>

#include <cstring>
#include <memory>
#include <vector>

namespace com::tavolab {
namespace {

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

// Splits on spaces, commas and semicolons and drops empty pieces: "usb, input;;sound" gives usb,
// input and sound.
std::vector<std::string> splitNames(const std::string& names) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : names) {
        if (c == ' ' || c == ',' || c == ';') {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

}  // namespace

bool isUsbHub(const std::string& syspath) {
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    if (!context) {
        return false;
    }
    std::unique_ptr<udev_device, UdevUnref> device(udev_device_new_from_syspath(context.get(), syspath.c_str()));
    if (!device) {
        return false;
    }
    const char* type = udev_device_get_devtype(device.get());
    const char* deviceClass = udev_device_get_sysattr_value(device.get(), "bDeviceClass");
    // Only entries of devtype usb_device count, and their bDeviceClass attribute must read "09"
    // exactly.
    return type != nullptr && std::strcmp(type, "usb_device") == 0 && deviceClass != nullptr &&
           std::strcmp(deviceClass, "09") == 0;
}

void enumerateUdevDevices(const std::string& subsystems, UdevListing listing,
                          const std::function<void(udev_device*)>& callback) {
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    if (!context) {
        return;
    }
    const auto names = splitNames(subsystems);
    // Returns before scanning when no names are left, as for an empty or all-separator string.
    if (names.empty()) {
        return;
    }
    std::unique_ptr<udev_enumerate, UdevUnref> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration) {
        return;
    }
    for (const auto& name : names) {
        udev_enumerate_add_match_subsystem(enumeration.get(), name.c_str());
    }
    udev_enumerate_scan_devices(enumeration.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        std::unique_ptr<udev_device, UdevUnref> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device) {
            continue;
        }
        // The device is only lent to the callback: it is unreferenced at the end of this
        // iteration, so the callback must take its own reference to keep it.
        const bool taken = seatrules::hasTag(device.get(), "seat") &&
                           (listing == UdevListing::SeatTagged || udev_device_get_devnode(device.get()) != nullptr);
        if (taken) {
            callback(device.get());
        }
    }
}

}  // namespace com::tavolab
