// Acts on a top-level X11 window found by its title, as a user or a window
// manager would:
//   x11_window_tool close TITLE      asks the window to close (WM_DELETE_WINDOW)
//   x11_window_tool shot TITLE FILE  saves a picture of the window
// Waits up to ten seconds for the window to appear (and, for close, to go);
// exits 1 when it does not.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include "X11Window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

xcb_window_t findWindow(xcb_connection_t* c, xcb_window_t root, const std::string& wanted) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) {
        return XCB_WINDOW_NONE;
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable && x11WindowTitle(c, children[i]).find(wanted) != std::string::npos) {
            found = children[i];
        }
    }
    std::free(tree);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "close") != 0 && (std::strcmp(argv[1], "shot") != 0 || argc < 4))) {
        std::fprintf(stderr, "usage: %s close TITLE | shot TITLE FILE\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t window = XCB_WINDOW_NONE;
    for (int i = 0; i < 200 && window == XCB_WINDOW_NONE; ++i) {
        window = findWindow(c, root, argv[2]);
        if (window == XCB_WINDOW_NONE) {
            QThread::msleep(50);
        }
    }
    if (window == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "no window titled \"%s\"\n", argv[2]);
        xcb_disconnect(c);
        return 1;
    }
    int result = 0;
    if (std::strcmp(argv[1], "close") == 0) {
        // A request that comes while the program is still setting the window
        // up can be lost: ask again until the window is gone.
        for (int i = 0; i < 50 && findWindow(c, root, argv[2]) == window; ++i) {
            x11AskToClose(c, window);
            QThread::msleep(200);
        }
        result = findWindow(c, root, argv[2]) == window ? 1 : 0;
    } else {
        // Let the window finish painting before it is taken.
        QThread::msleep(500);
        qputenv("QT_QPA_PLATFORM", "xcb");
        QGuiApplication app(argc, argv);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
        result = (!picture.isNull() && picture.save(QString::fromLocal8Bit(argv[3]))) ? 0 : 1;
    }
    xcb_disconnect(c);
    return result;
}
