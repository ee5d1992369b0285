/*
 * Unit tests for the parts behind sound-card and HID records. They cover how an input device's
 * udev flags and key bitmap choose a HID usage, how the kernel's device name is cut, which sysfs
 * nodes count as a card, and how a card's streams, name and playing state are read. Each
 * file-reading case builds its own files in a fresh TempDir.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "InputClassifier.hpp"
#include "SoundCard.hpp"
#include "TempDir.hpp"

namespace {

constexpr unsigned kBtnTrigger = 0x120;
constexpr unsigned kBtnSouth = 0x130;

}  // namespace

// Only the JOYSTICK flag splits on BTN_SOUTH. With it set, an empty or unparsable bitmap still
// yields a plain joystick (0x01, 0x04) rather than no kind. Any other value of the flag, or only
// ID_INPUT_KEY, yields nothing.
TEST(HidKinds, UsageFromUdevKindAndButtons) {
    // An Xbox pad's keys: BTN_SOUTH and its neighbours, in the word of codes
    // 0x100 to 0x13f, behind four words of nothing.
    const std::string gamepadKeys = "7cdb000000000000 0 0 0 0";
    // Bits 32 to 43 of the fifth word from the right are codes 0x120 to 0x12b, so kBtnTrigger is
    // set and kBtnSouth is not.
    const std::string joystickKeys = "fff00000000 0 0 0 0";
    const struct {
        const char* what;
        std::map<std::string, std::string> properties;
        std::string keys;
        std::optional<HidUsage> expected;
    } cases[] = {
        {"gamepad", {{"ID_INPUT_JOYSTICK", "1"}}, gamepadKeys, HidUsage{0x01, 0x05}},
        {"joystick", {{"ID_INPUT_JOYSTICK", "1"}}, joystickKeys, HidUsage{0x01, 0x04}},
        {"joystick whose keys cannot be read", {{"ID_INPUT_JOYSTICK", "1"}}, "", HidUsage{0x01, 0x04}},
        {"joystick with odd keys", {{"ID_INPUT_JOYSTICK", "1"}}, "zz 7cdb000000000000", HidUsage{0x01, 0x04}},
        {"pen tablet", {{"ID_INPUT_TABLET", "1"}}, "", HidUsage{0x0D, 0x02}},
        {"touch screen", {{"ID_INPUT_TOUCHSCREEN", "1"}}, "", HidUsage{0x0D, 0x04}},
        {"touchpad", {{"ID_INPUT_TOUCHPAD", "1"}}, "", HidUsage{0x0D, 0x05}},
        {"media keys", {{"ID_INPUT_KEY", "1"}}, gamepadKeys, std::nullopt},
        {"unmarked", {{"ID_INPUT_JOYSTICK", "0"}}, gamepadKeys, std::nullopt},
    };
    for (const auto& c : cases) {
        // classifyHid is given a lookup that returns null for a property the case lacks, not an
        // empty string.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.properties.find(name);
            return found == c.properties.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(classifyHid(lookup, c.keys), c.expected) << c.what;
    }
}

// Words are hex and count from the right, 64 codes each. 0x130 is 304, which is bit 48 of word 4,
// the low bit of 0x7cdb, so it is set. 0x120 is bit 32, which is zero.
TEST(HidKinds, KeyBitmapWordsCountFromTheRight) {
    EXPECT_TRUE(hasKeyCapability("7cdb000000000000 0 0 0 0", kBtnSouth));
    EXPECT_FALSE(hasKeyCapability("7cdb000000000000 0 0 0 0", kBtnTrigger));
    EXPECT_TRUE(hasKeyCapability("1", 0));
    EXPECT_FALSE(hasKeyCapability("1", 64));  // beyond the words given
    EXPECT_FALSE(hasKeyCapability("", 0));
    // Seventeen hex digits overflow 64 bits, so the word counts as unreadable and gives false, not
    // a wrapped value.
    EXPECT_FALSE(hasKeyCapability("10000000000000000 0", 64));  // a word longer than a long
}

// The name is read from the name file in the event node's parent folder, with its newline dropped.
// The 400 bytes are cut to 254, which is 127 whole two-byte characters.
TEST(HidKinds, TheKernelsNameIsCutWhereACharacterBegins) {
    TempDir sys;
    std::string name;
    for (int i = 0; i < 200; ++i) {
        name += "\xC3\xA9";
    }
    sys.write("input7/name", name + "\n");
    EXPECT_EQ(inputDeviceName(sys.path() + "/input7/event7"), name.substr(0, 254));
}

// A node counts only as controlC<N> directly under card<N>, with both numbers equal. Every other
// node, and a card folder itself, gives -1.
TEST(SoundCardPaths, OnlyACardsControlNodeStandsForIt) {
    const struct {
        const char* path;
        int number;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:1f.3/sound/card0/controlC0", 0},
        {"/sys/devices/usb1/1-3/1-3:1.0/sound/card12/controlC12", 12},
        {"/sys/devices/pci0000:00/0000:00:1f.3/sound/card0/controlC1", -1},
        {"/sys/devices/pci0000:00/0000:00:1f.3/sound/card0/pcmC0D0p", -1},
        {"/sys/devices/pci0000:00/0000:00:1f.3/sound/card0", -1},
        {"/sys/devices/virtual/sound/timer", -1},
        {"/sys/devices/pci0000:00/0000:00:1f.3/sound/cardx/controlCx", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(soundCardNumberOfControlNode(c.path), c.number) << c.path;
    }
    EXPECT_EQ(soundCardPathOfControlNode("/sys/devices/x/sound/card3/controlC3"), "/sys/devices/x/sound/card3");
}

TEST(SoundCardReading, StreamsNameAndState) {
    TempDir sys;
    const std::string card = sys.mkdir("sound/card4");
    sys.mkdir("sound/card4/pcmC4D0c");
    sys.mkdir("sound/card4/controlC4");
    // A pcm folder whose name ends in "c" marks capture and one ending in "p" marks playback.
    // controlC4 is neither.
    EXPECT_FALSE(soundCardStreams(card).playback);
    EXPECT_TRUE(soundCardStreams(card).capture);
    sys.mkdir("sound/card4/pcmC4D3p");
    EXPECT_TRUE(soundCardStreams(card).playback);
    const std::string empty = sys.mkdir("sound/card5");
    EXPECT_FALSE(soundCardStreams(empty).playback || soundCardStreams(empty).capture);

    TempDir asound;
    // Only first lines that start with a number are entries. The short name is the text after the
    // first " - " following the driver, so "snd-dummy - Dummy - Two" keeps "Dummy - Two", and a
    // line with no " - " gives an empty name.
    asound.write("cards", " 3 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
                          "                      HDA Intel PCH at 0xf7f10000 irq 133\n"
                          "13 [H340           ]: USB-Audio - Logitech USB Headset H340\n"
                          "                      Logitech USB Headset H340 at usb-0000:00:14.0-3, full speed\n"
                          " 7 [Last           ]: Dummy - cut off\n"
                          " 8 [Odd            ]: no driver\n"
                          " 9 [Dash           ]: snd-dummy - Dummy - Two\n");
    // The short name, without the address and interrupt or the port of the
    // long name on the second line.
    const std::map<int, std::string> expected{
        {3, "HDA Intel PCH"}, {7, "cut off"}, {8, ""}, {9, "Dummy - Two"}, {13, "Logitech USB Headset H340"}};
    EXPECT_EQ(soundCardShortNames(asound.path()), expected);
    EXPECT_TRUE(soundCardShortNames(asound.path() + "/missing").empty());

    // Each candidate is trimmed first; a blank one falls through to the next, and "Sound card" is
    // the last resort.
    EXPECT_EQ(soundCardName(" Short ", "Product", "Id"), "Short");
    EXPECT_EQ(soundCardName("", "Product", "Id"), "Product");
    EXPECT_EQ(soundCardName(" ", "", "Id"), "Id");
    EXPECT_EQ(soundCardName("", "", ""), "Sound card");

    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        std::uint32_t state;
    } cases[] = {
        {"playing", {{"pcm0p/sub0/status", "state: RUNNING\nowner_pid   : 2411\n"}}, 1},
        {"draining", {{"pcm3p/sub1/status", "state: DRAINING\n"}}, 1},
        {"second substream plays", {{"pcm0p/sub0/status", "closed\n"}, {"pcm0p/sub1/status", "state: RUNNING\n"}}, 1},
        {"set up, not started", {{"pcm0p/sub0/status", "state: PREPARED\n"}}, 0},
        {"closed", {{"pcm0p/sub0/status", "closed\n"}}, 0},
        {"capture runs", {{"pcm0c/sub0/status", "state: RUNNING\n"}}, 0},
        {"odd", {{"pcm0p/sub0/status", std::string("\x01\xff state: RUNNING", 17)}}, 0},
        {"a folder in place of the file", {{"pcm0p/sub0/status/x", "state: RUNNING\n"}}, 0},
        {"no status files", {}, 0},
    };
    // Each case writes under its own card<number> folder, so no case sees another's files.
    int number = 0;
    for (const auto& c : cases) {
        ++number;
        for (const auto& [file, text] : c.files) {
            asound.write("card" + std::to_string(number) + "/" + file, text);
        }
        // State is 1 only when some playback substream's status has a line starting "state:
        // RUNNING" or "state: DRAINING". PREPARED, capture, bytes before "state:", a folder in
        // place of the file, or no file at all give 0.
        EXPECT_EQ(SoundCardStatus(asound.path(), number).state(), c.state) << c.what;
    }
}
