/*
 * Takes the single-instance lock only after checking that the folder exists, belongs to this user
 * and is writable by no one else. It opens the lock file through the folder's descriptor and keeps
 * it in fd_, so the lock lasts as long as the object.
 */
#include "InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace com::tavolab {

InstanceLock::Outcome InstanceLock::take(const std::string& folder) {
    path_ = folder + "/morvsvc.lock";
    const auto fail = [this](const std::string& what) {
        error_ = what;
        return Outcome::Failed;
    };
    std::error_code ec;
    // Its error code is not read: a missing parent shows up as mkdir's error.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    const bool made = ::mkdir(folder.c_str(), 0755) == 0;
    if (!made && errno != EEXIST) {
        return fail(folder + ": " + std::strerror(errno));
    }
    // O_NOFOLLOW refuses a symbolic link in the folder's place; the checks and the openat of the
    // lock file all go through this one descriptor.
    const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid() || ::fstat(dir.get(), &st) != 0) {
        return fail(folder + ": " + std::strerror(errno));
    }
    // Control programs open the segment in it: whatever the umask.
    if (made && ::fchmod(dir.get(), 0755) != 0) {
        return fail(folder + ": " + std::strerror(errno));
    }
    // Whoever else could write in it could put a file of their own in the lock's place.
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return fail(folder + " may be written by others than its owner, or is not this user's");
    }
    UniqueFd fd(::openat(dir.get(), "morvsvc.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return fail(path_ + ": " + std::strerror(errno));
    }
    // LOCK_NB: a lock held by another process gives EWOULDBLOCK at once instead of a wait.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Outcome::HeldByAnother;
        }
        return fail(path_ + ": " + std::strerror(errno));
    }
    fd_ = std::move(fd);
    return Outcome::Taken;
}

}  // namespace com::tavolab
