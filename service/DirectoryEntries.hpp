#pragma once

#include <optional>
#include <string>
#include <vector>

namespace com::tavolab {

// The names in the open directory `dirFd`, without "." and "..". Nothing
// (errno set) when it can't be listed. The descriptor stays open and usable.
std::optional<std::vector<std::string>> directoryEntryNames(int dirFd);

}  // namespace com::tavolab
