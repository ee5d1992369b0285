#pragma once

#include <string>

#include "UniqueFd.hpp"

namespace com::tavolab {

// One service at a time: an exclusive lock on a file that only root may
// open, in a folder that only root may write (the unit's runtime folder,
// which also holds the segment), held for the life of the process and
// dropped by the kernel however the process ends. No other user can open
// the file, so nobody but root can keep the service from starting.
// Taken before anything is created or cleared, it decides which of several
// starts goes on; the others leave without touching the segment or the
// files that the running one holds.
class InstanceLock {
public:
    enum class Outcome { Taken, HeldByAnother, Failed };

    // Creates the folder (0755) and its parents when missing; refuses a
    // folder that others than this process's user may write, or that is not
    // this user's. After Failed, error() says why.
    Outcome take(const std::string& folder);
    const std::string& error() const { return error_; }
    // The locked file.
    const std::string& path() const { return path_; }

private:
    UniqueFd fd_;
    std::string path_;
    std::string error_;
};

}  // namespace com::tavolab
