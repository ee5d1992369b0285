#include <gtest/gtest.h>

#include <cstdint>

#include "InputClassifier.hpp"
#include "UsbHubNames.hpp"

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

TEST(UsbHubNames, SysfsNamesFromBusAndPorts) {
    const std::uint8_t ports[] = {3, 4, 1};
    EXPECT_EQ(usbSysfsName(1, ports, 0), "usb1");
    EXPECT_EQ(usbSysfsName(2, ports, 1), "2-3");
    EXPECT_EQ(usbSysfsName(1, ports, 3), "1-3.4.1");
    EXPECT_EQ(usbSysfsName(12, ports, 2), "12-3.4");
}

TEST(UsbHubNames, NamesAndFallbacks) {
    EXPECT_EQ(usbHubName("USB2.0 Hub", "Genesys Logic", 0x200, 0x05E3, 0x0608, "1-1"), "USB2.0 Hub (Genesys Logic):1-1");
    EXPECT_EQ(usbHubName("", "", 0x300, 0x05E3, 0x0612, "2-1"), "USB-3 Hub Pid:0612 (Vid:05e3):2-1");
    EXPECT_EQ(usbHubName("USB 2.0 Hub", "", 0x200, 0x1A40, 0x0101, "1-3.4"), "USB 2.0 Hub (Vid:1a40):1-3.4");
    EXPECT_EQ(usbHubName("", "Terminus", 0x210, 0x1A40, 0x0101, "1-3.4"), "USB-2 Hub Pid:0101 (Terminus):1-3.4");
}
