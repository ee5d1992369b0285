#include "LsPciIfc.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/algorithm/string/trim.hpp>
#include <boost/process/search_path.hpp>
#include <cerrno>
#include <exception>
#include <string_view>
#include <thread>
#include <tuple>

extern char** environ;

bool LsPciIfc::SlotData::operator==(const SlotData& o) const {
    return std::tie(Class, Vendor, Device, SVendor, SDevice, Rev) ==
           std::tie(o.Class, o.Vendor, o.Device, o.SVendor, o.SDevice, o.Rev);
}

// One started "lspci" with the read end of its standard output. Whatever
// becomes of the run, the child is reaped: ended first if it still runs.
struct LsPciIfc::Run {
    pid_t pid = -1;
    int output = -1;

    Run() = default;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (output >= 0) {
            ::close(output);
        }
        end();
    }

    // False once the child has ended (and was reaped here) or is no child
    // of this process any more.
    bool running() {
        if (pid <= 0) {
            return false;
        }
        pid_t reaped = 0;
        do {
            reaped = ::waitpid(pid, nullptr, WNOHANG);
        } while (reaped < 0 && errno == EINTR);
        if (reaped == 0) {
            return true;
        }
        pid = -1;
        return false;
    }

    void end() {
        if (!running()) {
            return;
        }
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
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
        const std::string program = boost::process::search_path("lspci").string();
        if (program.empty()) {
            return;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        auto run = std::make_unique<Run>();
        run->output = ends[0];
        // posix_spawn, not fork: the caller's thread is back within a
        // fraction of a millisecond however large the process, since the
        // child borrows its memory until exec instead of copying its page
        // tables. An argument list, never a shell: nothing in the
        // environment can change what runs beyond the program found on PATH.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-vmmD"), nullptr};
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error == 0) {
            run->pid = pid;
            pending_ = std::move(run);
        }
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
        bool ended = readUntil(run->output, deadline, text);
        // It closed its output; it still has to end, within the same limit.
        while (ended && run->running()) {
            if (Clock::now() >= deadline) {
                ended = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!ended) {
            run->end();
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
