/*
 * Confines file operations asked for over the bus to one root folder. Each absolute path is split
 * into components and checked to lie below the root. The folders are then opened one at a time
 * with O_NOFOLLOW, so no symbolic link on the way is ever followed, and the last component is
 * acted on relative to its parent's descriptor. createDir, writeFile, readFile, setPermissions and
 * removePath all go through componentsBelowRoot and openParent. With an admin group set, folders
 * made and files written get that group and group-writable modes, else owner-only modes; regular
 * files with more than one hard link are refused.
 */
#include "ConfinedFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "AtomicFile.hpp"
#include "DirectoryEntries.hpp"
#include "ServiceError.hpp"

namespace com::tavolab {
namespace {

// An adminGid equal to this means there is no admin group: modes stay owner-only and no group is
// set with fchown.
constexpr gid_t kNoGroup = static_cast<gid_t>(-1);
// O_NOFOLLOW makes the open fail on a symbolic link instead of following it; since the error alone
// does not say why, callers then ask isLink.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void refuseLink(const std::string& path) {
    throwServiceError("Path '" + path + "' goes through a symbolic link");
}

[[noreturn]] void failWithErrno(const std::string& what, const std::string& path, int error) {
    throwServiceError(what + " '" + path + "': " + std::strerror(error));
}

// A file reached through a second name may lie outside the root: a hard
// link made inside it to a file elsewhere would let a caller read or change
// that file. A file the service made itself has one name.
void refuseHardLinks(const struct stat& st, const std::string& path) {
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        throwServiceError(path + " has more than one hard link");
    }
}

// Deep enough for any folder the control program keeps; the walk at start
// must not be led into an endless descent by whoever can make folders.
constexpr int kLeftoverDepth = 32;

// False also when the entry can't be looked at at all, so the caller's own error handling decides
// then.
bool isLink(int dirFd, const std::string& name) {
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Builds the path shown in errors for the folder being opened: root "/srv/data", components
// {"a","b","c"} and count 2 give "/srv/data/a/b".
std::string joinPrefix(const std::string& root, const std::vector<std::string>& components, std::size_t count) {
    std::string prefix = root;
    for (std::size_t i = 0; i < count; ++i) {
        prefix += "/" + components[i];
    }
    return prefix;
}

}  // namespace

// Trailing slashes are dropped so the prefix test below matches: "/srv/data//" becomes
// "/srv/data", while "/" stays as it is.
ConfinedFiles::ConfinedFiles(std::string root, gid_t adminGid) : root_(std::move(root)), adminGid_(adminGid) {
    while (root_.size() > 1 && root_.back() == '/') {
        root_.pop_back();
    }
}

// PATH_MAX counts the terminating null byte, so a path of exactly PATH_MAX bytes is already
// refused.
void ConfinedFiles::checkPathLength(std::string_view path) {
    if (path.size() >= PATH_MAX) {
        throwServiceError("Path of " + std::to_string(path.size()) + " bytes: " + std::strerror(ENAMETOOLONG));
    }
}

void ConfinedFiles::checkFileSize(const std::string& path, std::size_t size) {
    if (size > kMaxFileBytes) {
        throwServiceError("File '" + path + "' is too large: " + std::to_string(size) + " bytes, at most " +
                          std::to_string(kMaxFileBytes));
    }
}

// The setgid bit in 02770 makes entries created inside a folder take the folder's group.
mode_t ConfinedFiles::dirMode() const { return adminGid_ == kNoGroup ? 0700 : 02770; }

mode_t ConfinedFiles::fileMode() const { return adminGid_ == kNoGroup ? 0600 : 0660; }

// With root "/srv/data", the path "/srv/data/a/b" splits into {srv,data,a,b}. The root holds two
// slashes, so {a,b} is returned. "/srv/data" itself fails the length test, and "/srv/database/x"
// fails the prefix test.
std::vector<std::string> ConfinedFiles::componentsBelowRoot(const std::string& path,
                                                            const std::string& notAbsoluteText) const {
    checkPathLength(path);
    if (path.empty() || path[0] != '/') {
        throwServiceError(notAbsoluteText);
    }
    std::vector<std::string> components;
    // Starts after the leading slash; a trailing or doubled slash yields an empty component and is
    // refused.
    std::size_t start = 1;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (component.empty() || component == "." || component == "..") {
            throwServiceError("Path '" + path + "' must not contain empty, '.' or '..' components");
        }
        if (component.size() > NAME_MAX) {
            throwServiceError("Path '" + path + "': " + std::strerror(ENAMETOOLONG));
        }
        components.push_back(component);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const std::string rootPrefix = root_ + "/";
    // Tested only after every component was checked: with no "." or ".." left, a matching prefix
    // means the path really lies below the root.
    if (path.size() <= rootPrefix.size() || path.compare(0, rootPrefix.size(), rootPrefix) != 0) {
        throwServiceError("Path '" + path + "' is outside of " + root_);
    }
    std::size_t rootDepth = 0;
    for (char c : root_) {
        rootDepth += (c == '/') ? 1 : 0;
    }
    return std::vector<std::string>(components.begin() + static_cast<std::ptrdiff_t>(rootDepth), components.end());
}

// Returns an invalid descriptor only under LookUp, for a folder that is missing or for a
// non-folder in its place; every other failure raises the service error. A second attempt covers a
// folder removed or replaced between mkdirat and openat.
UniqueFd ConfinedFiles::openOrMakeDir(int parentFd, const std::string& name, Walk walk,
                                      const std::string& shownPath, const std::string& path) const {
    for (int attempt = 0; attempt < 2; ++attempt) {
        UniqueFd fd(::openat(parentFd, name.c_str(), kDirFlags));
        if (fd.valid()) {
            return fd;
        }
        const int error = errno;
        if (error == ENOENT && walk == Walk::Create && attempt == 0) {
            // EEXIST is accepted: a folder made by someone else in the meantime is simply opened
            // like an existing one.
            if (::mkdirat(parentFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
                failWithErrno("Can't create directory", shownPath, errno);
            }
            UniqueFd made(::openat(parentFd, name.c_str(), kDirFlags));
            if (!made.valid()) {
                // On the second attempt nothing is made; a link put there in the meantime is
                // refused by the isLink check.
                continue;  // replaced between mkdir and open: look again
            }
            // Made 0700 and handed to the admin group only afterwards, so no
            // one else ever sees it open.
            if ((adminGid_ != kNoGroup && ::fchown(made.get(), static_cast<uid_t>(-1), adminGid_) != 0) ||
                ::fchmod(made.get(), dirMode()) != 0) {
                failWithErrno("Can't set up directory", shownPath, errno);
            }
            return made;
        }
        // Checked only after a failed open, because O_NOFOLLOW on a link reports ELOOP or ENOTDIR
        // rather than a distinct error.
        if (isLink(parentFd, name)) {
            refuseLink(path);
        }
        if (walk == Walk::LookUp && (error == ENOENT || error == ENOTDIR)) {
            return UniqueFd();
        }
        if (error == ENOTDIR) {
            throwServiceError(shownPath + " is not directory");
        }
        failWithErrno("Can't open directory", shownPath, error);
    }
    failWithErrno("Can't open directory", shownPath, ENOENT);
}

// Under LookUp a missing root gives an invalid descriptor. Under Create its parents are made by
// create_directories, and the root itself by openOrMakeDir so it gets dirMode and the admin group.
UniqueFd ConfinedFiles::openRoot(Walk walk) const {
    // The root itself comes from the service's settings and is trusted as given.
    UniqueFd fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Also returns an invalid descriptor under Create when the open failed for another reason than
    // ENOENT; openParent then raises the error from errno.
    if (fd.valid() || walk == Walk::LookUp || errno != ENOENT) {
        return fd;
    }
    const std::filesystem::path root(root_);
    std::error_code ec;
    std::filesystem::create_directories(root.parent_path(), ec);
    if (ec) {
        throwServiceError("Can't create directory '" + root.parent_path().string() + "': " + ec.message());
    }
    UniqueFd parent(::open(root.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        failWithErrno("Can't open directory", root.parent_path().string(), errno);
    }
    return openOrMakeDir(parent.get(), root.filename().string(), Walk::Create, root_, root_);
}

// Opens every component but the last: for {a,b,c} it opens the root, then a, then b, and returns
// b's descriptor. Each step replaces the previous one, so only one folder stays open.
UniqueFd ConfinedFiles::openParent(const std::vector<std::string>& components, Walk walk,
                                   const std::string& path) const {
    UniqueFd dir = openRoot(walk);
    if (!dir.valid()) {
        if (walk == Walk::LookUp) {
            return dir;
        }
        failWithErrno("Can't open directory", root_, errno);
    }
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        dir = openOrMakeDir(dir.get(), components[i], walk, joinPrefix(root_, components, i + 1), path);
        if (!dir.valid()) {
            return dir;
        }
    }
    return dir;
}

// An existing folder counts as success and an existing non-folder as an error. Otherwise the
// folder is made with dirMode and the admin group; one made meanwhile by someone else is accepted
// through EEXIST.
void ConfinedFiles::createDir(const std::string& path) {
    const auto components = componentsBelowRoot(path, "Directory name '" + path + "' must be absolute");
    UniqueFd parent = openParent(components, Walk::Create, path);
    const std::string& name = components.back();
    struct stat st {};
    if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            refuseLink(path);
        }
        if (!S_ISDIR(st.st_mode)) {
            throwServiceError(path + " exists and it is not directory");
        }
        return;
    }
    openOrMakeDir(parent.get(), name, Walk::Create, path, path);
}

void ConfinedFiles::setPermissions(const std::string& path, std::int32_t permissions) {
    checkPathLength(path);
    // Bits beyond 0777 (setuid, setgid, sticky) are refused before anything is opened; 04755 is
    // reported as "04755".
    if ((permissions & ~0777) != 0) {
        char text[32];
        snprintf(text, sizeof text, "0%o", static_cast<unsigned>(permissions));
        throwServiceError(std::string("Permissions ") + text + " for '" + path + "' go beyond 0777");
    }
    const auto components = componentsBelowRoot(path, "Path '" + path + "' must be absolute");
    UniqueFd parent = openParent(components, Walk::LookUp, path);
    if (!parent.valid()) {
        failWithErrno("Can't set permissions of", path, ENOENT);
    }
    UniqueFd target(::openat(parent.get(), components.back().c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!target.valid()) {
        if (errno == ELOOP || isLink(parent.get(), components.back())) {
            refuseLink(path);
        }
        failWithErrno("Can't set permissions of", path, errno);
    }
    struct stat st {};
    if (::fstat(target.get(), &st) != 0) {
        failWithErrno("Can't set permissions of", path, errno);
    }
    // Others' bits are always dropped: with an admin group 0755 becomes 0750, without one it
    // becomes 0700. Folders keep setgid only when there is an admin group.
    const mode_t keep = adminGid_ == kNoGroup ? 0700 : 0770;
    mode_t mode = static_cast<mode_t>(permissions) & keep;
    if (S_ISDIR(st.st_mode)) {
        mode |= dirMode() & 02000;
    } else if (!S_ISREG(st.st_mode)) {
        throwServiceError(path + " is neither a file nor a directory");
    }
    refuseHardLinks(st, path);
    // The group is set to the admin group on each call, also for entries that had another group.
    if ((adminGid_ != kNoGroup && ::fchown(target.get(), static_cast<uid_t>(-1), adminGid_) != 0) ||
        ::fchmod(target.get(), mode) != 0) {
        failWithErrno("Can't set permissions of", path, errno);
    }
}

// The size is checked before any folder is made, so an oversized write leaves nothing behind.
void ConfinedFiles::writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const auto components = componentsBelowRoot(path, "File name '" + path + "' must be absolute");
    checkFileSize(path, size);
    UniqueFd parent = openParent(components, Walk::Create, path);
    const std::string& name = components.back();
    mode_t mode = fileMode();
    gid_t gid = adminGid_;
    struct stat st {};
    if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            refuseLink(path);
        }
        if (!S_ISREG(st.st_mode)) {
            throwServiceError("Can't open '" + path + "' for writing");
        }
        refuseHardLinks(st, path);
        // A replaced file keeps the mode and group it had.
        mode = st.st_mode & (adminGid_ == kNoGroup ? 0700 : 0770);
        gid = st.st_gid;
    }
    switch (writeFileAtomically(parent.get(), name, data, size, mode, gid)) {
        case AtomicWriteResult::Written:
            return;
        case AtomicWriteResult::CantOpen:
            throwServiceError("Can't open '" + path + "' for writing");
        case AtomicWriteResult::CantWrite:
            throwServiceError("Can't write file '" + path + "'");
    }
}

// A missing file or parent folder gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> ConfinedFiles::readFile(const std::string& path) {
    const auto components = componentsBelowRoot(path, "File name '" + path + "' must be absolute");
    UniqueFd parent = openParent(components, Walk::LookUp, path);
    if (!parent.valid()) {
        return {};
    }
    UniqueFd file(::openat(parent.get(), components.back().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) {
            return {};
        }
        if (errno == ELOOP || isLink(parent.get(), components.back())) {
            refuseLink(path);
        }
        throwServiceError("Can't open '" + path + "' for reading");
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        throwServiceError(path + " is not regular file");
    }
    refuseHardLinks(st, path);
    // The size from fstat is checked before reserving memory, so a huge file is refused without
    // reading it.
    checkFileSize(path, static_cast<std::size_t>(st.st_size));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[65536];
    while (true) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throwServiceError("Error reading '" + path + "'");
        }
        if (n == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
        // The file may have grown since it was looked at.
        checkFileSize(path, bytes.size());
    }
}

// A missing parent folder or a missing entry is not an error. The root itself can never be
// removed, because the path must lie strictly below it.
void ConfinedFiles::removePath(const std::string& path) {
    const auto components = componentsBelowRoot(path, "File or path name '" + path + "' must be absolute");
    UniqueFd parent = openParent(components, Walk::LookUp, path);
    if (parent.valid()) {
        removeTree(parent.get(), components.back(), path);
    }
}

// The depth limit keeps the walk from descending without end through folders that anyone may make.
void ConfinedFiles::removeLeftovers() {
    UniqueFd root = openRoot(Walk::LookUp);
    if (root.valid()) {
        removeAtomicWriteLeftovers(root.get(), kLeftoverDepth);
    }
}

void ConfinedFiles::removeTree(int parentFd, const std::string& name, const std::string& path) const {
    // True for a folder, which is left to be emptied first; anything else is
    // removed at once, and an entry already gone needs nothing more.
    const auto removeUnlessFolder = [](int fromFd, const std::string& entry, const std::string& entryPath) {
        struct stat st {};
        if (::fstatat(fromFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                return false;
            }
            failWithErrno("Can't remove", entryPath, errno);
        }
        // A link (dangling or not) is removed itself; what it points to is never touched.
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(fromFd, entry.c_str(), 0) != 0 && errno != ENOENT) {
                failWithErrno("Can't remove", entryPath, errno);
            }
            return false;
        }
        return true;
    };
    if (!removeUnlessFolder(parentFd, name, path)) {
        return;
    }
    // Walked down and up again with one descriptor, however deep the tree:
    // one per level runs out long before a path does. Each way up goes
    // through "..", which must be the very folder the walk came down from,
    // so that a folder moved elsewhere meanwhile is not left into its new
    // surroundings.
    struct Level {
        std::string name;
        dev_t device;
        ino_t inode;
        std::vector<std::string> children;
        std::size_t next;
    };
    // One level per open folder on the way down. Its entries are listed once, on entry, so an
    // entry added later makes the final AT_REMOVEDIR fail.
    std::vector<Level> levels;
    std::string currentPath = path;
    UniqueFd current;
    const auto enter = [&](int fromFd, const std::string& child) {
        UniqueFd dir(::openat(fromFd, child.c_str(), kDirFlags));
        struct stat opened {};
        if (!dir.valid() || ::fstat(dir.get(), &opened) != 0) {
            failWithErrno("Can't remove", currentPath, errno);
        }
        auto children = directoryEntryNames(dir.get());
        if (!children) {
            failWithErrno("Can't remove", currentPath, errno);
        }
        // The folder's device and inode are kept so the way back up can prove it came back to this
        // same folder.
        levels.push_back(Level{child, opened.st_dev, opened.st_ino, std::move(*children), 0});
        current = std::move(dir);
    };
    enter(parentFd, name);
    while (true) {
        Level& level = levels.back();
        if (level.next < level.children.size()) {
            // Copied, not referenced: enter pushes onto levels, which may reallocate and leave the
            // reference `level` dangling.
            const std::string child = level.children[level.next++];
            const std::string childPath = currentPath + "/" + child;
            if (!removeUnlessFolder(current.get(), child, childPath)) {
                continue;
            }
            currentPath = childPath;
            enter(current.get(), child);
            continue;
        }
        const std::string emptied = level.name;
        levels.pop_back();
        if (levels.empty()) {
            // The last descriptor is closed before the top folder itself is removed through its
            // parent.
            current.reset();
            if (::unlinkat(parentFd, emptied.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                failWithErrno("Can't remove", path, errno);
            }
            return;
        }
        // The ".." of the emptied folder must be the level above; if the folder was moved
        // meanwhile, the walk stops rather than removing anything in its new place.
        UniqueFd up(::openat(current.get(), "..", kDirFlags));
        struct stat upper {};
        if (!up.valid() || ::fstat(up.get(), &upper) != 0) {
            failWithErrno("Can't remove", currentPath, errno);
        }
        if (upper.st_dev != levels.back().device || upper.st_ino != levels.back().inode) {
            throwServiceError("Can't remove '" + currentPath + "': it was moved while it was being removed");
        }
        current = std::move(up);
        const std::string emptiedPath = currentPath;
        // The path shown in errors is trimmed back to the parent folder, matching `current`.
        currentPath.erase(currentPath.rfind('/'));
        if (::unlinkat(current.get(), emptied.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            failWithErrno("Can't remove", emptiedPath, errno);
        }
    }
}

}  // namespace com::tavolab
