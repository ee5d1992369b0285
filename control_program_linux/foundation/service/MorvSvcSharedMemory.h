#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include <morvsvc/SegmentFile.hpp>

// The control program's view of the shared-memory segment that the service
// creates: the mapping and the cross-process mutex in it.
class MorvSvcSharedMemory {
public:
    // The segment the service offers now, mapped, or null when there is none,
    // it holds no mutex (the service is not running, or is still starting),
    // or it is not the service's (the reason is logged once). A segment stays
    // mapped while the service keeps it; one the service has replaced (it
    // restarted) is given up and the new one is opened, so a restart of the
    // service never leaves the control program on a mutex that no newer
    // process can see. Holders of the old mapping keep it alive.
    static std::shared_ptr<MorvSvcSharedMemory> current();

    // The segment's folder and file name: MORVSVC_RUNTIME_DIR and
    // MORVSVC_SHM_NAME, read once, else "/run/morvsvc" and "morvsvc_shm".
    static const std::string& segmentFolder();
    static const std::string& segmentName();

    // Whether the segment exists but this user may not open it: the service
    // keeps it for root and its administrators' group. `groupName` gets that
    // group's name when it can be told.
    static bool closedToThisUser(std::string* groupName);

    com::tavolab::SharedGlobalMutex& mutex() const { return *mutex_; }

    MorvSvcSharedMemory(const MorvSvcSharedMemory&) = delete;
    MorvSvcSharedMemory& operator=(const MorvSvcSharedMemory&) = delete;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity& o) const { return device == o.device && inode == o.inode; }
    };

private:
    MorvSvcSharedMemory(int fd, Identity identity);

    com::tavolab::MappedSegment segment_;
    com::tavolab::SharedGlobalMutex* mutex_ = nullptr;
    Identity identity_;
};
