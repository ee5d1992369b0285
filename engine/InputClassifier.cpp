/*
 * Sorts input devices into keyboards, mice and HID kinds using udev properties and kernel
 * capability bitmaps, and builds their display names. Properties come in through a lookup
 * function, so classifyHid and keyboardOrMouseName need no udev device; hidUsageOf and the sysfs
 * name reader supply the real data. Names prefer the vendor and model strings decoded from udev,
 * fall back to the kernel's name, and are cut to the record limit.
 */
#include "InputClassifier.hpp"

#include <algorithm>
#include <boost/regex.hpp>
#include <cctype>
#include <climits>
#include <cstring>
#include <libudev.h>
#include <sstream>
#include <vector>

#include "DeviceList.hpp"
#include "SysfsReaders.hpp"

namespace {

// BTN_SOUTH, the "A" button every gamepad has and no other joystick reports.
constexpr unsigned kGamepadButton = 0x130;
constexpr unsigned kNoButton = 0;

// Any '1' in the property text marks it. A missing property or "0" does not.
bool marked(const char* property) { return property && std::strchr(property, '1'); }

// One row per kind: the udev property that marks it, a button it must also
// have (kNoButton for none), and its usage. The first matching row wins, so
// a gamepad's row comes before the plain joystick's.
struct HidKindRow {
    const char* property;
    unsigned button;
    HidUsage usage;
};

constexpr HidKindRow kHidKinds[] = {
    {"ID_INPUT_JOYSTICK", kGamepadButton, {0x01, 0x05}},  // game pad
    {"ID_INPUT_JOYSTICK", kNoButton, {0x01, 0x04}},       // joystick
    {"ID_INPUT_TABLET", kNoButton, {0x0D, 0x02}},         // pen
    {"ID_INPUT_TOUCHSCREEN", kNoButton, {0x0D, 0x04}},    // touch screen
    {"ID_INPUT_TOUCHPAD", kNoButton, {0x0D, 0x05}},       // touch pad
};

}  // namespace

bool isInputEventPath(const std::string& syspath) {
    static const boost::regex eventNode(R"(/event[0-9]+$)");
    return boost::regex_search(syspath, eventNode);
}

InputKind classifyInput(const char* keyboardProperty, const char* mouseProperty) {
    // A device marked as both is classed as a keyboard.
    if (marked(keyboardProperty)) {
        return InputKind::Keyboard;
    }
    if (marked(mouseProperty)) {
        return InputKind::Mouse;
    }
    return InputKind::None;
}

std::optional<HidUsage> classifyHid(const std::function<const char*(const char*)>& property,
                                    const std::string& keyCapabilities) {
    for (const HidKindRow& row : kHidKinds) {
        if (marked(property(row.property)) &&
            (row.button == kNoButton || hasKeyCapability(keyCapabilities, row.button))) {
            return row.usage;
        }
    }
    return std::nullopt;
}

bool hasKeyCapability(const std::string& keyCapabilities, unsigned code) {
    // Sysfs prints the bitmap as space-separated hex words of unsigned long, highest word first,
    // so the bit for code lies in the word counted from the end. Example with 64-bit words: code
    // 0x130 is 304, which is word index 4 from the end, bit 48.
    constexpr unsigned kWordBits = sizeof(unsigned long) * CHAR_BIT;
    std::vector<std::string> words;
    std::istringstream in(keyCapabilities);
    for (std::string word; in >> word;) {
        // A word longer than one unsigned long, or one with a non-hex character, makes the whole
        // text unreadable and gives false. An empty text has no words and also gives false.
        if (word.size() > kWordBits / 4 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            return false;
        }
        words.push_back(word);
    }
    const std::size_t index = code / kWordBits;
    if (index >= words.size()) {
        return false;
    }
    const unsigned long word = std::stoul(words[words.size() - 1 - index], nullptr, 16);
    return (word >> (code % kWordBits)) & 1ul;
}

namespace {

// Strips the last component: ".../input/input5/event3" gives ".../input/input5", where the name
// and capabilities are read.
std::string inputDeviceFolder(const std::string& eventPath) { return eventPath.substr(0, eventPath.rfind('/')); }

}  // namespace

std::optional<HidUsage> hidUsageOf(udev_device* eventNode, const std::string& syspath) {
    // Room for every key and button code the kernel has, as sysfs prints them.
    char keys[1024];
    readSysfsData(inputDeviceFolder(syspath).c_str(), "capabilities/key", keys, sizeof keys, true);
    return classifyHid([eventNode](const char* name) { return udev_device_get_property_value(eventNode, name); },
                       keys);
}

std::string inputDeviceName(const std::string& eventPath) {
    // Read beyond the record's bound, so that the cut falls where a character begins.
    char name[1024];
    return readSysfsData(inputDeviceFolder(eventPath).c_str(), "name", name, sizeof name, true) > 0 ? recordName(name)
                                                                                                     : "";
}

std::string udevDecoded(const std::string& encoded) {
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        // The check i + 3 < size ensures both hex digits exist. Only escapes of printable bytes
        // are decoded, so "Logi\x20Mouse" gives "Logi Mouse". A control byte or DEL stays as its
        // four-character escape text.
        if (encoded.compare(i, 2, "\\x") == 0 && i + 3 < encoded.size() &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(encoded[i + 3]))) {
            const auto byte = static_cast<unsigned char>(std::stoi(encoded.substr(i + 2, 2), nullptr, 16));
            if (byte >= 0x20 && byte != 0x7f) {
                decoded += static_cast<char>(byte);
                i += 3;
                continue;
            }
        }
        decoded += encoded[i];
    }
    return decoded;
}

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Only spaces are trimmed, not tabs or newlines.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The device's own string where udev gives it, else udev's underscored one.
std::string deviceString(const std::function<const char*(const char*)>& property, const char* encodedKey,
                         const char* plainKey) {
    if (const char* encoded = property(encodedKey)) {
        // An encoded value that is empty after decoding and trimming falls back to the plain key.
        if (std::string text = trimmed(udevDecoded(encoded)); !text.empty()) {
            return text;
        }
    }
    const char* plain = property(plainKey);
    return plain ? trimmed(plain) : std::string();
}

}  // namespace

std::string keyboardOrMouseName(const std::function<const char*(const char*)>& property,
                                const std::string& kernelName) {
    const std::string vendor = deviceString(property, "ID_VENDOR_ENC", "ID_VENDOR");
    const std::string model = deviceString(property, "ID_MODEL_ENC", "ID_MODEL");
    // Both strings are needed; if either is empty, the kernel's name is used whole.
    if (vendor.empty() || model.empty()) {
        return kernelName;
    }
    return recordName(vendor + " " + model);
}
