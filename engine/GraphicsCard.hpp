#pragma once

// Reading a DRM graphics card from sysfs: its number, whether it is the boot
// card, its product name and its video outputs.

#include <string>
#include <vector>

class LsPciIfc;

// One video output (DRM connector) of a card.
struct VideoOut {
    std::string name;   // the record name to be
    std::string path;   // the output's sysfs directory
    bool connected = false;
    bool enabled = false;
    bool allMonitors = false;
    int connectorId = -1;
};

// Text "All Monitors": the one output of a card that has nothing connected.
extern const char* const kAllMonitorsName;

// The card number of a DRM card's own path (".../drm/card1" gives 1); -1 for
// paths below a card (its outputs), render nodes and numbers that are not plain
// decimal numbers.
int drmCardNumber(const std::string& syspath);

// True when cardPath + "/device/boot_vga" begins with "1".
bool isBootVga(const std::string& cardPath);

// The graphics processor's name as the PCI lister knows the card's slot; for
// a card the lister does not know (no lspci, or one that had to be ended),
// the name udev's hardware database gives it (`databaseName`, may be empty).
std::string findGpuName(const std::string& cardPath, const LsPciIfc& lister, const std::string& databaseName = {});

// The DRM card (".../0000:01:00.0/drm/card1") of the graphics card a sound
// card belongs to: a card's HDMI or DisplayPort audio is another function of
// the same PCI device (same domain, bus and slot, as 0000:01:00.1 beside
// 0000:01:00.0). Empty for a sound card of any other device.
std::string graphicsCardOfSoundCard(const std::string& soundCardPath);

// Reads one output directory into out; true when the output is taken (has a
// monitor connected and is not switched off by an empty "enabled").
bool createVideoOut(const std::string& outputPath, VideoOut& out);

// The output that stands for a card with nothing connected. Its path is the
// card path followed by "/all-monitors": the same on every poll, and no kernel
// directory below a card has that name, so it never equals a real device path.
VideoOut allMonitorsOutput(const std::string& cardPath);

// The card's taken outputs, named "<gpu or card name>-><connector>", sorted by
// connector id.
std::vector<VideoOut> videoOutputs(const std::string& cardPath, const LsPciIfc& lister,
                                   const std::string& databaseName = {});
