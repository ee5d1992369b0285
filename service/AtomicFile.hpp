#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace com::tavolab {

enum class AtomicWriteResult { Written, CantOpen, CantWrite };

// Replaces `name` in the open directory `dirFd` with the bytes: a new file
// in the same folder, written, synced and renamed over the old one. A failure
// at any step leaves the old file whole; the rename never follows a link at
// `name`. The new file gets `mode`, and the group `gid` unless that is -1.
AtomicWriteResult writeFileAtomically(int dirFd, const std::string& name, const void* data, std::size_t size,
                                      mode_t mode, gid_t gid);

// Removes the new files that interrupted writes left in the open directory
// `dirFd` and, down to `depth` levels, in its folders. Only regular files
// named as writeFileAtomically names them go; no link is followed.
void removeAtomicWriteLeftovers(int dirFd, int depth);

}  // namespace com::tavolab
