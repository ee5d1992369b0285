/*
 * Finds the shared-memory segment the service made, checks that only root can have shaped it, maps
 * it and locates its single global mutex. current() opens the file anew on each call through
 * openServiceSegment and compares its device and inode with the cached mapping. The same file
 * reuses the mapping, a different file replaces it, and no usable file drops it. closedToThisUser
 * runs the same opening only to recognise a permission refusal. The folder and the name come from
 * the environment once per process.
 */
#include "foundation/service/MorvSvcSharedMemory.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "foundation/log/GuiLog.h"

namespace bip = boost::interprocess;

namespace {

// An empty variable counts as unset.
std::string settingOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string segmentPath() { return MorvSvcSharedMemory::segmentFolder() + "/" + MorvSvcSharedMemory::segmentName(); }

// The segment's file, open, when it is the service's; else why not.
struct OpenedSegment {
    int fd = -1;
    MorvSvcSharedMemory::Identity identity;
    int error = 0;        // of opening it: ENOENT when there is none, EACCES when closed to this user
    std::string refusal;  // why what stands there is not the service's segment

    OpenedSegment() = default;
    OpenedSegment(const OpenedSegment&) = delete;
    OpenedSegment& operator=(const OpenedSegment&) = delete;
    ~OpenedSegment() {
        if (fd >= 0) {
            close(fd);
        }
    }
};

// Only a file that root made in a folder that only root writes, that no
// other user may write and that has the segment's size is used: mutex code
// run on memory that another user can write may hang or crash the program.
// Nothing is followed and nothing blocks (a FIFO opens at once and is
// refused).
void openServiceSegment(OpenedSegment& out) {
    // The name is opened relative to the checked folder's descriptor, so the file comes from the
    // very folder whose owner and mode were checked.
    const int folder = open(MorvSvcSharedMemory::segmentFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        out.error = errno;
        return;
    }
    struct stat st {};
    if (fstat(folder, &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(folder);
        out.refusal = "its folder is not root's alone";
        return;
    }
    out.fd = openat(folder, MorvSvcSharedMemory::segmentName().c_str(),
                    O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    out.error = out.fd < 0 ? errno : 0;
    close(folder);
    if (out.fd < 0) {
        // A missing segment or one closed to this user is no refusal. Any other error, such as the
        // one O_NOFOLLOW gives for a symbolic link, becomes the refusal by its text.
        if (out.error != ENOENT && out.error != EACCES) {
            out.refusal = std::strerror(out.error);
        }
        return;
    }
    if (fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.refusal = "not a plain file";
    } else if (st.st_uid != 0) {
        out.refusal = "not owned by root";
    } else if ((st.st_mode & S_IWOTH) != 0) {
        out.refusal = "writable by every user";
    } else if (st.st_size != static_cast<off_t>(com::tavolab::kShmSize)) {
        out.refusal = "of a size of " + std::to_string(st.st_size) + " bytes";
    }
    if (!out.refusal.empty()) {
        close(out.fd);
        out.fd = -1;
        return;
    }
    // The device and inode tell whether a later call opened the same file or one the service made
    // anew.
    out.identity = MorvSvcSharedMemory::Identity{st.st_dev, st.st_ino};
}

}  // namespace

MorvSvcSharedMemory::MorvSvcSharedMemory(int fd, Identity identity)
    : segment_(bip::open_only, fd), identity_(identity) {
    const auto found = segment_.memory().find<com::tavolab::SharedGlobalMutex>(com::tavolab::kGlobalMutexName);
    // The mutex must be there as a single object; otherwise the constructor throws and current()
    // returns null.
    if (found.first == nullptr || found.second != 1) {
        throw std::runtime_error("no global mutex in the segment");
    }
    mutex_ = found.first;
}

bool MorvSvcSharedMemory::closedToThisUser(std::string* groupName) {
    OpenedSegment opened;
    openServiceSegment(opened);
    if (opened.error != EACCES) {
        return false;
    }
    struct stat st {};
    // The group is read through the path, since the file could not be opened. When stat or the
    // group lookup fails, groupName is left as it was and the answer is still true.
    if (groupName != nullptr && ::stat(segmentPath().c_str(), &st) == 0) {
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            *groupName = found->gr_name;
        }
    }
    return true;
}

const std::string& MorvSvcSharedMemory::segmentFolder() {
    static const std::string folder = settingOr("MORVSVC_RUNTIME_DIR", com::tavolab::kDefaultRuntimeDir);
    return folder;
}

const std::string& MorvSvcSharedMemory::segmentName() {
    static const std::string name = settingOr("MORVSVC_SHM_NAME", com::tavolab::kDefaultShmName);
    return name;
}

std::shared_ptr<MorvSvcSharedMemory> MorvSvcSharedMemory::current() {
    static std::mutex guard;
    static std::shared_ptr<MorvSvcSharedMemory> mapped;
    static std::string lastRefusal;

    std::lock_guard<std::mutex> hold(guard);
    OpenedSegment opened;
    openServiceSegment(opened);
    // A refusal is logged only when it differs from the last call's. The same bad file seen on
    // every call is logged once, and a clean open resets it, so the refusal is logged again if it
    // comes back.
    if (!opened.refusal.empty() && opened.refusal != lastRefusal) {
        GuiLog::Log(GuiLog::warning) << "MorvSvcSharedMemory: " << QString::fromStdString(segmentPath())
                                     << " is not the service's segment and is not used: "
                                     << QString::fromStdString(opened.refusal);
    }
    lastRefusal = opened.refusal;
    if (opened.fd < 0) {
        // Holders of the dropped mapping keep it through their own shared pointers.
        mapped.reset();
        return nullptr;
    }
    if (mapped && mapped->identity_ == opened.identity) {
        return mapped;
    }
    // The old mapping is dropped before the new one is built, so a failed build leaves none cached
    // and the next call tries again.
    mapped.reset();
    try {
        mapped.reset(new MorvSvcSharedMemory(opened.fd, opened.identity));
    } catch (const std::exception&) {
        return nullptr;
    }
    return mapped;
}
