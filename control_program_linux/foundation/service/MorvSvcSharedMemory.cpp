#include "foundation/service/MorvSvcSharedMemory.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include <morvsvc/SharedGlobalMutex.hpp>

namespace bip = boost::interprocess;

namespace {

// Which shared-memory object the name stands for now. The service removes
// and re-creates it at every start, so a new object means a new segment.
std::optional<MorvSvcSharedMemory::Identity> identityOf(const std::string& name) {
    const std::string objectName = "/" + name;
    const int fd = shm_open(objectName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    close(fd);
    if (!known) {
        return std::nullopt;
    }
    return MorvSvcSharedMemory::Identity{st.st_dev, st.st_ino};
}

}  // namespace

MorvSvcSharedMemory::MorvSvcSharedMemory(const char* name, Identity identity)
    : segment_(bip::open_only, name), identity_(identity) {
    const auto found = segment_.find<com::tavolab::SharedGlobalMutex>(com::tavolab::kGlobalMutexName);
    if (found.first == nullptr || found.second != 1) {
        throw std::runtime_error("no global mutex in the segment");
    }
    mutex_ = found.first;
}

bool MorvSvcSharedMemory::closedToThisUser(std::string* groupName) {
    const std::string objectName = "/" + segmentName();
    const int fd = shm_open(objectName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    if (errno != EACCES) {
        return false;
    }
    // The object's owner group is readable without opening it: glibc keeps
    // POSIX shared memory as files in /dev/shm.
    struct stat st {};
    if (groupName != nullptr && ::stat(("/dev/shm" + objectName).c_str(), &st) == 0) {
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
            *groupName = found->gr_name;
        }
    }
    return true;
}

const std::string& MorvSvcSharedMemory::segmentName() {
    static const std::string name = [] {
        const char* value = std::getenv("MORVSVC_SHM_NAME");
        return std::string(value != nullptr && *value != '\0' ? value : com::tavolab::kDefaultShmName);
    }();
    return name;
}

std::shared_ptr<MorvSvcSharedMemory> MorvSvcSharedMemory::current() {
    static std::mutex guard;
    static std::shared_ptr<MorvSvcSharedMemory> mapped;

    std::lock_guard<std::mutex> hold(guard);
    const std::string& name = segmentName();
    // A few attempts, for a service that replaces the segment while it is being opened.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto before = identityOf(name);
        if (!before) {
            mapped.reset();
            return nullptr;
        }
        if (mapped && mapped->identity_ == *before) {
            return mapped;
        }
        mapped.reset();
        std::shared_ptr<MorvSvcSharedMemory> opened;
        try {
            opened.reset(new MorvSvcSharedMemory(name.c_str(), *before));
        } catch (const std::exception&) {
            return nullptr;
        }
        const auto after = identityOf(name);
        if (after && *after == *before) {
            mapped = std::move(opened);
            return mapped;
        }
    }
    return nullptr;
}
