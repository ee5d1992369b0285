// Starts a program N times on the current X display (a private Xvfb with a
// black root) and measures, for each run, the time from just before the
// process is started to the first painted pixel of its main window, the first
// top-level window mapped whose title holds TITLE (a splash screen shown
// while the program starts does not count): the window is seen being mapped,
// then its pixel (8, 8) is polled until it is no longer the black of the root
// beneath it. The window is then closed as a user would (WM_DELETE_WINDOW)
// and the process waited for.
//
//   first_paint_timer RUNS TITLE PROGRAM [ARGS...]
// Prints one line per run and the median in milliseconds.

#include "X11Window.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One run: milliseconds to the first painted pixel, or a negative number.
double runOnce(xcb_connection_t* c, const char* title, char** argv) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    const xcb_window_t window = x11WaitForMappedWindow(c, title);
    if (window == XCB_WINDOW_NONE) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    while (!x11Painted(c, window)) {
        usleep(200);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    x11CloseAndWait(c, window, pid);
    // Drain what the closed window left behind.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        std::free(event);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    xcb_connection_t* c = x11ConnectWatchingWindows();
    if (c == nullptr) {
        return 1;
    }

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = runOnce(c, argv[2], argv + 3);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: no window\n", i + 1);
            return 1;
        }
        std::printf("  run %d: %.1f ms\n", i + 1, ms);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms\n", times[times.size() / 2]);
    xcb_disconnect(c);
    return 0;
}
