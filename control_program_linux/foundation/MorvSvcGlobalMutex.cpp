#include "foundation/MorvSvcGlobalMutex.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <type_traits>

#include <boost/interprocess/exceptions.hpp>
#include <morvsvc/SharedGlobalMutex.hpp>

#include "foundation/GuiLog.h"
#include "foundation/MorvSvcSharedMemory.h"

namespace {

// The segment's mutex type offers no timed lock; it is a standard-layout
// wrapper of exactly one pthread mutex, so the mutex is its address.
pthread_mutex_t* nativeMutex(com::tavolab::SharedGlobalMutex& mutex) {
    static_assert(std::is_standard_layout_v<com::tavolab::SharedGlobalMutex>);
    static_assert(sizeof(com::tavolab::SharedGlobalMutex) == sizeof(pthread_mutex_t));
    return reinterpret_cast<pthread_mutex_t*>(&mutex);
}

timespec deadlineAfter(std::chrono::milliseconds timeout) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto total = std::chrono::nanoseconds(now.tv_nsec) + timeout;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(total);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(seconds.count());
    deadline.tv_nsec = static_cast<long>((total - seconds).count());
    return deadline;
}

}  // namespace

MorvSvcGlobalMutex::~MorvSvcGlobalMutex() { unlock(); }

void MorvSvcGlobalMutex::lock() {
    if (segment_) {
        throw std::logic_error("MorvSvcGlobalMutex: already locked by this hold");
    }
    std::shared_ptr<MorvSvcSharedMemory> segment = MorvSvcSharedMemory::current();
    if (!segment) {
        throw std::runtime_error("MorvSvcGlobalMutex: Bad morvsvc shared memory");
    }
    pthread_mutex_t* mutex = nativeMutex(segment->mutex());
    const timespec deadline = deadlineAfter(kLockTimeout);
    const int rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
    if (rc == EOWNERDEAD) {
        // The holder died inside a guarded step. The files it guards are each
        // replaced whole by the service, so they are still sound: make the
        // mutex usable again instead of leaving it broken for every process.
        if (pthread_mutex_consistent(mutex) != 0) {
            pthread_mutex_unlock(mutex);
            throw boost::interprocess::lock_exception();
        }
        GuiLog::Log(GuiLog::warning) << "MorvSvcGlobalMutex: the previous holder died; the lock was recovered";
    } else if (rc == ETIMEDOUT) {
        throw std::runtime_error("MorvSvcGlobalMutex: timed out waiting for the lock held by another process");
    } else if (rc != 0) {
        throw boost::interprocess::lock_exception();
    }
    segment_ = std::move(segment);
}

void MorvSvcGlobalMutex::unlock() {
    if (!segment_) {
        return;
    }
    pthread_mutex_unlock(nativeMutex(segment_->mutex()));
    segment_.reset();
}

bool MorvSvcGlobalMutex::isValid() { return MorvSvcSharedMemory::current() != nullptr; }
