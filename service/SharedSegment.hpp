#pragma once

#include <memory>
#include <string>

#include <boost/interprocess/managed_shared_memory.hpp>

namespace com::tavolab {

using ShmHandle = std::unique_ptr<boost::interprocess::managed_shared_memory>;

// Replaces any older segment of the configured name with a fresh one of
// 1 MiB holding the robust "global_mutex". The segment is readable and
// writable by root and the admin group only (0600 when that group does not
// exist): a user of another seat must not be able to hold the mutex forever.
// Returns nothing on failure, which is logged.
ShmHandle create_shm_objects();

// Destroys the mutex, unmaps the segment and removes its name.
void destroy_shm_objects(ShmHandle handle);

}  // namespace com::tavolab
