/*
 * The atomic exchange lets only one of racing callers close the old descriptor.
 */
#include "UniqueFd.hpp"

#include <unistd.h>

namespace com::tavolab {

bool UniqueFd::reset(int fd) {
    const int old = fd_.exchange(fd);
    if (old < 0) {
        return false;
    }
    ::close(old);
    return true;
}

}  // namespace com::tavolab
