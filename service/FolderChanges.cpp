#include "FolderChanges.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace com::tavolab {
namespace {

// What changes the entries or their contents. IN_IGNORED, which comes with
// the end of any watch, needs no asking.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderChanges::FolderChanges(std::vector<std::string> folders)
    : folders_(std::move(folders)),
      watches_(folders_.size(), -1),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void FolderChanges::takeEvents() {
    if (!inotify_.valid()) {
        return;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(inotify_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN) {
                // Whatever inotify can no longer tell counts as a change.
                changed_ = true;
            }
            return;
        }
        changed_ = true;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVE_SELF) != 0) {
                // The watch would follow the folder to its new name.
                ::inotify_rm_watch(inotify_.get(), event->wd);
            }
            if ((event->mask & (IN_IGNORED | IN_MOVE_SELF)) != 0) {
                // The folder went or moved: watched anew, under its name, at
                // the next restart.
                std::replace(watches_.begin(), watches_.end(), event->wd, -1);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void FolderChanges::restart() {
    takeEvents();
    changed_ = false;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (watches_[i] < 0 && inotify_.valid()) {
            watches_[i] = ::inotify_add_watch(inotify_.get(), folders_[i].c_str(), kChanges | IN_ONLYDIR);
        }
    }
}

bool FolderChanges::changed() {
    takeEvents();
    return changed_ || !inotify_.valid() ||
           std::any_of(watches_.begin(), watches_.end(), [](int watch) { return watch < 0; });
}

}  // namespace com::tavolab
