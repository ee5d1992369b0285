#pragma once

#include <memory>
#include <string>

#include <boost/interprocess/managed_shared_memory.hpp>

namespace com::tavolab {

// The mapped segment and the name its shared-memory object has now.
struct ShmSegment {
    boost::interprocess::managed_shared_memory memory;
    std::string objectName;
};
using ShmHandle = std::unique_ptr<ShmSegment>;

// Makes a fresh segment of 1 MiB holding the robust "global_mutex", under a
// name of this process's own: a service that is not (yet) the owner of the
// bus name must not touch the segment that a running service and its
// clients hold. The segment is readable and writable by root and the admin
// group only (0600 when that group does not exist): a user of another seat
// must not be able to hold the mutex forever. Returns nothing on failure,
// which is logged.
ShmHandle create_shm_objects();

// Gives the segment the configured name, replacing in one step any older
// segment of that name (one left by a service that died). Call it once the
// bus name is ours: the segment is then there for every client that sees the
// service appear. False on failure, which is logged.
bool publish_shm_objects(ShmSegment& segment);

// Destroys the mutex, unmaps the segment and removes the name it has.
void destroy_shm_objects(ShmHandle handle);

}  // namespace com::tavolab
