#pragma once

#include <chrono>
#include <memory>

class MorvSvcSharedMemory;

// One hold of the service's cross-process mutex. The mutex is recursive: the
// thread that holds it may take it again through another object.
class MorvSvcGlobalMutex {
public:
    // How long a lock waits for another process before it gives up.
    static constexpr std::chrono::milliseconds kLockTimeout{5000};

    MorvSvcGlobalMutex() = default;
    // Releases a hold that is still taken.
    ~MorvSvcGlobalMutex();
    MorvSvcGlobalMutex(const MorvSvcGlobalMutex&) = delete;
    MorvSvcGlobalMutex& operator=(const MorvSvcGlobalMutex&) = delete;

    // Takes the mutex of the segment the service offers now. Throws
    // std::runtime_error when there is no usable segment or the wait times
    // out, and boost::interprocess::lock_exception on any other lock error.
    // A mutex whose previous holder died is made consistent and taken.
    void lock();
    // Releases the hold; nothing when none is taken.
    void unlock();
    bool ownsLock() const { return static_cast<bool>(segment_); }

    // Whether the service's segment can be used now.
    static bool isValid();

private:
    // Keeps the mapping of the locked mutex alive even when the service
    // replaces its segment meanwhile.
    std::shared_ptr<MorvSvcSharedMemory> segment_;
};
