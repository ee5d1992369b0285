#include "LsPciIfc.hpp"

#include <boost/algorithm/string/trim.hpp>
#include <boost/process.hpp>
#include <exception>
#include <string_view>
#include <tuple>

namespace bp = boost::process;

bool LsPciIfc::SlotData::operator==(const SlotData& o) const {
    return std::tie(Class, Vendor, Device, SVendor, SDevice, Rev) ==
           std::tie(o.Class, o.Vendor, o.Device, o.SVendor, o.SDevice, o.Rev);
}

// One started "lspci" with the pipe of its standard output.
struct LsPciIfc::Run {
    bp::ipstream output;
    bp::child child;
};

LsPciIfc::LsPciIfc() = default;
// A run still pending is ended with its child.
LsPciIfc::~LsPciIfc() = default;
LsPciIfc::LsPciIfc(LsPciIfc&&) noexcept = default;
LsPciIfc& LsPciIfc::operator=(LsPciIfc&&) noexcept = default;

void LsPciIfc::refresh() {
    start();
    finish();
}

void LsPciIfc::start() {
    slots_.clear();
    pending_.reset();
    try {
        const boost::filesystem::path program = bp::search_path("lspci");
        if (program.empty()) {
            return;
        }
        auto run = std::make_unique<Run>();
        // An argument list, never a shell: nothing in the environment can
        // change what runs beyond the program found on PATH.
        run->child = bp::child(program, "-vmmD", bp::std_out > run->output);
        pending_ = std::move(run);
    } catch (const std::exception&) {
        pending_.reset();
    }
}

void LsPciIfc::finish() {
    if (!pending_) {
        start();
        if (!pending_) {
            return;
        }
    }
    const std::unique_ptr<Run> run = std::move(pending_);
    try {
        std::vector<std::string> lines;
        for (std::string line; std::getline(run->output, line);) {
            lines.push_back(std::move(line));
        }
        run->child.wait();
        processLsPciOutput(lines);
    } catch (const std::exception&) {
        slots_.clear();
    }
}

void LsPciIfc::processLsPciOutput(const std::vector<std::string>& lines) {
    std::string slot;
    SlotData current;
    const auto store = [&] {
        if (!slot.empty()) {
            slots_[slot] = current;
        }
    };
    const std::pair<std::string_view, std::string SlotData::*> fields[] = {
        {"Class:", &SlotData::Class},     {"Vendor:", &SlotData::Vendor},   {"Device:", &SlotData::Device},
        {"SVendor:", &SlotData::SVendor}, {"SDevice:", &SlotData::SDevice}, {"Rev:", &SlotData::Rev},
    };
    for (const std::string& raw : lines) {
        const std::string line = boost::algorithm::trim_copy(raw);
        if (line.empty()) {
            continue;
        }
        const auto rest = [&](std::string_view key) { return boost::algorithm::trim_copy(line.substr(key.size())); };
        if (line.rfind("Slot:", 0) == 0) {
            store();
            current = SlotData{};
            slot = rest("Slot:");
            continue;
        }
        for (const auto& [key, member] : fields) {
            if (line.compare(0, key.size(), key) == 0) {
                current.*member = rest(key);
                break;
            }
        }
    }
    store();
}

LsPciIfc::SlotData LsPciIfc::getSlotData(const std::string& slot) const {
    if (slot.empty()) {
        return {};
    }
    const auto found = slots_.find(slot);
    return found == slots_.end() ? SlotData{} : found->second;
}
