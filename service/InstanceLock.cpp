#include "InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace com::tavolab {

InstanceLock::Outcome InstanceLock::take(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        error_ = folder + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Outcome::HeldByAnother;
        }
        error_ = folder + ": " + std::strerror(errno);
        return Outcome::Failed;
    }
    fd_ = std::move(fd);
    return Outcome::Taken;
}

}  // namespace com::tavolab
