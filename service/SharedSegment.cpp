#include "SharedSegment.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"

namespace bip = boost::interprocess;

namespace com::tavolab {
namespace {

std::string segmentPath(const std::string& name) { return ServiceSettings::current().runtimeDir + "/" + name; }

[[noreturn]] void failWithErrno(const std::string& what, const std::string& name) {
    throw std::system_error(errno, std::generic_category(), what + " " + segmentPath(name));
}

// Removes what an earlier run left under the name: a file, a link, a FIFO or
// a whole folder. Nothing is opened or followed, so nothing can block.
void removeLeftOver(int folder, const std::string& name) {
    // The whole tree below the path goes: it must name an entry of the
    // runtime folder, never the folder itself, its parent or a relative place.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        segmentPath(name).front() != '/') {
        throw std::runtime_error("refusing to remove " + segmentPath(name) + ": not a file name in an absolute folder");
    }
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return;
        }
        failWithErrno("fstatat", name);
    }
    logLine(LOG_INFO, "Removing %s, left by an earlier run", segmentPath(name).c_str());
    std::error_code ec;
    std::filesystem::remove_all(segmentPath(name), ec);
    if (ec) {
        throw std::system_error(ec, "remove " + segmentPath(name));
    }
}

// Made under a name of its own, sized and given to the admin group before
// anything is laid into it.
UniqueFd createSegmentFile(int folder, const std::string& name) {
    UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        failWithErrno("open", name);
    }
    if (::ftruncate(fd.get(), static_cast<off_t>(kShmSize)) != 0) {
        failWithErrno("ftruncate", name);
    }
    const gid_t gid = ServiceSettings::current().adminGid;
    if (gid != static_cast<gid_t>(-1) && ::fchown(fd.get(), static_cast<uid_t>(-1), gid) != 0) {
        failWithErrno("fchown", name);
    }
    // Explicitly, so that the umask does not narrow it.
    if (::fchmod(fd.get(), gid != static_cast<gid_t>(-1) ? 0660 : 0600) != 0) {
        failWithErrno("fchmod", name);
    }
    return fd;
}

}  // namespace

ShmHandle create_shm_objects() {
    logLine(LOG_INFO, "Creating Shm");
    const ServiceSettings& settings = ServiceSettings::current();
    const std::string& name = settings.shmName;
    const std::string unfinished = name + ".new";
    auto handle = std::make_unique<SharedSegment>();
    try {
        handle->folder.reset(::open(settings.runtimeDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!handle->folder.valid()) {
            throw std::system_error(errno, std::generic_category(), "open " + settings.runtimeDir);
        }
        const int folder = handle->folder.get();
        removeLeftOver(folder, name);
        removeLeftOver(folder, unfinished);
        const UniqueFd fd = createSegmentFile(folder, unfinished);
        handle->mapped = std::make_unique<MappedSegment>(bip::create_only, fd.get());
        handle->mapped->memory().construct<SharedGlobalMutex>(kGlobalMutexName)();
        // A control program that opens the name finds a complete segment.
        if (::renameat(folder, unfinished.c_str(), folder, name.c_str()) != 0) {
            failWithErrno("rename", unfinished);
        }
        return handle;
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Exception in create_shm_objects: %s", e.what());
        handle->mapped.reset();
        if (handle->folder.valid()) {
            ::unlinkat(handle->folder.get(), unfinished.c_str(), 0);
        }
        return nullptr;
    }
}

void destroy_shm_objects(ShmHandle handle) {
    if (!handle || !handle->mapped) {
        return;
    }
    // Every member of the admin group can write the file, so nothing in it
    // can be trusted by now: the segment manager's mutexes may be held for
    // ever or by someone who died, its records scribbled over, the file cut
    // short (any touch of the mapping past its end is a SIGBUS). The mutex is
    // therefore not destroyed and the mapping not read: the name goes, and
    // unmapping touches no page. Control programs that have it mapped keep
    // their mutex; the next start makes a new segment.
    ::unlinkat(handle->folder.get(), ServiceSettings::current().shmName.c_str(), 0);
    handle.reset();
}

}  // namespace com::tavolab
