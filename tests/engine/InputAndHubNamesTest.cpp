/*
 * Checks pure helpers that classify and name input devices and USB hubs from given strings. Each
 * test runs a table of cases through one function and prints the case on failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "InputClassifier.hpp"
#include "UsbHubNames.hpp"

// Only a last component of "event" followed by digits counts; mouse0, the input7 parent, a bare
// "event" and anything below an event node do not.
TEST(InputClassifier, OnlyEventNodesCount) {
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0004/input/input7/event4", true},
        {"/sys/devices/virtual/input/input7/event12", true},
        {"/sys/devices/virtual/input/input7/mouse0", false},
        {"/sys/devices/virtual/input/input7", false},
        {"/sys/devices/virtual/input/input7/event4/extra", false},
        {"/sys/devices/virtual/input/input7/event", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInputEventPath(c.path), c.expected) << c.path;
    }
}

// Only the value "1" sets a flag; null, "0" and "" do not. When both are set, the result is
// Keyboard.
TEST(InputClassifier, KeyboardMouseBothNeither) {
    const struct {
        const char* keyboard;
        const char* mouse;
        InputKind expected;
    } cases[] = {
        {"1", nullptr, InputKind::Keyboard},
        {nullptr, "1", InputKind::Mouse},
        {"1", "1", InputKind::Keyboard},   // both: a keyboard only
        {nullptr, nullptr, InputKind::None},
        {"0", "0", InputKind::None},
        {"", "1", InputKind::Mouse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyInput(c.keyboard, c.mouse), c.expected)
            << (c.keyboard ? c.keyboard : "-") << " " << (c.mouse ? c.mouse : "-");
    }
}

// Depth 0 names the root hub "usb<bus>". Otherwise the name is the bus, a dash, then the first
// depth ports joined by dots: bus 1 with ports {3,4,1} at depth 3 gives "1-3.4.1".
TEST(UsbHubNames, SysfsNamesFromBusAndPorts) {
    const std::uint8_t ports[] = {3, 4, 1};
    EXPECT_EQ(usbSysfsName(1, ports, 0), "usb1");
    EXPECT_EQ(usbSysfsName(2, ports, 1), "2-3");
    EXPECT_EQ(usbSysfsName(1, ports, 3), "1-3.4.1");
    EXPECT_EQ(usbSysfsName(12, ports, 2), "12-3.4");
}

// The form is "<product> (<manufacturer>):<sysfs name>". With no product, it is "USB-<bcdUSB
// major> Hub Pid:<4 hex digits>", so 0x210 gives USB-2. With no manufacturer, it is
// "Vid:<lowercase hex>".
TEST(UsbHubNames, NamesAndFallbacks) {
    EXPECT_EQ(usbHubName("USB2.0 Hub", "Genesys Logic", 0x200, 0x05E3, 0x0608, "1-1"), "USB2.0 Hub (Genesys Logic):1-1");
    EXPECT_EQ(usbHubName("", "", 0x300, 0x05E3, 0x0612, "2-1"), "USB-3 Hub Pid:0612 (Vid:05e3):2-1");
    EXPECT_EQ(usbHubName("USB 2.0 Hub", "", 0x200, 0x1A40, 0x0101, "1-3.4"), "USB 2.0 Hub (Vid:1a40):1-3.4");
    EXPECT_EQ(usbHubName("", "Terminus", 0x210, 0x1A40, 0x0101, "1-3.4"), "USB-2 Hub Pid:0101 (Terminus):1-3.4");
}

// The _ENC strings win, with \xNN escapes decoded and outer blanks trimmed. An empty _ENC falls
// back to the underscored value, and the kernel name is used when no vendor is given. Control
// bytes such as \x0a stay escaped, and a short \x2 or a lone backslash is kept as written.
TEST(InputClassifier, KeyboardAndMouseNamesAreTheDevicesOwn) {
    using Properties = std::map<std::string, std::string>;
    const struct {
        const char* what;
        Properties properties;
        std::string kernelName;
        std::string expected;
    } cases[] = {
        {"the device's own strings, not udev's underscored ones",
         {{"ID_VENDOR", "QEMU"}, {"ID_VENDOR_ENC", "QEMU"}, {"ID_MODEL", "QEMU_USB_Keyboard"},
          {"ID_MODEL_ENC", "QEMU\\x20USB\\x20Keyboard"}},
         "QEMU QEMU USB Keyboard", "QEMU QEMU USB Keyboard"},
        {"a PS/2 keyboard: no vendor, no model", {}, "AT Translated Set 2 keyboard", "AT Translated Set 2 keyboard"},
        {"a model but no vendor", {{"ID_MODEL", "Mouse"}}, "ImExPS/2 Generic Explorer Mouse",
         "ImExPS/2 Generic Explorer Mouse"},
        {"only the underscored names", {{"ID_VENDOR", "Dell"}, {"ID_MODEL", "Dell_KB216"}}, "", "Dell Dell_KB216"},
        {"an empty encoded string falls back", {{"ID_VENDOR_ENC", ""}, {"ID_VENDOR", "04f2"}, {"ID_MODEL_ENC", "Keys"}},
         "", "04f2 Keys"},
        {"escapes of other bytes and blanks around",
         {{"ID_VENDOR_ENC", "\\x20Wacom\\x20Co.\\x2cLtd.\\x20"}, {"ID_MODEL_ENC", "Caf\xc3\xa9\\x2fBar"}}, "",
         "Wacom Co.,Ltd. Caf\xc3\xa9/Bar"},
        {"control characters stay escaped, a lone backslash stays",
         {{"ID_VENDOR_ENC", "A\\x0aB"}, {"ID_MODEL_ENC", "x\\y\\x2"}}, "", "A\\x0aB x\\y\\x2"},
        {"nothing at all", {}, "", ""},
    };
    for (const auto& c : cases) {
        // Returns null for an absent key, so a missing property differs from an empty one, as the
        // "empty encoded string" case needs.
        const auto lookup = [&](const char* key) -> const char* {
            const auto found = c.properties.find(key);
            return found == c.properties.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(keyboardOrMouseName(lookup, c.kernelName), c.expected) << c.what;
    }
}
