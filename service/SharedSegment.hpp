#pragma once

#include <memory>

#include <morvsvc/SegmentFile.hpp>

#include "UniqueFd.hpp"

namespace com::tavolab {

// The segment this process made, mapped, and the folder that names it.
struct SharedSegment {
    UniqueFd folder;
    std::unique_ptr<MappedSegment> mapped;
};
using ShmHandle = std::unique_ptr<SharedSegment>;

// Makes the segment of the configured name afresh in the runtime folder: a
// 1 MiB managed segment holding the robust "global_mutex". Whatever stood
// under that name (only root can make names there, so an earlier run left
// it) is removed first, whatever its type. The instance lock in the same
// folder is held already, so no running service owns it. The segment is
// readable and writable by root and the admin group only (0600 when that
// group does not exist): a user of another seat must not be able to hold
// the mutex forever. It appears under its name only once complete.
// Returns nothing on failure, which is logged.
ShmHandle create_shm_objects();

// Removes the segment's name and unmaps the segment, without reading,
// locking or destroying anything in it.
void destroy_shm_objects(ShmHandle handle);

}  // namespace com::tavolab
