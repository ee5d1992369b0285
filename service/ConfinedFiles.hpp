#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UniqueFd.hpp"

namespace com::tavolab {

// The privileged file operations, confined to one root folder (the control
// program's data root). A path must be absolute, lexically normal and below
// the root; every component is opened with O_NOFOLLOW relative to its parent,
// so no symbolic link is ever followed, not even one planted while a call
// runs. What is created belongs to root and the admin group and is closed to
// everybody else: folders 02770, files 0660.
// Every refusal and failure raises the service error (com.tavolab.MorvSvc).
class ConfinedFiles {
public:
    // The most a file read or written may hold: its call or reply then stays
    // well within what a system bus carries (32 MiB by default; the bus drops
    // a connection that sends more).
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    // adminGid -1: no admin group, so group bits are dropped as well.
    ConfinedFiles(std::string root, gid_t adminGid);

    // Raise the service error when a path or a file's content is beyond the
    // limits; the service calls them before it unpacks or keeps a call.
    static void checkPathLength(std::string_view path);
    static void checkFileSize(const std::string& path, std::size_t size);

    void createDir(const std::string& path);
    void setPermissions(const std::string& path, std::int32_t permissions);
    void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
    void writeFile(const std::string& path, const std::vector<std::uint8_t>& data) {
        writeFile(path, data.data(), data.size());
    }
    std::vector<std::uint8_t> readFile(const std::string& path);
    void removePath(const std::string& path);
    // Removes what interrupted writes left behind below the root.
    void removeLeftovers();

private:
    enum class Walk { Create, LookUp };

    // The components of path below the root; refuses anything else.
    std::vector<std::string> componentsBelowRoot(const std::string& path, const std::string& notAbsoluteText) const;
    // The root folder, created (with its missing parents) when asked to.
    UniqueFd openRoot(Walk walk) const;
    // The folder holding the last component. With Walk::LookUp a missing
    // folder gives an invalid descriptor.
    UniqueFd openParent(const std::vector<std::string>& components, Walk walk, const std::string& path) const;
    // shownPath names the folder in errors; path is the one the caller asked for.
    UniqueFd openOrMakeDir(int parentFd, const std::string& name, Walk walk, const std::string& shownPath,
                           const std::string& path) const;
    void removeTree(int parentFd, const std::string& name, const std::string& path) const;

    mode_t dirMode() const;
    mode_t fileMode() const;

    std::string root_;
    gid_t adminGid_;
};

}  // namespace com::tavolab
