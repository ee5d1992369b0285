#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace com::tavolab {

// The machine's accounts as a display manager finds them: through the C
// library's user database (NSS: files, LDAP, sssd, winbind alike), or, when a
// passwd-format file is named, from that file alone (tests give their users
// so). Either way a "+name" or "-name" line is no account: the C library
// reads those as directives of NIS's compat mode, and finds no account by
// such a name.
class UserDatabase {
public:
    struct Account {
        uid_t uid;
        std::string shell;
    };
    struct NamedAccount {
        std::string name;
        Account account;
    };

    // `passwdFile` empty: the system's database. `loginDefs`: the file that
    // holds UID_MIN (/etc/login.defs).
    UserDatabase(std::string passwdFile, std::string loginDefs);

    std::optional<Account> find(const std::string& name) const;
    // Every account, in the database's order (a source that can't be listed,
    // such as an LDAP directory set not to enumerate, lists none).
    std::vector<NamedAccount> accounts() const;
    // The first user id of people's accounts: UID_MIN, else 1000 as
    // useradd takes it when the file does not say.
    uid_t firstPersonUid() const;

private:
    std::string passwdFile_;
    std::string loginDefs_;
};

}  // namespace com::tavolab
