/*
 * Builds two names for a USB hub: the kernel's sysfs directory name from the bus and port chain,
 * and a display name that falls back to hex IDs when product or manufacturer text is empty.
 */
#include "UsbHubNames.hpp"

#include <cstdio>

std::string usbSysfsName(std::uint8_t bus, const std::uint8_t* ports, int portCount) {
    // No ports means the root hub, so bus 2 gives "usb2".
    if (portCount <= 0) {
        return "usb" + std::to_string(bus);
    }
    std::string name = std::to_string(bus);
    for (int i = 0; i < portCount; ++i) {
        name += i == 0 ? '-' : '.';
        name += std::to_string(ports[i]);
    }
    return name;
}

std::string usbHubName(std::string product, std::string manufacturer, std::uint16_t bcdUsb,
                       std::uint16_t vendorId, std::uint16_t productId, const std::string& sysfsName) {
    char text[64];
    if (product.empty()) {
        // The high byte of bcdUsb is the major version: 0x0210 >> 8 prints "USB-2".
        std::snprintf(text, sizeof text, "USB-%d Hub Pid:%04x", bcdUsb >> 8, productId);
        product = text;
    }
    if (manufacturer.empty()) {
        std::snprintf(text, sizeof text, "Vid:%04x", vendorId);
        manufacturer = text;
    }
    return product + " (" + manufacturer + "):" + sysfsName;
}
