#include "foundation/service/MorvSvcGlobalMutex.h"

#include <stdexcept>
#include <system_error>

#include <boost/interprocess/exceptions.hpp>
#include <morvsvc/SharedGlobalMutex.hpp>

#include "foundation/service/MorvSvcSharedMemory.h"

MorvSvcGlobalMutex::~MorvSvcGlobalMutex() { unlock(); }

void MorvSvcGlobalMutex::lock() {
    if (segment_) {
        throw std::logic_error("MorvSvcGlobalMutex: already locked by this hold");
    }
    std::shared_ptr<MorvSvcSharedMemory> segment = MorvSvcSharedMemory::current();
    if (!segment) {
        throw std::runtime_error("MorvSvcGlobalMutex: Bad morvsvc shared memory");
    }
    // A holder that died inside a guarded step is recovered by the mutex
    // itself: the files it guards are each replaced whole by the service.
    bool locked = false;
    try {
        locked = segment->mutex().try_lock_for(kLockTimeout);
    } catch (const std::system_error&) {
        throw boost::interprocess::lock_exception();
    }
    if (!locked) {
        throw std::runtime_error("MorvSvcGlobalMutex: timed out waiting for the lock held by another process");
    }
    segment_ = std::move(segment);
}

void MorvSvcGlobalMutex::unlock() {
    if (!segment_) {
        return;
    }
    segment_->mutex().unlock();
    segment_.reset();
}

bool MorvSvcGlobalMutex::isValid() { return MorvSvcSharedMemory::current() != nullptr; }
