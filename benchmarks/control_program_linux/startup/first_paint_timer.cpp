// Starts a program on the current X display (a private Xvfb with a black
// root) and measures the time from just before the process is started to the
// first painted pixel of its main window, the first top-level window mapped
// whose title holds TITLE (a splash screen shown while the program starts
// does not count). The window is then closed as a user would
// (WM_DELETE_WINDOW) and the process waited for. One run a call, so that a
// script can alternate programs run by run.
//
//   first_paint_timer TIMEOUT_SECONDS TITLE PROGRAM [ARGS...]
// Prints "first paint N ms"; exits 1, with a message, when there is no
// painted window within the time-out.

#include "X11Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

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
    x11CloseAndWait(c, window, pid);
    xcb_disconnect(c);
    std::printf("first paint %.1f ms\n", ms);
    return 0;
}
