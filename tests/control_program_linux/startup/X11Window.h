#pragma once

// Small X11 steps shared by the window tool and the benchmarks of the control
// program.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inline xcb_atom_t x11Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

// The window's _NET_WM_NAME; empty when it has none.
inline std::string x11WindowTitle(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, x11Atom(c, "_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string title;
    if (reply != nullptr) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return title;
}

// Asks a top-level window to close, as a window manager does for a user.
inline void x11AskToClose(xcb_connection_t* c, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = x11Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// A connection to the display of DISPLAY on which the root reports the
// top-level windows that are mapped; null, after a message, without one.
inline xcb_connection_t* x11ConnectWatchingWindows() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        xcb_disconnect(c);
        return nullptr;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    return c;
}

// Pixel (8, 8) of the window is no longer black: on a server whose root is
// black, the window has been painted.
inline bool x11Painted(xcb_connection_t* c, xcb_window_t window) {
    auto* image = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 8, 8, 1, 1, ~0u), nullptr);
    if (image == nullptr) {
        return false;
    }
    const uint8_t* data = xcb_get_image_data(image);
    const bool any = xcb_get_image_data_length(image) >= 3 && (data[0] | data[1] | data[2]) != 0;
    std::free(image);
    return any;
}

// The process has ended; it is left to be waited for.
inline bool x11ProcessEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The first top-level window mapped, once watched, whose title holds `title`,
// as soon as it has been painted (see x11Painted). A window of another title
// (a splash screen, a message box) does not count. Gives up with a message,
// returning XCB_WINDOW_NONE, when process `pid` ends first or after
// timeoutSeconds: a program that shows a message box instead of its window
// must not keep a benchmark waiting forever.
inline xcb_window_t x11WaitForFirstPaint(xcb_connection_t* c, const char* title, pid_t pid, int timeoutSeconds) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double deadline = now() + timeoutSeconds;
    xcb_window_t window = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE || !x11Painted(c, window)) {
        if (x11ProcessEnded(pid)) {
            std::fprintf(stderr, "the program ended before its window \"%s\" was painted\n", title);
            return XCB_WINDOW_NONE;
        }
        if (now() > deadline) {
            std::fprintf(stderr,
                         "no painted window \"%s\" within %d s: is the program showing a message box instead "
                         "(is the service running)?\n",
                         title, timeoutSeconds);
            return XCB_WINDOW_NONE;
        }
        if (window != XCB_WINDOW_NONE) {
            usleep(200);
            continue;
        }
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&readable, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && window == XCB_WINDOW_NONE) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && x11WindowTitle(c, map->window).find(title) != std::string::npos) {
                    window = map->window;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "the X connection was lost\n");
            return XCB_WINDOW_NONE;
        }
    }
    return window;
}

// Starts argv[0] with its arguments and waits for its window as
// x11WaitForFirstPaint does; when that gives up, the program is killed and
// waited for. *pid is the program's.
inline xcb_window_t x11StartAndWaitForFirstPaint(xcb_connection_t* c, const char* title, char** argv,
                                                 int timeoutSeconds, pid_t* pid) {
    *pid = fork();
    if (*pid == 0) {
        execv(argv[0], argv);
        _exit(127);
    }
    const xcb_window_t window = x11WaitForFirstPaint(c, title, *pid, timeoutSeconds);
    if (window == XCB_WINDOW_NONE) {
        kill(*pid, SIGKILL);
        waitpid(*pid, nullptr, 0);
    }
    return window;
}

// Closes the program's window as a user would and waits for the program to
// end, for five seconds before it is killed.
inline void x11CloseAndWait(xcb_connection_t* c, xcb_window_t window, pid_t pid) {
    x11AskToClose(c, window);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        usleep(50000);
    }
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}
