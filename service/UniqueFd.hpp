#pragma once

#include <atomic>

namespace com::tavolab {

// Owns one descriptor and closes it exactly once, even when two threads race
// to release it (the shutdown handler and the destructor of the service).
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_.exchange(-1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(other.fd_.exchange(-1));
        return *this;
    }

    int get() const { return fd_.load(); }
    bool valid() const { return get() >= 0; }
    // Closes the held descriptor (if any) and takes the new one; returns
    // whether a descriptor was closed by this call.
    bool reset(int fd = -1);
    // Gives up ownership without closing, for an owner that closes it itself.
    int release() { return fd_.exchange(-1); }

private:
    std::atomic<int> fd_{-1};
};

}  // namespace com::tavolab
