/*
 * Checks the helpers that read a DRM card's sysfs tree: which connector outputs a card lists and
 * under what name, the GPU name looked up by PCI slot, the card number in a path, the boot-VGA
 * flag, and which graphics card a sound card belongs to. Tests build fake sysfs directories in a
 * TempDir, using makeCard for cards, and fill an LsPciIfc from lspci-style text through
 * listerWith. That way each test fixes both the files and the PCI table it sees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsCard.hpp"
#include "LsPciIfc.hpp"
#include "TempDir.hpp"

namespace {

// Feeds the given lines to processLsPciOutput and returns the filled lister, so a test chooses
// exactly which PCI records exist.
LsPciIfc listerWith(const std::vector<std::string>& lines) {
    LsPciIfc lister;
    lister.processLsPciOutput(lines);
    return lister;
}

// Three records separated by blank lines and keyed by their Slot line. The first has no SDevice,
// so GpuNames expects its Device. The second's SDevice wins over its Device. The third's SDevice
// is the generic "Device 1c82" form, which GpuNames expects to be passed over for Device.
const std::vector<std::string> kIntelAndNvidia = {
    "Slot:\t0000:00:02.0",
    "Class:\tVGA compatible controller",
    "Vendor:\tIntel Corporation",
    "Device:\tHD Graphics 620",
    "",
    "Slot:\t0000:01:00.0",
    "Class:\tVGA compatible controller",
    "Vendor:\tNVIDIA Corporation",
    "Device:\tGP107 [GeForce GTX 1050 Ti]",
    "SVendor:\tASUSTeK Computer Inc.",
    "SDevice:\tGeForce GTX 1050 Ti",
    "",
    "Slot:\t0000:02:00.0",
    "Class:\tVGA compatible controller",
    "Device:\tGP107 [GeForce GTX 1050 Ti]",
    "SDevice:\tDevice 1c82",
};

// One connector directory for makeCard to create; a null field writes no file, while an empty
// string writes an empty file.
struct Connector {
    // Directory name under drm/card0, such as "card0-DP-1"; videoOutputs names the output after it
    // without the "card0-" prefix.
    const char* dir;
    const char* status;     // null: no attribute
    const char* enabled;    // null: no attribute
    // Null leaves out connector_id.
    const char* connectorId;
};

// Creates pciPath/drm/card0 in tmp, one directory per connector with its attribute files, then
// returns the card directory path that tmp.mkdir gives.
std::string makeCard(const TempDir& tmp, const std::string& pciPath, const std::vector<Connector>& connectors) {
    const std::string card = tmp.mkdir(pciPath + "/drm/card0");
    for (const Connector& c : connectors) {
        const std::string dir = std::string("/drm/card0/") + c.dir;
        tmp.mkdir(pciPath + dir);
        if (c.status) tmp.write(pciPath + dir + "/status", c.status);
        if (c.enabled) tmp.write(pciPath + dir + "/enabled", c.enabled);
        if (c.connectorId) tmp.write(pciPath + dir + "/connector_id", c.connectorId);
    }
    // power and dev sit beside the connectors but are not connectors, so videoOutputs must skip
    // them; the first test expects only 3 outputs.
    tmp.mkdir(pciPath + "/drm/card0/power");
    tmp.write(pciPath + "/drm/card0/dev", "226:0\n");
    return card;
}

}  // namespace

// Of six connectors only three count. HDMI-A-1 (75), DP-1 (77) and DVI-D-1 (80) are listed in
// connector-id order. DP-2 is out because its enabled file is empty. VGA-1 is out because it is
// disconnected, and DP-3 because it has no status. DVI-D-1 has no enabled file at all, so it is
// listed with enabled false.
TEST(GraphicsCard, OutputsAreTakenNamedAndSortedByConnectorId) {
    TempDir tmp;
    const std::string card = makeCard(tmp, "devices/pci0000:00/0000:00:02.0",
                                      {
                                          {"card0-DP-1", "connected\n", "enabled\n", "77\n"},
                                          {"card0-HDMI-A-1", "connected\n", "enabled\n", "75\n"},
                                          {"card0-DP-2", "connected\n", "", "76\n"},         // switched off
                                          {"card0-DVI-D-1", "connected\n", nullptr, "80\n"},  // older kernel
                                          {"card0-VGA-1", "disconnected\n", "disabled\n", "70\n"},
                                          {"card0-DP-3", nullptr, "enabled\n", "71\n"},
                                      });
    // The card sits under slot 0000:00:02.0, which the lister maps to "HD Graphics 620", the
    // prefix of every output name.
    const std::vector<VideoOut> outputs = videoOutputs(card, listerWith(kIntelAndNvidia));
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0].name, "HD Graphics 620->HDMI-A-1");
    EXPECT_EQ(outputs[0].path, card + "/card0-HDMI-A-1");
    EXPECT_EQ(outputs[0].connectorId, 75);
    EXPECT_TRUE(outputs[0].connected && outputs[0].enabled && !outputs[0].allMonitors);
    EXPECT_EQ(outputs[1].name, "HD Graphics 620->DP-1");
    EXPECT_EQ(outputs[2].name, "HD Graphics 620->DVI-D-1");
    EXPECT_FALSE(outputs[2].enabled);

    // A card the lister does not know keeps its directory name.
    EXPECT_EQ(videoOutputs(card, LsPciIfc())[0].name, "card0->HDMI-A-1");
}

// A lone disconnected connector yields no outputs, and a card directory that does not exist yields
// an empty list rather than a failure.
TEST(GraphicsCard, CardWithNothingConnectedHasNoOutputs) {
    TempDir tmp;
    const std::string card =
        makeCard(tmp, "devices/pci0000:00/0000:00:02.0", {{"card0-DP-1", "disconnected", "disabled", "95"}});
    EXPECT_TRUE(videoOutputs(card, LsPciIfc()).empty());
    EXPECT_TRUE(videoOutputs(tmp.path() + "/missing/drm/card5", LsPciIfc()).empty());

    const VideoOut all = allMonitorsOutput(card);
    EXPECT_EQ(all.name, "All Monitors");
    EXPECT_TRUE(all.allMonitors && all.connected && all.enabled);
    EXPECT_EQ(all.connectorId, -1);
    // The same identity every time, and one that no sibling card can have.
    EXPECT_EQ(all.path, card + "/all-monitors");
    EXPECT_EQ(allMonitorsOutput(card).path, all.path);
}

// The slot is the last PCI component before /drm, even behind a bridge such as 0000:00:01.0. A
// slot absent from the table, or a path off PCI, gives "".
TEST(GraphicsCard, GpuNames) {
    const LsPciIfc lister = listerWith(kIntelAndNvidia);
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card0", "HD Graphics 620"},       // no SDevice
        {"/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0/drm/card1", "GeForce GTX 1050 Ti"},
        {"/sys/devices/pci0000:00/0000:00:1c.0/0000:02:00.0/drm/card2", "GP107 [GeForce GTX 1050 Ti]"},
        {"/sys/devices/pci0000:00/0000:00:03.0/drm/card3", ""},                       // not in the table
        {"/sys/devices/platform/vkms/drm/card4", ""},                                 // not on PCI
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findGpuName(c.path, lister), c.expected) << c.path;
    }
    // Without the lister's entry (no lspci, or one that hung), the name the
    // hardware database gives the card's PCI device.
    const std::string database = "GP107 [GeForce GTX 1050 Ti]";
    // The third argument is used only when the lister has no name: card3 has no entry, and an
    // empty lister has none for card0.
    EXPECT_EQ(findGpuName(cases[3].path, lister, database), database);
    EXPECT_EQ(findGpuName(cases[0].path, LsPciIfc(), database), database);
    EXPECT_EQ(findGpuName(cases[0].path, lister, database), "HD Graphics 620");
}

// Only a last component of "card" followed by digits gives a number. A connector below the card,
// renderD128, a bare "card", "cardX", a number too large for int, and a path with no drm part all
// give -1.
TEST(GraphicsCard, CardNumbers) {
    const struct {
        const char* path;
        int expected;
    } cases[] = {
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card0", 0},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card12", 12},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-DP-1", -1},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/renderD128", -1},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card", -1},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/cardX", -1},
        {"/sys/devices/pci0000:00/0000:00:02.0/drm/card99999999999", -1},
        {"/sys/devices/pci0000:00/0000:00:02.0", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drmCardNumber(c.path), c.expected) << c.path;
    }
}

// Only a device/boot_vga file reading "1" counts; "0", an empty file and a missing file all give
// false.
TEST(GraphicsCard, BootVga) {
    TempDir tmp;
    tmp.write("boot/drm/card0/device/boot_vga", "1\n");
    tmp.write("other/drm/card1/device/boot_vga", "0\n");
    tmp.write("empty/drm/card2/device/boot_vga", "");
    EXPECT_TRUE(isBootVga(tmp.path() + "/boot/drm/card0"));
    EXPECT_FALSE(isBootVga(tmp.path() + "/other/drm/card1"));
    EXPECT_FALSE(isBootVga(tmp.path() + "/empty/drm/card2"));
    EXPECT_FALSE(isBootVga(tmp.path() + "/missing/drm/card3"));
}

// A graphics card's own sound is another function of the card's PCI device;
// a sound card anywhere else belongs to no graphics card.
TEST(GraphicsCard, TheSoundOfAGraphicsCardIsAFunctionOfItsPciDevice) {
    // Holds the PCI bridge under which the discrete cards' slots lie.
    TempDir tmp;
    const std::string bridge = tmp.path() + "/pci0000:00/0000:00:01.0";
    // The connector directory below card1 and the renderD129 beside it must not be what is
    // returned; only the drm/cardN directory counts.
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:00.0/drm/card1/card1-DP-1");
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:00.0/drm/renderD129");
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:00.1/sound/card1");
    // A second card on the next slot, whose sound sits at function 3.
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:01.0/drm/card2");
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:01.3/sound/card4");
    // The onboard card of the chipset, beside the integrated graphics on
    // another slot of the same bus.
    tmp.mkdir("pci0000:00/0000:00:02.0/drm/card0");
    tmp.mkdir("pci0000:00/0000:00:1f.3/sound/card0");
    // A function of a device with no graphics card.
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:02.0/net/eth0");
    tmp.mkdir("pci0000:00/0000:00:01.0/0000:01:02.1/sound/card5");
    tmp.mkdir("pci0000:00/0000:00:14.0/usb1/1-8/1-8:1.0/sound/card2");
    const struct {
        std::string soundCard;
        std::string expected;
    } cases[] = {
        {bridge + "/0000:01:00.1/sound/card1", bridge + "/0000:01:00.0/drm/card1"},
        {bridge + "/0000:01:01.3/sound/card4", bridge + "/0000:01:01.0/drm/card2"},
        {tmp.path() + "/pci0000:00/0000:00:1f.3/sound/card0", ""},
        {bridge + "/0000:01:02.1/sound/card5", ""},
        {tmp.path() + "/pci0000:00/0000:00:14.0/usb1/1-8/1-8:1.0/sound/card2", ""},
        {bridge + "/0000:01:00.1", ""},
    };
    // 01:00.1 maps to function 0 of the same device, and 01:01.3 to 01:01.0. 1f.3 gets nothing
    // although 02.0 on the same bus has a card, because it is another device. 01:02.1 gets nothing
    // because its sibling has only a network interface. The USB sound card gets nothing, and so
    // does a bare PCI function path with no sound/cardN.
    for (const auto& c : cases) {
        EXPECT_EQ(graphicsCardOfSoundCard(c.soundCard), c.expected) << c.soundCard;
    }
}
