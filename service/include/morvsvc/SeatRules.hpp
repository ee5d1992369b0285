#pragma once

// When logind makes a seat of a workplace, and which devices it lets go to
// one: the service attaches by these rules, the engine marks its records by
// them and the window judges its workplaces by those marks, so that none of
// the three promises what another leaves out. Header only: each deliverable
// compiles it, and none links another's code for it.

#include <libudev.h>

#include <cstring>
#include <string>

namespace com::tavolab::seatrules {

// Whether udev gave the device the tag. libudev also shows the tags as a
// property, which is all a device has when udev's database is not where
// libudev looks (a mocked /sys).
inline bool hasTag(udev_device* device, const char* tag) {
    if (udev_device_has_tag(device, tag)) {
        return true;
    }
    const char* tags = udev_device_get_property_value(device, "TAGS");
    return tags != nullptr && std::strstr(tags, (std::string(":") + tag + ":").c_str()) != nullptr;
}

// Whether logind attaches the device to a seat at all: it refuses any device
// without udev's ID_FOR_SEAT, which udev's path_id derives from the bus the
// device lies on, so that a device a program made (uinput, a virtual card)
// never has one.
inline bool logindAttaches(udev_device* device) {
    const char* forSeat = udev_device_get_property_value(device, "ID_FOR_SEAT");
    return forSeat != nullptr && *forSeat != '\0';
}

// Whether a seat comes of the device once it is attached: a graphics card or
// its connector ("master-of-seat") that logind takes. A seat without such a
// device never comes, whatever else it is given.
inline bool makesASeat(udev_device* device) {
    return hasTag(device, "master-of-seat") && hasTag(device, "seat") && logindAttaches(device);
}

// Whether an input device can leave seat0, judged at its event node: the
// device the service attaches for it, the input device above the node or the
// USB device it is a function of, must be one logind takes.
inline bool inputCanLeaveSeat0(udev_device* eventNode) {
    udev_device* input = udev_device_get_parent(eventNode);
    if (input != nullptr && logindAttaches(input)) {
        return true;
    }
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(eventNode, "usb", "usb_device");
    return usb != nullptr && logindAttaches(usb);
}

// Whether a workplace gets its seat: workplace 1 has seat0 whatever it holds;
// any other only when it holds a device that makes a seat.
inline bool workplaceGetsASeat(int workplace, bool holdsADeviceThatMakesASeat) {
    return workplace == 1 || holdsADeviceThatMakesASeat;
}

}  // namespace com::tavolab::seatrules
