#include "morvsvc/UserDatabase.hpp"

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

// The C library parses "+name" and "-name" lines (and a lone "+") into
// entries, but finds no account by them: they are directives of NIS's compat
// mode, not accounts.
bool isAccount(const passwd& entry) {
    return entry.pw_name != nullptr && entry.pw_name[0] != '\0' && entry.pw_name[0] != '+' && entry.pw_name[0] != '-';
}

// Calls next(entry, room, size, &found) until the source ends, growing the
// room when an entry does not fit (the source then gives the same entry
// again), and hands each account to `take`, which returns false to stop.
template <typename Next, typename Take>
void eachAccount(Next next, Take take) {
    std::vector<char> buffer(4096);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = withRoomForTheEntry(
            buffer, [&](char* room, std::size_t size) { return next(&entry, room, size, &found); });
        if (error != 0 || found == nullptr) {
            return;
        }
        if (isAccount(entry) && !take(entry)) {
            return;
        }
    }
}

}  // namespace

UserDatabase::UserDatabase(std::string passwdFile, std::string loginDefs)
    : passwdFile_(std::move(passwdFile)), loginDefs_(std::move(loginDefs)) {}

std::optional<UserDatabase::Account> UserDatabase::find(const std::string& name) const {
    if (name.empty() || name[0] == '+' || name[0] == '-') {
        return std::nullopt;
    }
    std::optional<Account> account;
    if (passwdFile_.empty()) {
        std::vector<char> buffer(4096);
        passwd entry{};
        passwd* found = nullptr;
        const int error = withRoomForTheEntry(buffer, [&](char* room, std::size_t size) {
            return getpwnam_r(name.c_str(), &entry, room, size, &found);
        });
        if (error == 0 && found != nullptr && isAccount(entry)) {
            account = accountOf(entry);
        }
        return account;
    }
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(passwdFile_.c_str(), "re"));
    if (!file) {
        return std::nullopt;
    }
    eachAccount([&](passwd* entry, char* room, std::size_t size,
                    passwd** found) { return fgetpwent_r(file.get(), entry, room, size, found); },
                [&](const passwd& entry) {
                    if (name != entry.pw_name) {
                        return true;
                    }
                    account = accountOf(entry);
                    return false;
                });
    return account;
}

std::vector<UserDatabase::NamedAccount> UserDatabase::accounts() const {
    std::vector<NamedAccount> all;
    const auto take = [&](const passwd& entry) {
        all.push_back({entry.pw_name, accountOf(entry)});
        return true;
    };
    if (passwdFile_.empty()) {
        setpwent();
        eachAccount(getpwent_r, take);
        endpwent();
        return all;
    }
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(passwdFile_.c_str(), "re"));
    if (file) {
        eachAccount([&](passwd* entry, char* room, std::size_t size,
                        passwd** found) { return fgetpwent_r(file.get(), entry, room, size, found); },
                    take);
    }
    return all;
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
