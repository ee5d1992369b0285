/*
 * Writes a file by creating a randomly named temporary beside the target, filling and syncing it,
 * then renaming it over the target. It also sweeps away temporaries that an interrupted write left
 * behind. A temporary is kTempPrefix plus 16 lowercase hex digits, and isTempName accepts exactly
 * that shape, so the sweep removes nothing else.
 */
#include "AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <string_view>

#include "DirectoryEntries.hpp"
#include "UniqueFd.hpp"

namespace com::tavolab {
namespace {

constexpr std::string_view kTempPrefix = ".morvsvc-";
constexpr std::size_t kTempSuffixDigits = 16;

bool isTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempSuffixDigits || name.substr(0, kTempPrefix.size()) != kTempPrefix) {
        return false;
    }
    for (const char c : name.substr(kTempPrefix.size())) {
        // Uppercase is rejected because %016llx only ever prints lowercase digits.
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            // A write cut short by a signal is retried, and a short write loops on the remaining
            // bytes.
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
    // Each thread has its own generator, seeded once, so threads never share generator state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string tempName;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        char suffix[kTempSuffixDigits + 1];
        snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        tempName = std::string(kTempPrefix) + suffix;
        // O_EXCL fails with EEXIST on a name already taken, which only retries with a new suffix,
        // up to 100 times. O_NOFOLLOW keeps a link at that name from being opened.
        fd.reset(::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST) {
            return AtomicWriteResult::CantOpen;
        }
    }
    if (!fd.valid()) {
        return AtomicWriteResult::CantOpen;
    }
    // Each step runs only if the one before it succeeded. fsync makes the bytes durable before the
    // rename makes them visible under `name`.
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

void removeAtomicWriteLeftovers(int dirFd, int depth) {
    const auto names = directoryEntryNames(dirFd);
    if (!names) {
        return;
    }
    for (const auto& name : *names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) && isTempName(name)) {
            ::unlinkat(dirFd, name.c_str(), 0);
        } else if (S_ISDIR(st.st_mode) && depth > 0) {
            UniqueFd folder(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (folder.valid()) {
                removeAtomicWriteLeftovers(folder.get(), depth - 1);
            }
        }
    }
}

}  // namespace com::tavolab
