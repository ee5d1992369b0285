#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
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
    // adminGid -1: no admin group, so group bits are dropped as well.
    ConfinedFiles(std::string root, gid_t adminGid);

    void createDir(const std::string& path);
    void setPermissions(const std::string& path, std::int32_t permissions);
    void writeFile(const std::string& path, const std::vector<std::uint8_t>& data);
    std::vector<std::uint8_t> readFile(const std::string& path);
    void removePath(const std::string& path);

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
