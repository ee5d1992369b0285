#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvsvc/UserDatabase.hpp"

namespace com::tavolab {

// The account a workplace logs on with by itself, as its record names it.
struct WorkplaceAccount {
    std::string user;
    std::string domain;  // empty: a local account
};

// What the service makes of a workplace's account when it writes LightDM's
// drop-in: the name LightDM is to log on with, or why there is none. The
// service writes by it and the control program's account dialog offers and
// refuses by it, so the window never shows as used an account the service
// leaves out.
struct AutoLoginVerdict {
    std::string loginName;  // empty: the account is not used
    // Why not, in words fit for a log line or a window: "'kiosk' can't log in
    // (its shell is /usr/sbin/nologin)".
    std::string reason;
    // The name itself would change what LightDM reads (refused), rather than
    // naming an account that can't log on by itself (skipped).
    bool unsafeName = false;

    bool used() const { return !loginName.empty(); }
};

// Why LightDM would read the name as something else than a user name: it
// holds a control character (a line break ends the key, and the next line
// could open a section of its own), "[", "]", "=", "#" or ";", or begins or
// ends with a space. Nothing when the name is safe to write.
std::optional<std::string> unsafeNameReason(std::string_view name);

// The name as a log line or a window may show it: control characters
// escaped, so that a hostile name can't forge lines of its own.
std::string printableName(std::string_view name);

// A local account (no domain) is used when it exists, is no system account
// (its user id is UID_MIN or more) and has a shell that lets it log in. A
// domain account is looked up as winbind names it ("DOMAIN\user"), then as
// sssd does ("user@domain"), and the first found must pass the same checks.
// An empty account name is never used.
AutoLoginVerdict checkAutoLoginAccount(const UserDatabase& users, const WorkplaceAccount& account);

// The names of the local accounts that would be used, in the database's
// order, each once.
std::vector<std::string> autoLoginLocalAccounts(const UserDatabase& users);

}  // namespace com::tavolab
