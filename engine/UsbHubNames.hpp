#pragma once

// Names of USB hubs as the kernel and the engine show them.

#include <cstdint>
#include <string>

// The device's directory name below /sys/bus/usb/devices: "usb1" for the root
// hub of bus 1, "1-3.4" for port 4 of the hub on port 3. libusb keeps this name
// to itself; bus number and port chain give the same text.
std::string usbSysfsName(std::uint8_t bus, const std::uint8_t* ports, int portCount);

// "<product> (<manufacturer>):<sysfs name>", with "USB-<major> Hub Pid:<pid>"
// and "Vid:<vid>" standing in for texts that are empty.
std::string usbHubName(std::string product, std::string manufacturer, std::uint16_t bcdUsb,
                       std::uint16_t vendorId, std::uint16_t productId, const std::string& sysfsName);
