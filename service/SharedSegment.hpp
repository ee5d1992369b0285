#pragma once

#include <memory>
#include <string>

#include <boost/interprocess/managed_shared_memory.hpp>

#include "UniqueFd.hpp"

namespace com::tavolab {

// The segment this process made, and a lock on it that says so to any other
// start for as long as this process lives.
struct SharedSegment {
    boost::interprocess::managed_shared_memory memory;
    UniqueFd lock;
};
using ShmHandle = std::unique_ptr<SharedSegment>;

// Makes the segment of the configured name afresh (exclusively) with a
// 1 MiB managed segment holding the robust "global_mutex". A segment of
// that name that no running service holds (left by one that was killed, or
// made by another user) is removed first; one that a running service holds
// is left alone, and nothing is made. The segment is readable and writable
// by root and the admin group only (0600 when that group does not exist): a
// user of another seat must not be able to hold the mutex forever.
// Returns nothing on failure, which is logged.
ShmHandle create_shm_objects();

// Destroys the mutex and unmaps the segment, and removes its name if that
// still is this segment's.
void destroy_shm_objects(ShmHandle handle);

}  // namespace com::tavolab
