#include "AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "UniqueFd.hpp"

namespace com::tavolab {
namespace {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AtomicWriteResult writeFileAtomically(int dirFd, const std::string& name, const void* data, std::size_t size,
                                      mode_t mode, gid_t gid) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string tempName;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        char suffix[17];
        snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        tempName = std::string(".morvsvc-") + suffix;
        fd.reset(::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST) {
            return AtomicWriteResult::CantOpen;
        }
    }
    if (!fd.valid()) {
        return AtomicWriteResult::CantOpen;
    }
    const bool written = (gid == static_cast<gid_t>(-1) || ::fchown(fd.get(), static_cast<uid_t>(-1), gid) == 0) &&
                         ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data, size) && ::fsync(fd.get()) == 0;
    fd.reset();
    if (!written || ::renameat(dirFd, tempName.c_str(), dirFd, name.c_str()) != 0) {
        ::unlinkat(dirFd, tempName.c_str(), 0);
        return AtomicWriteResult::CantWrite;
    }
    // The rename itself must reach the disk too, or a crash could bring back the old file.
    ::fsync(dirFd);
    return AtomicWriteResult::Written;
}

}  // namespace com::tavolab
