#pragma once

// Which input event devices become keyboard, mouse or HID records.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct udev_device;

enum class InputKind { None, Keyboard, Mouse };

// True when the path ends in "/event" and digits: the kernel's event node of
// an input device, the one node per device that gets a record.
bool isInputEventPath(const std::string& syspath);

// From udev's "ID_INPUT_KEYBOARD" and "ID_INPUT_MOUSE" (each may be null).
// A device marked as both is a keyboard.
InputKind classifyInput(const char* keyboardProperty, const char* mouseProperty);

// The HID usage page and usage a game controller, tablet or touch device
// shows as.
struct HidUsage {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    bool operator==(const HidUsage& other) const {
        return usagePage == other.usagePage && usage == other.usage;
    }
};

// The usage of an input device that is neither keyboard nor mouse, from its
// udev properties (the lookup gives null for a missing one) and its sysfs
// "capabilities/key" (may be empty when it cannot be read); none for a device
// of no HID kind (media keys, power buttons, switches).
std::optional<HidUsage> classifyHid(const std::function<const char*(const char*)>& property,
                                    const std::string& keyCapabilities);

// Whether the kernel's key bitmap, as sysfs shows it (hexadecimal words of
// the machine's long, most significant first, separated by spaces), has the
// key or button code set. False for an empty or odd text.
bool hasKeyCapability(const std::string& keyCapabilities, unsigned code);

// classifyHid for an event node: its udev properties and the
// "capabilities/key" of its input device, the folder above the node.
std::optional<HidUsage> hidUsageOf(udev_device* eventNode, const std::string& syspath);

// The kernel's name of the input device above an event node; empty when it
// cannot be read.
std::string inputDeviceName(const std::string& eventPath);

// A device string as udev's usb_id encodes it (ID_VENDOR_ENC, ID_MODEL_ENC:
// "\xNN" for a blank and each byte it does not keep), decoded. A control
// character stays encoded, so that a name never holds one.
std::string udevDecoded(const std::string& encoded);

// A keyboard's or mouse's name, "vendor model": the device's own strings
// (the decoded ID_VENDOR_ENC and ID_MODEL_ENC of its udev properties; the
// lookup gives null for a missing one), else udev's underscored ID_VENDOR
// and ID_MODEL; without both, the kernel's name of its input device, which
// is all a PS/2 keyboard has.
std::string keyboardOrMouseName(const std::function<const char*(const char*)>& property,
                                const std::string& kernelName);
