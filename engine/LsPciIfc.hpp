#pragma once

#include <chrono>
#include <map>
#include <memory>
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

    LsPciIfc();
    ~LsPciIfc();
    LsPciIfc(LsPciIfc&&) noexcept;
    LsPciIfc& operator=(LsPciIfc&&) noexcept;

    // How long finish() waits for "lspci": a hung one must not hold up the
    // engine's first poll, and udev's hardware database names the cards too.
    static constexpr std::chrono::milliseconds kTimeLimit{2000};

    // Rebuilds the table from a fresh run of "lspci" found on PATH; any
    // failure leaves the table empty, silently. Same as start() then finish().
    void refresh();
    // Empties the table and launches "lspci", returning at once: the run
    // (tens of milliseconds, most of it reading the PCI name database) goes on
    // while the caller does other work. A run still pending is dropped.
    void start();
    // Fills the table from the run start() launched, waiting for it to end;
    // when none is pending, runs "lspci" now. A run that has not ended within
    // the limit is ended, the table stays empty and the result is false.
    bool finish(std::chrono::milliseconds limit = kTimeLimit);
    void processLsPciOutput(const std::vector<std::string>& lines);
    // A copy of the slot's entry, or six empty texts.
    SlotData getSlotData(const std::string& slot) const;

    std::size_t size() const { return slots_.size(); }

private:
    struct Run;

    std::map<std::string, SlotData> slots_;
    std::unique_ptr<Run> pending_;
};
