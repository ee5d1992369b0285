#pragma once

#include <functional>
#include <string>

struct udev_device;

namespace com::tavolab {

// Calls back with every udev device of the given subsystems (names separated
// by spaces, commas or semicolons) that has a device node; a device without
// one can't be given to a seat. Nothing happens when udev is unavailable.
void enumerateUdevDevices(const std::string& subsystems, const std::function<void(udev_device*)>& callback);

}  // namespace com::tavolab
