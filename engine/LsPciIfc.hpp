#pragma once

#include <map>
#include <string>
#include <vector>

// Vendor and device names of the machine's PCI devices, from the output of
// "lspci -vmmD", keyed by slot (for instance 0000:00:02.0).
class LsPciIfc {
public:
    struct SlotData {
        std::string Class;
        std::string Vendor;
        std::string Device;
        std::string SVendor;
        std::string SDevice;
        std::string Rev;

        bool operator==(const SlotData& other) const;
    };

    // Rebuilds the table from a fresh run of "lspci" found on PATH; any
    // failure leaves the table empty, silently.
    void refresh();
    void processLsPciOutput(const std::vector<std::string>& lines);
    // A copy of the slot's entry, or six empty texts.
    SlotData getSlotData(const std::string& slot) const;

    std::size_t size() const { return slots_.size(); }

private:
    std::map<std::string, SlotData> slots_;
};
