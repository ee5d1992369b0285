#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace com::tavolab {

// The machine's accounts as a display manager finds them: through the C
// library's user database (NSS: files, LDAP, sssd, winbind alike), or, when a
// passwd-format file is named, from that file alone (tests give their users
// so).
class UserDatabase {
public:
    struct Account {
        uid_t uid;
        std::string shell;
    };

    // `passwdFile` empty: the system's database. `loginDefs`: the file that
    // holds UID_MIN (/etc/login.defs).
    UserDatabase(std::string passwdFile, std::string loginDefs);

    std::optional<Account> find(const std::string& name) const;
    // The first user id of people's accounts: UID_MIN, else 1000 as
    // useradd takes it when the file does not say.
    uid_t firstPersonUid() const;

private:
    std::string passwdFile_;
    std::string loginDefs_;
};

}  // namespace com::tavolab
