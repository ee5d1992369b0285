/*
 * Tests how the settings object reads stored JSON text into workplace slots, per-device station
 * masks and the service flag, how it maps device records to the keys their masks are kept under,
 * and what text a save writes. Every test goes through load, which parses the text and hands it to
 * the one shared settings instance, so each test begins by loading the text it needs. SetUp gives
 * the engine four processors, and TearDown clears OqvStatus again. Record builds a short-lived
 * device record of a chosen class and path for canonicalPath, getStationsMask and setStationsMask.
 * Many cases read configText back in to check that a save keeps what was loaded.
 */
#include <arpa/inet.h>
#include <boost/json.hpp>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"

namespace {


// Owns one engine device record of the given class at the given path, with the name "n". Each case
// builds its own record, which is released with std::free when the Record leaves scope.
struct Record {
    ORVEL_DEVICE* device;
    Record(const ORVEL_GUID& guid, const char* path) : device(morvqvAllocateOrvelDevice("n", path, nullptr, 0)) {
        device->ClassGuid = guid;
    }
    ~Record() { std::free(device); }
};

class Settings : public ::testing::Test {
protected:
    // Four processors, so a stored Affinity is cut to its low four bits: 6 stays 6, 48 (0x30)
    // becomes 0, and an entry with no Affinity gets 0x0F.
    void SetUp() override { OqvStatus.AllCpusMask = 0x0F; }
    // The settings object outlives each test, so the engine status that tests change is cleared
    // here.
    void TearDown() override { OqvStatus = {}; }

    // maxTerms is the workplace count used when the text gives none, for example 5 gives slots 1
    // to 5 for "[]". Text that does not parse fails the test and is passed on as a JSON null,
    // which loads like {}.
    MorvqvSettings& load(const std::string& text, unsigned maxTerms = 12) {
        const auto value = parseConfigText(text);
        EXPECT_TRUE(value) << text;
        EXPECT_TRUE(settings.parseFromJson(value ? *value : boost::json::value{}, maxTerms));
        return settings;
    }
    // Slot numbers in order, where 0 marks an empty slot between workplaces.
    std::vector<unsigned> indexes() const {
        std::vector<unsigned> result;
        for (const ORVEL_TERMINAL& t : settings.terminals()) {
            result.push_back(t.index);
        }
        return result;
    }

    // A reference to the process-wide instance, so every test reads and writes the same settings.
    MorvqvSettings& settings = *MorvqvSettings::instance();
};

// Gives 1 to count in order; range(0) is empty.
std::vector<unsigned> range(unsigned count) {
    std::vector<unsigned> result;
    for (unsigned i = 1; i <= count; ++i) {
        result.push_back(i);
    }
    return result;
}

}  // namespace

// The slots a stored text gives, and the workplaces among them: those up to
// the first empty slot, which the engine lists and the window shows.
TEST_F(Settings, WorkplaceSlotsFromTheStoredText) {
    // Each case gives the slot numbers after loading and the count of workplaces. For example,
    // MaxTerminals 3 with index 5 gives slots 1, 2 and 3, an empty slot 4, and slot 5. The count
    // stops at the empty slot, so it is 3. A string MaxTerminals counts as absent, and indexes
    // that are 0, negative, strings or above 32 are dropped.
    const struct {
        const char* text;
        std::vector<unsigned> indexes;
        unsigned workplaces;
    } cases[] = {
        {"{}", range(12), 12},
        {"[]", range(12), 12},
        {"null", range(12), 12},
        {R"({"MaxTerminals":3})", range(3), 3},
        {R"({"MaxTerminals":"3"})", range(12), 12},
        {R"({"MaxTerminals":3,"Terminals":[{"index":5}]})", {1, 2, 3, 0, 5}, 3},
        {R"({"MaxTerminals":2,"Terminals":[{"index":0},{"index":-1},{"index":"2"}]})", {1, 2}, 2},
        // More than 32 workplaces cannot be told apart in a 32-bit mask.
        {R"({"MaxTerminals":4294967295})", range(32), 32},
        {R"({"MaxTerminals":2,"Terminals":[{"index":33},{"index":4294967295}]})", {1, 2}, 2},
        {R"({"MaxTerminals":2,"Terminals":[{"index":32}]})", [] { auto v = std::vector<unsigned>(32, 0); v[0] = 1; v[1] = 2; v[31] = 32; return v; }(), 2},
        // An explicit 0 leaves only the listed workplaces, each in its own slot.
        {R"({"MaxTerminals":0,"Terminals":[{"index":1},{"index":2},{"index":4}]})", {1, 2, 0, 4}, 2},
        // Without workplace 1 a file gives none: the default ones, its
        // entries kept.
        {R"({"MaxTerminals":0})", range(12), 12},
        {R"({"MaxTerminals":0,"Terminals":[{"index":2}]})", range(12), 12},
        {R"({"MaxTerminals":0,"Terminals":[{"index":14}]})", [] { auto v = range(14); v[12] = 0; return v; }(), 12},
    };
    // The text that configText writes, when loaded again, must give the same slots and count, so
    // that a save neither moves nor loses a workplace.
    for (const auto& c : cases) {
        load(c.text);
        EXPECT_EQ(indexes(), c.indexes) << c.text;
        EXPECT_EQ(settings.maxTerminalNo(), c.workplaces) << c.text;
        // What a save writes reads back as the same slots.
        load(settings.configText());
        EXPECT_EQ(indexes(), c.indexes) << "saved from " << c.text;
        EXPECT_EQ(settings.maxTerminalNo(), c.workplaces) << "saved from " << c.text;
    }
    // A limit of 5 becomes the default count both when nothing is stored and when an explicit 0
    // lists no workplace.
    load("[]", 5);
    EXPECT_EQ(indexes(), range(5));
    load(R"({"MaxTerminals":0})", 5);
    EXPECT_EQ(indexes(), range(5));
}

TEST_F(Settings, WorkplaceFields) {
    // At 300 bytes, this name is longer than the 255 bytes the field keeps.
    const std::string longName(300, 'u');
    // The name is 1 + 3·100 = 301 bytes. The kept part is 253 = 1 + 3·84 bytes, so only whole
    // UTF-8 characters remain.
    std::string bullets = "a";
    for (int i = 0; i < 100; ++i) {
        bullets += "\xE2\x80\xA2";  // 255 bytes would end inside the 85th character
    }
    // Workplace 4 comes only from MaxTerminals, so t[3] is a default slot beside the three written
    // ones.
    load(R"({"MaxTerminals":4,"Terminals":[
        {"index":1,"DefaultUserName":")" + longName + R"(","DefaultDomainName":"dom","DefaultPassword":"secret",
         "IPAddress":"192.168.1.20","IPv6Address":"fe80::1","Affinity":6},
        {"index":2,"DefaultUserName":")" + bullets + R"(","IPAddress":"300.1.1.1","IPv6Address":"nope","Affinity":48},
        {"index":3,"DefaultPassword":""}]})");
    const auto& t = settings.terminals();
    ASSERT_EQ(t.size(), 4u);

    EXPECT_EQ(std::string(t[0].DefaultUserName), longName.substr(0, 255));
    EXPECT_STREQ(t[0].DefaultDomainName, "dom");
    EXPECT_STREQ(t[0].DefaultPassword, "");  // a stored password is dropped, never shown
    // IPAddress holds the four address bytes in network order, as inet_pton writes them.
    in_addr v4{};
    inet_pton(AF_INET, "192.168.1.20", &v4);
    EXPECT_EQ(std::memcmp(t[0].IPAddress, &v4, 4), 0);
    EXPECT_EQ(t[0].IPv6Address[0], 0xfe);
    EXPECT_EQ(t[0].IPv6Address[15], 0x01);
    EXPECT_EQ(t[0].Affinity, 6u);

    EXPECT_EQ(std::string(t[1].DefaultUserName), bullets.substr(0, 253));
    EXPECT_EQ(std::memcmp(t[1].IPAddress, "\0\0\0\0", 4), 0);
    EXPECT_EQ(t[1].IPv6Address[0], 0);
    EXPECT_EQ(t[1].Affinity, 0u);  // no processor in common with AllCpusMask

    EXPECT_STREQ(t[2].DefaultPassword, "");
    EXPECT_EQ(t[2].Affinity, 0x0Fu);  // absent: every processor
    // A default workplace has no password to stand for.
    EXPECT_EQ(t[3].index, 4u);
    EXPECT_STREQ(t[3].DefaultPassword, "");
    // A default slot gets Affinity 0, whereas an entry written without an Affinity gets
    // AllCpusMask.
    EXPECT_EQ(t[3].Affinity, 0u);
}

TEST_F(Settings, StationMasksAndServiceEnabled) {
    // Masks that are negative, fractional or strings fall back to 1. Entries with no Path or an
    // empty Path, and the bare number 7, are dropped. The later /a entry replaces the earlier one,
    // and 3.0 counts as 3.
    load(R"({"ServiceEnabled":1,"Devices":[
        {"Path":"/a","StationsMask":2},{"StationsMask":4},{"Path":"","StationsMask":4},
        {"Path":"/b","StationsMask":-1},{"Path":"/b2","StationsMask":2.5},{"Path":"/b3","StationsMask":"2"},
        {"Path":"/a","StationsMask":8},{"Path":"/c","StationsMask":4294967297},{"Path":"/d","StationsMask":3.0}, 7]})");
    const std::map<std::string, std::uint32_t> expected{
        {"/a", 8}, {"/b", 1}, {"/b2", 1}, {"/b3", 1}, {"/c", 1}, {"/d", 3}};
    EXPECT_EQ(settings.stationMasks(), expected);
    EXPECT_EQ(settings.serviceEnabled(), 1u);

    // Devices given as an object rather than an array yields no masks, and a boolean
    // ServiceEnabled reads as 0.
    load(R"({"Devices":{"Path":"/a"},"ServiceEnabled":true})");
    EXPECT_TRUE(settings.stationMasks().empty());
    EXPECT_EQ(settings.serviceEnabled(), 0u);
}

TEST_F(Settings, CanonicalPathsAndStoredMasks) {
    // The keyboard's key was stored with the HID device of an earlier plug.
    load(R"({"MaxTerminals":3,"Devices":[{"Path":"/sys/devices/pci0000:00/0000:00:02.0","StationsMask":2},
                                         {"Path":"/sys/devices/usb1/1-1","StationsMask":4},
                                         {"Path":"/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0004","StationsMask":2}]})");
    // Each case gives the key that a record of this class and path is stored under, and the mask
    // read for it. Output and monitor keys end before the last "/drm/"; keyboard and mouse keys
    // end before the first "/input/". A path without that part gives an empty key and the mask 1.
    // A hub that is not stored gets every workplace, which is 7 for three workplaces.
    const struct {
        const ORVEL_GUID& guid;
        const char* path;
        const char* canonical;
        std::uint32_t mask;
    } cases[] = {
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1",
         "/sys/devices/pci0000:00/0000:00:02.0", 2},
        {UUID_DEVINTERFACE_MONITOR, "/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-DP-1",
         "/sys/devices/pci0000:00/0000:00:02.0", 2},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "/x/drm/y/drm/card1", "/x/drm/y", 1},  // last "/drm/"
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "/sys/devices/card0", "", 1},
        {UUID_DEVINTERFACE_USB_HUB, "/sys/devices/usb1/1-1", "/sys/devices/usb1/1-1", 4},
        {UUID_DEVINTERFACE_USB_HUB, "/sys/devices/usb1/1-2", "/sys/devices/usb1/1-2", 7},  // all workplaces
        {UUID_DEVINTERFACE_KEYBOARD, "/sys/devices/usb1/1-1/input/input3/input/input4", "/sys/devices/usb1/1-1", 4},
        {UUID_DEVINTERFACE_MOUSE, "/sys/devices/platform/i8042/serio1/input/input2", "/sys/devices/platform/i8042/serio1", 1},
        {UUID_DEVINTERFACE_KEYBOARD, "/sys/devices/usb1/1-1/event3", "", 1},
        // A USB keyboard or mouse is kept under its interface, not under the
        // HID device whose number the kernel counts up at every plug.
        {UUID_DEVINTERFACE_KEYBOARD, "/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0011/input/input20/event9",
         "/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0", 2},
        {UUID_DEVINTERFACE_MOUSE, "/sys/devices/usb1/1-2/1-2:1.0/0003:046d:c05a.000A/input/input9/mouse2",
         "/sys/devices/usb1/1-2/1-2:1.0", 1},
        {UUID_DEVINTERFACE_KEYBOARD, "/sys/devices/usb1/1-2/1-2:1.0/0003:413C:2113.04/input/input9/event2",
         "/sys/devices/usb1/1-2/1-2:1.0/0003:413C:2113.04", 1},  // not a HID device's name
        {UUID_DEVINTERFACE_HID, "/sys/devices/usb1/1-1", "", 1},
        // Game controllers are kept as keyboards are, sound cards under their own path.
        {UUID_DEVINTERFACE_HID, "/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0012/input/input21/event10",
         "/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0", 2},
        {UUID_DEVINTERFACE_AUDIO_RENDER, "/sys/devices/pci0000:00/0000:00:02.0/sound/card0",
         "/sys/devices/pci0000:00/0000:00:02.0/sound/card0", 1},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, "/sys/devices/usb1/1-1/1-1:1.0/sound/card2",
         "/sys/devices/usb1/1-1/1-1:1.0/sound/card2", 1},
    };
    // The stored key ending in HID device .0004 reaches the keyboard under HID device .0011
    // through their shared interface, so that keyboard reads 2.
    for (const auto& c : cases) {
        Record r(c.guid, c.path);
        EXPECT_EQ(MorvqvSettings::canonicalPath(r.device), c.canonical) << c.path;
        EXPECT_EQ(settings.getStationsMask(r.device), c.mask) << c.path;
    }
}

TEST_F(Settings, StoredKeysEndingInAHidDeviceAreReadAsTheirInterface) {
    // A stored key that ends in a HID device name is read as its interface's key. Where the
    // interface's own key is stored as well, that key wins in either order.
    const std::string iface = "/sys/devices/usb1/1-3/1-3.1/1-3.1:1.0";
    const struct {
        const char* what;
        std::string devices;
        std::map<std::string, std::uint32_t> masks;
    } cases[] = {
        {"old key alone", R"({"Path":")" + iface + R"(/0003:413C:2113.0004","StationsMask":4})", {{iface, 4}}},
        {"new key after the old one",
         R"({"Path":")" + iface + R"(/0003:413C:2113.0004","StationsMask":4},{"Path":")" + iface + R"(","StationsMask":2})",
         {{iface, 2}}},
        {"new key before the old one",
         R"({"Path":")" + iface + R"(","StationsMask":2},{"Path":")" + iface + R"(/0003:413C:2113.0004","StationsMask":4})",
         {{iface, 2}}},
        {"a hub is left alone", R"({"Path":"/sys/devices/usb1/1-3","StationsMask":2})", {{"/sys/devices/usb1/1-3", 2}}},
    };
    for (const auto& c : cases) {
        load(R"({"Devices":[)" + c.devices + "]}");
        EXPECT_EQ(settings.stationMasks(), c.masks) << c.what;
    }
}

// With twelve workplaces, the output's mask is stored under its card's PCI path. The monitor's
// call returns false and adds nothing, yet the monitor reads 4 through that same key. The keyboard
// path has no "/input/" and so no key: nothing is stored, and it reads the default 1.
TEST_F(Settings, SetStationsMaskStoresUnderTheCanonicalPath) {
    load("{}");
    Record output(UUID_DEVINTERFACE_DISPLAY_ADAPTER, "/pci/0000:01:00.0/drm/card1/card1-DP-2");
    Record monitor(UUID_DEVINTERFACE_MONITOR, "/pci/0000:01:00.0/drm/card1/card1-DP-2/monitor");
    Record keyboard(UUID_DEVINTERFACE_KEYBOARD, "/usb/event3");
    EXPECT_TRUE(settings.setStationsMask(output.device, 4));
    EXPECT_FALSE(settings.setStationsMask(monitor.device, 8));
    EXPECT_FALSE(settings.setStationsMask(keyboard.device, 8));
    EXPECT_EQ(settings.stationMasks(), (std::map<std::string, std::uint32_t>{{"/pci/0000:01:00.0", 4}}));
    EXPECT_EQ(settings.getStationsMask(monitor.device), 4u);
    EXPECT_EQ(settings.getStationsMask(keyboard.device), 1u);
}

// A graphics card's sound that was never given a workplace of its own goes
// where its graphics card was given; one stored on its own stays there.
TEST_F(Settings, ASoundCardWithoutAMaskOfItsOwnTakesTheOneOfTheDeviceItGoesWith) {
    // gpu is PCI function .0 of the graphics card, and hdmi is the sound card on function .1
    // beside it.
    const std::string gpu = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0";
    const std::string hdmi = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.1/sound/card1";
    Record card(UUID_DEVINTERFACE_AUDIO_RENDER, hdmi.c_str());
    const struct {
        const char* what;
        std::string devices;
        std::string followed;
        std::uint32_t mask;
    } cases[] = {
        {"graphics card stored", R"({"Path":")" + gpu + R"(","StationsMask":2})", gpu, 2},
        {"both stored", R"({"Path":")" + gpu + R"(","StationsMask":2},{"Path":")" + hdmi + R"(","StationsMask":4})",
         gpu, 4},
        {"graphics card not stored", "", gpu, 1},
        {"no graphics card", R"({"Path":")" + gpu + R"(","StationsMask":2})", "", 1},
    };
    // The second argument is the path of the device the card goes with. That device's stored mask
    // is used only when the card has no mask of its own. An empty path, or a path with nothing
    // stored, leaves the default 1.
    for (const auto& c : cases) {
        load(R"({"MaxTerminals":3,"Devices":[)" + c.devices + "]}");
        EXPECT_EQ(settings.getStationsMask(card.device, c.followed), c.mask) << c.what;
    }
}

// ALSA numbers its cards anew at every boot: a card stored as card1 is the
// same card as card0 under the same PCI function or USB interface.
TEST_F(Settings, ASoundCardKeepsItsWorkplaceUnderAnotherNumber) {
    // These paths stop just before the card number, which each case appends.
    const std::string hda = "/sys/devices/pci0000:00/0000:00:1b.0/sound/card";
    const std::string gpu = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0";
    const std::string hdmi = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.1/sound/card";
    const struct {
        const char* what;
        std::string devices;
        std::string path;
        std::string followed;
        std::uint32_t mask;
    } cases[] = {
        {"same number", R"({"Path":")" + hda + R"(1","StationsMask":2})", hda + "1", "", 2},
        {"another number", R"({"Path":")" + hda + R"(1","StationsMask":2})", hda + "0", "", 2},
        {"a number of two digits", R"({"Path":")" + hda + R"(1","StationsMask":4})", hda + "10", "", 4},
        {"another parent", R"({"Path":"/sys/devices/pci0000:00/0000:00:1b.1/sound/card1","StationsMask":2})",
         hda + "0", "", 1},
        {"its own number before another", R"({"Path":")" + hda + R"(1","StationsMask":2},{"Path":")" + hda +
                                               R"(0","StationsMask":4})",
         hda + "0", "", 4},
        {"two other numbers", R"({"Path":")" + hda + R"(1","StationsMask":2},{"Path":")" + hda +
                                    R"(2","StationsMask":4})",
         hda + "0", "", 1},
        {"its own key before the graphics card's",
         R"({"Path":")" + gpu + R"(","StationsMask":2},{"Path":")" + hdmi + R"(1","StationsMask":4})", hdmi + "0",
         gpu, 4},
    };
    // A key under the same parent with another number stands for the card only when it is the only
    // such key. So card1 matches card0 and card10, but card1 beside card2 matches neither and
    // gives 1. A key with the card's own number comes first.
    for (const auto& c : cases) {
        load(R"({"MaxTerminals":3,"Devices":[)" + c.devices + "]}");
        Record card(UUID_DEVINTERFACE_AUDIO_RENDER, c.path.c_str());
        EXPECT_EQ(settings.getStationsMask(card.device, c.followed), c.mask) << c.what;
    }

    // A save keeps the card under the number it has now, and only there, so a
    // later renumbering cannot bring back what the old key held.
    load(R"({"MaxTerminals":3,"Devices":[{"Path":")" + hda + R"(1","StationsMask":2},{"Path":")" + hda +
         R"(2","StationsMask":4},{"Path":")" + hdmi + R"(1","StationsMask":4}]})");
    // Setting card0 removes hda1 and hda2, the other numbers under its parent, and keeps the hdmi
    // key, whose parent differs.
    Record card(UUID_DEVINTERFACE_AUDIO_CAPTURE, (hda + "0").c_str());
    EXPECT_TRUE(settings.setStationsMask(card.device, 2));
    EXPECT_EQ(settings.stationMasks(),
              (std::map<std::string, std::uint32_t>{{hda + "0", 2}, {hdmi + "1", 4}}));
}

// With 32 workplaces, "every workplace" is all 32 bits set.
TEST_F(Settings, HubDefaultWithThirtyTwoWorkplacesIsEveryBit) {
    load(R"({"MaxTerminals":32})");
    Record hub(UUID_DEVINTERFACE_USB_HUB, "/usb2");
    EXPECT_EQ(settings.getStationsMask(hub.device), 0xFFFFFFFFu);
}

TEST_F(Settings, TerminalSlotsCopyWholeRecords) {
    load(R"({"MaxTerminals":2})");
    // With two workplaces, slots 3 and 0 do not exist, and the record comes back with index 0.
    ORVEL_TERMINAL record{};
    settings.getTerminal(3, &record);
    EXPECT_EQ(record.index, 0u);
    settings.getTerminal(0, &record);
    EXPECT_EQ(record.index, 0u);

    ORVEL_TERMINAL edited{};
    // Next points at another record so the test can show that it is not kept: the record read back
    // has Next null.
    edited.Next = &record;
    edited.index = 4;
    std::strcpy(edited.DefaultUserName, "anna");
    // Index 4 lies beyond the two workplaces, so it is stored with slot 3 left empty.
    EXPECT_TRUE(settings.updateTerminal(&edited));
    EXPECT_EQ(indexes(), (std::vector<unsigned>{1, 2, 0, 4}));
    settings.getTerminal(4, &record);
    EXPECT_STREQ(record.DefaultUserName, "anna");
    EXPECT_EQ(record.Next, nullptr);

    // 0 and 33 lie outside slots 1 to 32, so both are refused.
    edited.index = 0;
    EXPECT_FALSE(settings.updateTerminal(&edited));
    edited.index = 33;
    EXPECT_FALSE(settings.updateTerminal(&edited));
    // Slot 3 is empty: workplace 4 is kept, not counted.
    EXPECT_EQ(settings.maxTerminalNo(), 2u);
}

TEST_F(Settings, ConfigTextOfLoadedSettings) {
    load(R"({"MaxTerminals":3,"ServiceEnabled":1,
             "Devices":[{"Path":"/z","StationsMask":2},{"Path":"/a","StationsMask":1}],
             "Terminals":[{"index":5,"DefaultUserName":"bob","DefaultPassword":"pw","Affinity":1}]})");
    EXPECT_EQ(settings.maxTerminalNo(), 3u);
    // Default slots write their three string fields empty.
    const std::string blank = "            \"DefaultUserName\" : \"\",\n"
                              "            \"DefaultDomainName\" : \"\",\n"
                              "            \"DefaultPassword\" : \"\"\n";
    // Devices are written in path order, so /a comes before /z although /z was stored first. The
    // empty slot 4 is not written, Affinity is not written, and workplace 5's password is written
    // empty.
    std::string expected =
        "{\n"
        "    \"Devices\" : [\n"
        "        {\n"
        "            \"Path\" : \"/a\",\n"
        "            \"StationsMask\" : 1\n"
        "        },\n"
        "        {\n"
        "            \"Path\" : \"/z\",\n"
        "            \"StationsMask\" : 2\n"
        "        }\n"
        "    ],\n"
        "    \"Terminals\" : [\n";
    for (int index : {1, 2, 3}) {
        expected += "        {\n            \"index\" : " + std::to_string(index) + ",\n" + blank + "        },\n";
    }
    expected += "        {\n"
                "            \"index\" : 5,\n"
                "            \"DefaultUserName\" : \"bob\",\n"
                "            \"DefaultDomainName\" : \"\",\n"
                "            \"DefaultPassword\" : \"\"\n"
                "        }\n"
                "    ],\n"
                "    \"MaxTerminals\" : 3,\n"
                "    \"ServiceEnabled\" : 1\n"
                "}\n";
    EXPECT_EQ(settings.configText(), expected);
}

TEST_F(Settings, ConfigTextStaysValidWhateverTheRecordsHold) {
    load(R"({"MaxTerminals":1})");
    ORVEL_TERMINAL edited{};
    edited.index = 1;
    // A full field without its NUL, ending inside a UTF-8 sequence.
    std::memset(edited.DefaultUserName, 'x', sizeof edited.DefaultUserName);
    // The field holds 255 'x' bytes and then a lone E2 lead byte. The text must still parse, and
    // the cut sequence reads back as U+FFFD, the bytes EF BF BD.
    edited.DefaultUserName[255] = '\xE2';
    // The quotes must be escaped for the name to read back unchanged.
    std::strcpy(edited.DefaultDomainName, "new \"dom\"");
    std::strcpy(edited.DefaultPassword, "new-pass");
    settings.updateTerminal(&edited);
    const auto back = parseConfigText(settings.configText());
    ASSERT_TRUE(back);
    const auto& entry = back->at("Terminals").at(0);
    EXPECT_EQ(jsonStringOr(entry, "DefaultUserName", ""), std::string(255, 'x') + "\xEF\xBF\xBD");
    EXPECT_EQ(jsonStringOr(entry, "DefaultDomainName", ""), "new \"dom\"");
    EXPECT_EQ(jsonStringOr(entry, "DefaultPassword", "?"), "");  // never kept
}
