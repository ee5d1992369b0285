// Starts a program on the current X display (a private Xvfb with a black
// root) and measures the time from just before the process is started to the
// first painted pixel of its main window, the first top-level window mapped
// whose title holds TITLE (a splash screen shown while the program starts
// does not count), and the processor time the process has used by then (all
// its threads, those that ended included, to the nanosecond) and its main
// thread alone (the window's own work). The window is
// then closed as a user would (WM_DELETE_WINDOW) and the process waited for.
// One run a call, so that a script can alternate programs run by run.
//
//   first_paint_timer TIMEOUT_SECONDS TITLE PROGRAM [ARGS...]
// Prints "first paint N ms, processor P ms, main thread M ms"; exits 1, with
// a message, when there is no painted window within the time-out.

#include "X11Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// The main thread's time on a processor in ms: the first field of its
// schedstat, in ns; negative when it cannot be read.
double mainThreadMs(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double ns = -1;
    return file >> ns ? ns / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TIMEOUT_SECONDS TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int timeout = std::atoi(argv[1]);
    xcb_connection_t* c = x11ConnectWatchingWindows();
    if (c == nullptr) {
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const xcb_window_t window = x11StartAndWaitForFirstPaint(c, argv[2], argv + 3, timeout, &pid);
    if (window == XCB_WINDOW_NONE) {
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    clockid_t clock;
    timespec cpu{};
    const bool cpuRead = clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &cpu) == 0;
    const double mainMs = mainThreadMs(pid);
    x11CloseAndWait(c, window, pid);
    xcb_disconnect(c);
    if (!cpuRead || mainMs < 0) {
        std::fprintf(stderr, "the processor time of the process cannot be read\n");
        return 1;
    }
    std::printf("first paint %.1f ms, processor %.1f ms, main thread %.1f ms\n", ms,
                double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6, mainMs);
    return 0;
}
