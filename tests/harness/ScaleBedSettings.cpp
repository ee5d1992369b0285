/*
 * Builds the settings JSON for generated scale machines, and reads back the umockdev files that
 * describe them. scaleBedSettings places cards in rows starting at device 0x03 and controllers in
 * rows starting at 0x08, and gives each one a single workplace bit. bedParts lists a folder's
 * .umockdev files in sorted order. bedIdsForSeat then scans those files for ID_FOR_SEAT
 * properties.
 */
#include "ScaleBedSettings.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orvel::test {
namespace {

// Behind PCIe root port `number` of the row starting at device `first`, as the generator places them.
std::string behindRootPort(int first, int number, int bus) {
    // Eight functions per root port device: number 9 with first 0x03 gives device 0x04, function
    // 0; number 1 gives 0x03.0. Numbers start at 1.
    char path[96];
    std::snprintf(path, sizeof path, "/sys/devices/pci0000:00/0000:00:%02x.%d/0000:%02x:00.0", first + (number - 1) / 8,
                  (number - 1) % 8, bus);
    return path;
}

}  // namespace

std::string scaleBedSettings(int cards, int controllers, const std::vector<std::string>& extraDevices) {
    std::string devices;
    // Entries are comma-joined, so the extra devices and the generated ones form a single JSON
    // array.
    const auto append = [&](const std::string& entry) { devices += (devices.empty() ? "" : ",") + entry; };
    for (const std::string& entry : extraDevices) append(entry);
    const auto add = [&](const std::string& path, int n) {
        // The mask cycles through bits 1 to 3: n = 1 gives 2, n = 2 gives 4, n = 3 gives 8, and n
        // = 4 gives 2 again.
        append(R"({"Path":")" + path + R"(","StationsMask":)" + std::to_string(1 << (1 + (n - 1) % 3)) + "}");
    };
    for (int n = 1; n <= cards; ++n) add(behindRootPort(0x03, n, 0x10 + n), n);
    for (int n = 1; n <= controllers; ++n) add(behindRootPort(0x08, n, 0x40 + n), n);
    return R"({"Devices":[)" + devices +
           R"(],"Terminals":[{"index":1},{"index":2},{"index":3},{"index":4}],"MaxTerminals":4,"ServiceEnabled":1})";
}

std::vector<std::string> bedParts(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".umockdev") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> bedIdsForSeat(const std::vector<std::string>& files) {
    std::map<std::string, std::string> devices;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line;
        std::string device;
        const std::string key = "E: ID_FOR_SEAT=";
        while (std::getline(in, line)) {
            // A "P:" line names the device the following "E:" lines belong to; its path is rooted
            // at /sys.
            if (line.rfind("P: ", 0) == 0) device = "/sys" + line.substr(3);
            // A repeated property, or the same device in a later file, overwrites the earlier
            // value.
            if (line.rfind(key, 0) == 0) devices[device] = line.substr(key.size());
        }
    }
    return devices;
}

}  // namespace orvel::test
