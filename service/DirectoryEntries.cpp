#include "DirectoryEntries.hpp"

#include <dirent.h>
#include <unistd.h>

#include <string_view>

#include "UniqueFd.hpp"

namespace com::tavolab {

std::optional<std::vector<std::string>> directoryEntryNames(int dirFd) {
    // A listing of its own: readdir moves the position of the descriptor it reads.
    UniqueFd listingFd(::dup(dirFd));
    DIR* listing = listingFd.valid() ? ::fdopendir(listingFd.get()) : nullptr;
    if (listing == nullptr) {
        return std::nullopt;
    }
    listingFd.release();  // closedir closes it from here on
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

}  // namespace com::tavolab
