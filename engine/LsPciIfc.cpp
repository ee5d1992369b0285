#include "LsPciIfc.hpp"

#include <poll.h>
#include <unistd.h>

#include <boost/algorithm/string/trim.hpp>
#include <boost/process.hpp>
#include <cerrno>
#include <exception>
#include <string_view>
#include <thread>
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

namespace {

using Clock = std::chrono::steady_clock;

// Reads the pipe until its end or the deadline; false at the deadline.
bool readUntil(int fd, Clock::time_point deadline, std::string& text) {
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        if (ready < 0) {
            return true;  // nothing more can be read
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace

bool LsPciIfc::finish(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    if (!pending_) {
        start();
        if (!pending_) {
            return true;
        }
    }
    const std::unique_ptr<Run> run = std::move(pending_);
    try {
        std::string text;
        bool ended = readUntil(run->output.pipe().native_source(), deadline, text);
        // It closed its output; it still has to end, within the same limit.
        while (ended && run->child.running()) {
            if (Clock::now() >= deadline) {
                ended = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ended) {
            run->child.terminate();
            slots_.clear();
            return false;
        }
        processLsPciOutput(splitLines(text));
    } catch (const std::exception&) {
        slots_.clear();
    }
    return true;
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
