#pragma once

#include <sys/mman.h>

#include <cerrno>
#include <system_error>

#include <boost/interprocess/indexes/iset_index.hpp>
#include <boost/interprocess/managed_external_buffer.hpp>
#include <boost/interprocess/mem_algo/rbtree_best_fit.hpp>
#include <boost/interprocess/sync/mutex_family.hpp>

#include <morvsvc/SharedGlobalMutex.hpp>

namespace com::tavolab {

// The segment is a file in the service's runtime folder, where only root
// can make names (in /dev/shm any user can take a name first, of any type).
// Its inside is the library's managed segment, with the same allocator and
// locking as a managed shared-memory segment, laid straight onto the
// mapping of the file: both sides map the very descriptor they opened and
// checked, and never look the segment up again by name.
inline constexpr const char* kDefaultRuntimeDir = "/run/morvsvc";

using SegmentMemory = boost::interprocess::basic_managed_external_buffer<
    char, boost::interprocess::rbtree_best_fit<boost::interprocess::mutex_family>, boost::interprocess::iset_index>;

// The whole segment file (kShmSize bytes) mapped shared and read-write, and
// the managed segment on it; unmapped with the object.
class MappedSegment {
public:
    // Lays a fresh segment into the file, which must already have its size.
    MappedSegment(boost::interprocess::create_only_t, int fd)
        : mapping_(fd), memory_(boost::interprocess::create_only, mapping_.address, kShmSize) {}
    // Uses the segment laid into the file.
    MappedSegment(boost::interprocess::open_only_t, int fd)
        : mapping_(fd), memory_(boost::interprocess::open_only, mapping_.address, kShmSize) {}

    SegmentMemory& memory() { return memory_; }

private:
    struct Mapping {
        explicit Mapping(int fd) : address(::mmap(nullptr, kShmSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) {
            if (address == MAP_FAILED) {
                throw std::system_error(errno, std::generic_category(), "mmap");
            }
        }
        ~Mapping() { ::munmap(address, kShmSize); }
        Mapping(const Mapping&) = delete;
        Mapping& operator=(const Mapping&) = delete;
        void* address;
    };

    Mapping mapping_;
    SegmentMemory memory_;
};

}  // namespace com::tavolab
