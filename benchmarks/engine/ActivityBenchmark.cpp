// The engine's activity watcher at work on the sample PC and INPUTS further
// virtual keyboards and mice: the descriptors it holds, its wake-ups and
// processor time while nothing happens, per key event, and under a flood of
// 100,000 events in a second. The further devices' nodes are FIFOs whose
// writing ends this program holds (umockdev keeps only a small table of the
// mocked nodes a process has open). Run under umockdev-wrapper:
//
//   tests/harness/with-private-bus.sh -- umockdev-wrapper
//       build-bench/benchmarks/engine/activity_benchmark [INPUTS] [KEYS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/input.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <umockdev.h>
#include <unistd.h>
#include <vector>

#include "ActivityWatcher.hpp"
#include "OqvExports.hpp"

namespace {

using namespace std::chrono_literals;

// The kernel's encoding of a thread's CPU clock (linux/posix-timers.h).
constexpr clockid_t kSchedClock = 2;
constexpr clockid_t kPerThreadClock = 4;

// The watcher thread's processor time so far, in seconds, to the nanosecond:
// the thread's own CPU clock (what CLOCK_THREAD_CPUTIME_ID gives the thread
// itself), reached through its task id as pthread_getcpuclockid makes it.
// The clock ticks of /proc (10 ms) would round a second's flood to nothing.
double watcherSeconds() {
    DIR* dir = ::opendir("/proc/self/task");
    double seconds = 0;
    while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
        std::string name;
        std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"), name);
        if (name != "orvel-activity") {
            continue;
        }
        const clockid_t clock = (~clockid_t(std::atoi(entry->d_name)) << 3) | kSchedClock | kPerThreadClock;
        timespec time{};
        if (::clock_gettime(clock, &time) == 0) {
            seconds = double(time.tv_sec) + double(time.tv_nsec) / 1e9;
        }
    }
    if (dir) {
        ::closedir(dir);
    }
    return seconds;
}

std::size_t listed() {
    std::size_t n = 0;
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        ++n;
    }
    return n;
}

void poll() {
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    QueryDeviceListUpdates(&added, &removed);
    while (removed) {
        ORVEL_DEVICE* next = removed->NextInBatch;
        OqvLocalFree(removed);
        removed = next;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int inputs = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 20;
    UMockdevTestbed* testbed = umockdev_testbed_new();
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_file(testbed, ORVEL_FIXTURES_DIR "/sample-pc.umockdev", &error)) {
        std::fprintf(stderr, "cannot load the sample PC: %s\n", error ? error->message : "?");
        return 1;
    }
    const char* tmp = std::getenv("ORVEL_TEST_TMP") ? std::getenv("ORVEL_TEST_TMP") : std::getenv("TMPDIR");
    std::string folder = std::string(tmp ? tmp : "/tmp") + "/activity-benchmark-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The engine writes its debug logs into the working directory.
    if (::chdir(folder.c_str()) != 0) {
        std::perror("chdir");
        return 1;
    }
    std::vector<int> writers;
    for (int first = 0; first < inputs; first += 25) {
        std::string text;
        for (int i = first; i < std::min(inputs, first + 25); ++i) {
            const std::string n = std::to_string(1000 + i);
            const std::string node = folder + "/event" + n;
            ::mkfifo(node.c_str(), 0600);
            writers.push_back(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            const char* kind = i % 2 ? "ID_INPUT_MOUSE" : "ID_INPUT_KEYBOARD";
            text += "P: /devices/virtual/input/input" + n + "\nE: SUBSYSTEM=input\nE: " + kind +
                    "=1\n\nP: /devices/virtual/input/input" + n + "/event" + n + "\nE: DEVNAME=//dev/.." + node +
                    "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: " + kind + "=1\n\n";
        }
        if (!umockdev_testbed_add_from_string(testbed, text.c_str(), &error)) {
            std::fprintf(stderr, "cannot add devices: %s\n", error ? error->message : "?");
            return 1;
        }
    }

    const std::size_t before = openDescriptorCount();
    OqvInitialize(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    ActivityWatcher* watcher = ActivityWatcher::instance();
    while (std::chrono::steady_clock::now() < deadline &&
           (listed() < std::size_t(inputs) + 18 || watcher->openNodes() < std::size_t(inputs) + 7)) {
        poll();
        std::this_thread::sleep_for(100ms);
    }
    std::printf("records %zu, nodes watched %zu (limit %zu), descriptors the engine added %zu\n", listed(),
                watcher->openNodes(), watcher->nodeLimit(), openDescriptorCount() - before);

    std::this_thread::sleep_for(1s);
    std::uint64_t wakeups = watcher->wakeups();
    double cpu = watcherSeconds();
    std::this_thread::sleep_for(5s);
    std::printf("idle 5 s: %llu wake-ups, %.3f ms of the watcher's processor time\n",
                static_cast<unsigned long long>(watcher->wakeups() - wakeups), 1000 * (watcherSeconds() - cpu));

    // A key event as the kernel sends it: the key and its report in one read.
    wakeups = watcher->wakeups();
    for (int k = 0; k < keys; ++k) {
        const input_event press[2] = {{{}, EV_KEY, KEY_A, k % 2 == 0}, {{}, EV_SYN, SYN_REPORT, 0}};
        [[maybe_unused]] const ssize_t written = ::write(writers[(k * 2) % writers.size()], press, sizeof press);
        std::this_thread::sleep_for(300ms);
    }
    std::printf("%d key events 300 ms apart: %.2f wake-ups each\n", keys,
                double(watcher->wakeups() - wakeups) / std::max(keys, 1));

    // 100,000 events in one second, in packets of ten, on one mouse.
    wakeups = watcher->wakeups();
    cpu = watcherSeconds();
    const input_event move = {{}, EV_REL, REL_X, 1};
    std::vector<input_event> packet(10, move);
    packet.back() = {{}, EV_SYN, SYN_REPORT, 0};
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < 10000; ++p) {
        [[maybe_unused]] const ssize_t written =
            ::write(writers[1 % writers.size()], packet.data(), packet.size() * sizeof(input_event));
        std::this_thread::sleep_until(start + std::chrono::microseconds(100) * (p + 1));
    }
    std::this_thread::sleep_for(200ms);
    std::printf("flood of 100,000 events in 1 s: %llu wake-ups, %.3f ms of the watcher's processor time\n",
                static_cast<unsigned long long>(watcher->wakeups() - wakeups), 1000 * (watcherSeconds() - cpu));

    OqvUninitialize();
    for (int fd : writers) {
        ::close(fd);
    }
    for (int i = 0; i < inputs; ++i) {
        ::unlink((folder + "/event" + std::to_string(1000 + i)).c_str());
    }
    ::rmdir(folder.c_str());
    g_object_unref(testbed);
    return 0;
}
