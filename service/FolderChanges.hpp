#pragma once

#include <string>
#include <vector>

#include "UniqueFd.hpp"

namespace com::tavolab {

// Whether anything in a few folders may have changed since a point in time:
// an entry made, written, renamed or removed there, which inotify tells
// without a look at the folders themselves. Asking costs one read, where
// reading the folders again costs a pass over each of their files. Used by
// one thread at a time.
class FolderChanges {
public:
    explicit FolderChanges(std::vector<std::string> folders);

    // From now on: forgets what changed before, and watches the folders
    // that can be watched by now (one made since the last call, say). Call
    // it before reading them.
    void restart();
    // Whether a folder may have changed since restart(): something happened
    // there, or it is not watched (missing, or inotify refused), so that
    // only reading it tells.
    bool changed();

    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

private:
    // Takes every event that waits; notes folders no longer watched.
    void takeEvents();

    std::vector<std::string> folders_;
    std::vector<int> watches_;
    UniqueFd inotify_;
    bool changed_ = true;
};

}  // namespace com::tavolab
