#include "SharedSegment.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include <morvsvc/SharedGlobalMutex.hpp>

#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"

namespace bip = boost::interprocess;

namespace com::tavolab {
namespace {

// Enough for a user who keeps making the name anew while the service starts.
constexpr int kCreateAttempts = 10;

std::string objectName() { return "/" + ServiceSettings::current().shmName; }

[[noreturn]] void failWithErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what + " " + objectName());
}

// Removes what stands under the segment's name unless a running service
// holds it: a root-owned segment whose lock is free was left by a service
// that died; one owned by anybody else was never a service's.
void removeUnlessHeld() {
    const UniqueFd fd(shm_open(objectName().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return;
        }
        failWithErrno("shm_open");
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        failWithErrno("fstat");
    }
    if (st.st_uid == ::geteuid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            throw std::runtime_error("segment " + objectName() + " is held by a running morvsvc");
        }
        failWithErrno("flock");
    }
    logLine(LOG_INFO, "Removing segment %s, which no running morvsvc holds", objectName().c_str());
    if (shm_unlink(objectName().c_str()) != 0 && errno != ENOENT) {
        failWithErrno("shm_unlink");
    }
}

// Locks the fresh segment for this process's life and, before the mutex is
// in it, gives it to the admin group: it is made 0600, so there is no moment
// in which a wider audience could open it.
UniqueFd lockAndShare() {
    UniqueFd fd(shm_open(objectName().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!fd.valid()) {
        failWithErrno("shm_open");
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        failWithErrno("flock");
    }
    const gid_t gid = ServiceSettings::current().adminGid;
    if (gid != static_cast<gid_t>(-1)) {
        if (fchown(fd.get(), static_cast<uid_t>(-1), gid) != 0) {
            failWithErrno("fchown");
        }
        if (fchmod(fd.get(), 0660) != 0) {
            failWithErrno("fchmod");
        }
    }
    return fd;
}

bool nameIsStill(const UniqueFd& lock) {
    const UniqueFd current(shm_open(objectName().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
    struct stat named {};
    struct stat ours {};
    return current.valid() && ::fstat(current.get(), &named) == 0 && ::fstat(lock.get(), &ours) == 0 &&
           named.st_dev == ours.st_dev && named.st_ino == ours.st_ino;
}

}  // namespace

ShmHandle create_shm_objects() {
    logLine(LOG_INFO, "Creating Shm");
    const std::string& name = ServiceSettings::current().shmName;
    auto handle = std::make_unique<SharedSegment>();
    try {
        bip::permissions owner;
        owner.set_permissions(0600);
        for (int attempt = 1;; ++attempt) {
            try {
                handle->memory = bip::managed_shared_memory(bip::create_only, name.c_str(), kShmSize, nullptr, owner);
                break;
            } catch (const bip::interprocess_exception& e) {
                if (e.get_error_code() != bip::already_exists_error || attempt == kCreateAttempts) {
                    throw;
                }
            }
            removeUnlessHeld();
        }
        // Only root can remove a root-owned name in /dev/shm's sticky folder:
        // the name still is the segment just made.
        handle->lock = lockAndShare();
        handle->memory.construct<SharedGlobalMutex>(kGlobalMutexName)();
        return handle;
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Exception in create_shm_objects: %s", e.what());
        if (handle->memory.get_segment_manager() != nullptr) {
            destroy_shm_objects(std::move(handle));
        }
        return nullptr;
    }
}

void destroy_shm_objects(ShmHandle handle) {
    if (!handle) {
        return;
    }
    if (handle->memory.get_segment_manager() != nullptr) {
        handle->memory.destroy<SharedGlobalMutex>(kGlobalMutexName);
        handle->memory = bip::managed_shared_memory();
        // Never another's: only while the name still is this segment's.
        if (!handle->lock.valid() || nameIsStill(handle->lock)) {
            shm_unlink(objectName().c_str());
        }
    }
    handle.reset();
}

}  // namespace com::tavolab
