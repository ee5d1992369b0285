// Starts a program on the current X display (a private Xvfb with a black
// root), waits until its main window, the first top-level window mapped whose
// title holds TITLE, has been painted, lets the start-up's own one-shot work
// pass, and then measures over SECONDS how much processor time the process
// used (user and system time of all its threads) as a share of one core. The
// window is then closed as a user would (WM_DELETE_WINDOW); the process's
// peak resident memory is read just before.
//
//   idle_meter TIMEOUT_SECONDS SECONDS TITLE PROGRAM [ARGS...]
// Gives up, with a message, when the window is not painted within the
// time-out.

#include "X11Window.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// After the first paint the window still has one-shot work to do (the checks
// 2 s after construction, the hook 5 s after the first show).
constexpr auto kSettle = std::chrono::seconds(8);

// The processor time of the process so far (all its threads, those that
// ended included) in seconds, to the nanosecond; negative when it cannot be
// read.
double cpuSeconds(pid_t pid) {
    clockid_t clock;
    timespec time{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0) {
        return -1;
    }
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// VmHWM of /proc/PID/status in KiB; 0 when it cannot be read.
long peakResidentKiB(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TIMEOUT_SECONDS SECONDS TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int timeout = std::atoi(argv[1]);
    const int seconds = std::atoi(argv[2]);
    xcb_connection_t* c = x11ConnectWatchingWindows();
    if (c == nullptr) {
        return 1;
    }

    pid_t pid = 0;
    const xcb_window_t window = x11StartAndWaitForFirstPaint(c, argv[3], argv + 4, timeout, &pid);
    if (window == XCB_WINDOW_NONE) {
        return 1;
    }
    std::this_thread::sleep_for(kSettle);

    const double cpuBefore = cpuSeconds(pid);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpuAfter = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const long peak = peakResidentKiB(pid);
    x11CloseAndWait(c, window, pid);
    xcb_disconnect(c);
    if (cpuBefore < 0 || cpuAfter < 0) {
        std::fprintf(stderr, "the process went before the end of the measurement\n");
        return 1;
    }
    const double cpu = cpuAfter - cpuBefore;
    std::printf("cpu %.4f s in %.1f s idle: %.4f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
    std::printf("peak resident %ld KiB\n", peak);
    return 0;
}
