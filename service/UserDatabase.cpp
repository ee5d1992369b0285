#include "UserDatabase.hpp"

#include <pwd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace com::tavolab {
namespace {

constexpr uid_t kDefaultFirstPersonUid = 1000;
// Far beyond any real entry; only stops a database that keeps asking for more.
constexpr std::size_t kBufferLimit = std::size_t{1} << 20;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Runs the lookup, which fills an entry into the room it is given, with a
// room that grows while the entry does not fit; the lookup's error.
template <typename LookUp>
int withRoomForTheEntry(std::vector<char>& room, LookUp lookUp) {
    for (;;) {
        const int error = lookUp(room.data(), room.size());
        if (error != ERANGE || room.size() >= kBufferLimit) {
            return error;
        }
        room.resize(room.size() * 2);
    }
}

UserDatabase::Account accountOf(const passwd& entry) {
    return {entry.pw_uid, entry.pw_shell != nullptr ? entry.pw_shell : ""};
}

}  // namespace

UserDatabase::UserDatabase(std::string passwdFile, std::string loginDefs)
    : passwdFile_(std::move(passwdFile)), loginDefs_(std::move(loginDefs)) {}

std::optional<UserDatabase::Account> UserDatabase::find(const std::string& name) const {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (passwdFile_.empty()) {
        const int error = withRoomForTheEntry(buffer, [&](char* room, std::size_t size) {
            return getpwnam_r(name.c_str(), &entry, room, size, &found);
        });
        return error == 0 && found != nullptr ? std::optional(accountOf(entry)) : std::nullopt;
    }
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(passwdFile_.c_str(), "re"));
    if (!file) {
        return std::nullopt;
    }
    for (;;) {
        // fgetpwent_r keeps its place in the file when the entry does not
        // fit: the same entry comes again.
        const int error = withRoomForTheEntry(buffer, [&](char* room, std::size_t size) {
            return fgetpwent_r(file.get(), &entry, room, size, &found);
        });
        if (error != 0 || found == nullptr) {
            return std::nullopt;
        }
        if (found->pw_name != nullptr && name == found->pw_name) {
            return accountOf(entry);
        }
    }
}

uid_t UserDatabase::firstPersonUid() const {
    std::ifstream file(loginDefs_);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string key;
        std::string value;
        if (!(words >> key >> value) || key != "UID_MIN") {
            continue;
        }
        // As login.defs' own readers take numbers: decimal, 0x hexadecimal or 0 octal.
        char* end = nullptr;
        errno = 0;
        const unsigned long uid = std::strtoul(value.c_str(), &end, 0);
        if (errno == 0 && end != value.c_str() && *end == '\0' && uid <= static_cast<uid_t>(-1)) {
            return static_cast<uid_t>(uid);
        }
    }
    return kDefaultFirstPersonUid;
}

}  // namespace com::tavolab
