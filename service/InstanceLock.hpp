#pragma once

#include <string>

#include "UniqueFd.hpp"

namespace com::tavolab {

// One service per configuration folder: an exclusive lock on the folder,
// held for the life of the process and dropped by the kernel however the
// process ends. Taken before anything is created or cleared, it decides which
// of several starts goes on; the others leave without touching the segment
// or the files that the running one holds.
class InstanceLock {
public:
    enum class Outcome { Taken, HeldByAnother, Failed };

    // Creates the folder when it is missing. After Failed, error() says why.
    Outcome take(const std::string& folder);
    const std::string& error() const { return error_; }

private:
    UniqueFd fd_;
    std::string error_;
};

}  // namespace com::tavolab
