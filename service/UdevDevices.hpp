#pragma once

#include <functional>
#include <string>

struct udev_device;

namespace com::tavolab {

// Which devices of the subsystems are handed on. Only devices with udev's
// "seat" tag are: logind refuses to attach any other.
enum class UdevListing {
    SeatTaggedWithNode,  // those that also have a device node
    SeatTagged,          // with or without a node
};

// Calls back with the devices of the given subsystems (names separated by
// spaces, commas or semicolons) that the listing takes. Nothing happens when
// udev is unavailable.
void enumerateUdevDevices(const std::string& subsystems, UdevListing listing,
                          const std::function<void(udev_device*)>& callback);

// Whether the sysfs path names a USB hub (device class 9), the devices the
// engine lists as hubs. False when udev does not know the path.
bool isUsbHub(const std::string& syspath);

}  // namespace com::tavolab
