/*
 * Derives what the engine shows about DRM graphics cards from sysfs. This covers the card number
 * of a card directory, whether the card booted the display, a product name from the PCI lister or
 * udev's database, and the card's taken outputs. videoOutputs combines the others: it names each
 * output after the card's processor name and keeps only outputs that createVideoOut reports as
 * taken, ordered by connector id. graphicsCardOfSoundCard maps an HDMI or DisplayPort sound card
 * to a graphics card through the sibling functions of the same PCI device.
 */
#include "GraphicsCard.hpp"

#include <algorithm>
#include <boost/regex.hpp>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "LsPciIfc.hpp"
#include "SysfsReaders.hpp"

const char* const kAllMonitorsName = "All Monitors";

namespace {

constexpr const char kCardMarker[] = "/drm/card";

}  // namespace

int drmCardNumber(const std::string& syspath) {
    const std::size_t marker = syspath.find(kCardMarker);
    if (marker == std::string::npos) {
        return -1;
    }
    // Example: ".../drm/card1" leaves "1". An output ".../drm/card1/card1-HDMI-A-1" leaves
    // "1/card1-HDMI-A-1", which holds a slash and so gives -1.
    const std::string rest = syspath.substr(marker + sizeof kCardMarker - 1);
    if (rest.find('/') != std::string::npos) {
        return -1;
    }
    const int number = parseDecimal(rest);
    // AdapterIndex is the number plus one in 16 bits.
    return number >= 0 && number < 0xFFFF ? number : -1;
}

bool isBootVga(const std::string& cardPath) {
    char text[16];
    const std::string device = cardPath + "/device";
    return readSysfsData(device.c_str(), "boot_vga", text, sizeof text, true) > 0 && text[0] == '1';
}

std::string findGpuName(const std::string& cardPath, const LsPciIfc& lister, const std::string& databaseName) {
    // The capture is the PCI address directly in front of "/drm/card", as in
    // "0000:01:00.0/drm/card1".
    static const boost::regex slotPattern(R"(([0-9a-f]{4}:[0-9a-f]{2}:[0-9a-f]{2}\.[0-9a-f])/drm/card)");
    static const boost::regex bareDeviceNumber(R"(^\s*Device\s*[0-9a-f]+\s*$)");
    boost::smatch match;
    if (!boost::regex_search(cardPath, match, slotPattern)) {
        return {};
    }
    const LsPciIfc::SlotData slot = lister.getSlotData(match[1].str());
    // An empty class means the lister has no entry for this slot.
    if (slot.Class.empty()) {
        return databaseName;
    }
    // An unknown subsystem shows as "Device 8613": the chip's name says more.
    if (!slot.SDevice.empty() && !boost::regex_match(slot.SDevice, bareDeviceNumber)) {
        return slot.SDevice;
    }
    return slot.Device;
}

std::string graphicsCardOfSoundCard(const std::string& soundCardPath) {
    namespace fs = std::filesystem;
    static const boost::regex pciFunction(R"([0-9a-f]{4}:[0-9a-f]{2}:[0-9a-f]{2}\.[0-7])");
    const std::size_t sound = soundCardPath.rfind("/sound/card");
    if (sound == std::string::npos) {
        return {};
    }
    const fs::path function = soundCardPath.substr(0, sound);
    const std::string name = function.filename().string();
    if (!boost::regex_match(name, pciFunction)) {
        return {};
    }
    // The other functions of the device sit beside it, below the same bridge.
    const std::string slot = name.substr(0, name.size() - 1);
    // The prefix drops the function digit but keeps the dot, so "0000:01:00.1" gives
    // "0000:01:00.", which every function of that device shares.
    std::vector<std::string> siblings;
    std::error_code error;
    // An unreadable directory ends the scan without error, keeping whatever siblings were found so
    // far.
    for (fs::directory_iterator it(function.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry != name && entry.compare(0, slot.size(), slot) == 0 && boost::regex_match(entry, pciFunction)) {
            siblings.push_back(it->path().string());
        }
    }
    // Single-digit functions sort in numeric order, so the lowest function holding a DRM card is
    // tried first.
    std::sort(siblings.begin(), siblings.end());
    for (const std::string& sibling : siblings) {
        std::vector<std::string> cards;
        std::error_code drmError;
        for (fs::directory_iterator it(sibling + "/drm", drmError), end; !drmError && it != end;
             it.increment(drmError)) {
            // Only entries that are cards themselves count. When there are several, the lowest
            // card number wins.
            if (drmCardNumber(it->path().string()) >= 0) {
                cards.push_back(it->path().string());
            }
        }
        if (!cards.empty()) {
            return *std::min_element(cards.begin(), cards.end(), [](const std::string& a, const std::string& b) {
                return drmCardNumber(a) < drmCardNumber(b);
            });
        }
    }
    return {};
}

bool createVideoOut(const std::string& outputPath, VideoOut& out) {
    out.path = outputPath;
    char text[32];
    const char* dir = outputPath.c_str();
    if (readSysfsData(dir, "status", text, sizeof text, true) > 0) {
        // Each field is written only when its attribute reads. An unreadable status leaves
        // connected false, and so the output stays untaken.
        out.connected = std::string(text) == "connected";
    }
    bool taken = false;
    if (out.connected) {
        const ssize_t length = readSysfsData(dir, "enabled", text, sizeof text, true);
        // A read of zero bytes counts as switched off. Any other result marks the output taken,
        // but only text equal to "enabled" sets enabled.
        if (length != 0) {
            taken = true;
            out.enabled = length > 0 && std::string(text) == "enabled";
        }
    }
    if (readSysfsData(dir, "connector_id", text, sizeof text, true) > 0) {
        const int id = parseDecimal(text);
        if (id >= 0) {
            out.connectorId = id;
        }
    }
    return taken;
}

VideoOut allMonitorsOutput(const std::string& cardPath) {
    VideoOut out;
    out.allMonitors = true;
    out.connected = true;
    out.enabled = true;
    out.path = cardPath + "/all-monitors";
    out.name = kAllMonitorsName;
    return out;
}

std::vector<VideoOut> videoOutputs(const std::string& cardPath, const LsPciIfc& lister,
                                   const std::string& databaseName) {
    namespace fs = std::filesystem;
    std::vector<VideoOut> outputs;
    const std::string cardName = fs::path(cardPath).filename().string();
    const std::string prefix = cardName + "-";
    const std::string gpuName = findGpuName(cardPath, lister, databaseName);
    const std::string& owner = gpuName.empty() ? cardName : gpuName;

    std::error_code error;
    for (fs::directory_iterator it(cardPath, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        // Every subdirectory is tried, not only connectors. Ones without a readable status fail
        // createVideoOut and are dropped.
        if (!fs::is_directory(it->path(), statError)) {   // follows symbolic links
            continue;
        }
        const std::string entry = it->path().filename().string();
        // Under card1, "card1-HDMI-A-1" gives "HDMI-A-1". Entries without the card's prefix keep
        // their whole name.
        const std::string connector =
            entry.compare(0, prefix.size(), prefix) == 0 ? entry.substr(entry.find('-') + 1) : entry;
        VideoOut out;
        if (createVideoOut(it->path().string(), out)) {
            out.name = owner + "->" + connector;
            outputs.push_back(std::move(out));
        }
    }
    // The sort is stable, so outputs with equal ids keep their directory order. This includes
    // those left at -1, which sort first.
    std::stable_sort(outputs.begin(), outputs.end(),
                     [](const VideoOut& a, const VideoOut& b) { return a.connectorId < b.connectorId; });
    return outputs;
}
