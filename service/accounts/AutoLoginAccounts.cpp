/*
 * Decides whether a workplace's configured account may log on automatically and lists the local
 * accounts that may. A name is first screened for spaces at its ends, line breaks, control
 * characters and [ ] = # ;, then looked up in the UserDatabase. A found account is refused when
 * its uid is below UID_MIN or its shell is nologin or false.
 */
#include "morvsvc/AutoLoginAccounts.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace com::tavolab {
namespace {

// A C1 control character (U+0080 to U+009F) begins at i.
bool isC1Control(std::string_view text, std::size_t i) {
    // In UTF-8 these are the byte pairs C2 80 to C2 9F; the length check keeps a lone C2 at the
    // end from reading past the text.
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

// Why the account found under `name` can't log on by itself, or nothing.
std::optional<std::string> cannotLogIn(const std::string& name, const UserDatabase::Account& account,
                                       uid_t firstPersonUid) {
    // With UID_MIN 1000, uid 999 is refused as a system account and uid 1000 passes.
    if (account.uid < firstPersonUid) {
        return "'" + name + "' is a system account (user id " + std::to_string(account.uid) + ", below " +
               std::to_string(firstPersonUid) + ")";
    }
    // Only the program's last path part counts: "/usr/sbin/nologin" and "/bin/false" both refuse,
    // while an empty shell passes.
    const std::size_t slash = account.shell.rfind('/');
    const std::string program = slash == std::string::npos ? account.shell : account.shell.substr(slash + 1);
    if (program == "nologin" || program == "false") {
        return "'" + name + "' can't log in (its shell is " + account.shell + ")";
    }
    return std::nullopt;
}

AutoLoginVerdict verdictFor(const std::string& name, const UserDatabase::Account& account, uid_t firstPersonUid) {
    if (auto reason = cannotLogIn(name, account, firstPersonUid)) {
        return {{}, std::move(*reason)};
    }
    return {name, {}};
}

}  // namespace

std::optional<std::string> unsafeNameReason(std::string_view name) {
    if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
        return "a leading or trailing space";
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\n' || c == '\r') {
            return "a line break";
        }
        if (c < 0x20 || c == 0x7f || isC1Control(name, i)) {
            return "a control character";
        }
        // c is never 0 here, since it would already have failed as a control character, so strchr
        // cannot match the terminator.
        if (std::strchr("[]=#;", c) != nullptr) {
            return std::string("\"") + static_cast<char>(c) + "\"";
        }
    }
    return std::nullopt;
}

std::string printableName(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else if (isC1Control(text, i)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[++i]));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

AutoLoginVerdict checkAutoLoginAccount(const UserDatabase& users, const WorkplaceAccount& account) {
    // The user name is checked before the domain, and an unsafe name is refused before any lookup;
    // the trailing true marks that case in the verdict.
    for (const auto& [what, name] : {std::pair{"account", &account.user}, std::pair{"domain", &account.domain}}) {
        if (const auto reason = unsafeNameReason(*name)) {
            return {{}, std::string("its ") + what + " name \"" + printableName(*name) + "\" holds " + *reason, true};
        }
    }
    if (account.user.empty()) {
        return {{}, "no account is named"};
    }
    if (account.domain.empty()) {
        const auto found = users.find(account.user);
        if (!found) {
            return {{}, "there is no account '" + account.user + "'"};
        }
        return verdictFor(account.user, *found, users.firstPersonUid());
    }
    // As winbind names domain accounts, then as sssd does.
    const std::string candidates[] = {account.domain + "\\" + account.user, account.user + "@" + account.domain};
    // For domain "corp" and user "ann", corp\ann is tried first, then ann@corp; the verdict names
    // whichever matched first.
    for (const auto& name : candidates) {
        if (const auto found = users.find(name)) {
            return verdictFor(name, *found, users.firstPersonUid());
        }
    }
    return {{}, "neither '" + candidates[0] + "' nor '" + candidates[1] + "' is an account"};
}

std::vector<std::string> autoLoginLocalAccounts(const UserDatabase& users) {
    const uid_t first = users.firstPersonUid();
    std::vector<std::string> names;
    // Names keep the database's order; a repeated name is taken once, and names with unsafe
    // characters or accounts that cannot log in are left out.
    for (const auto& [name, account] : users.accounts()) {
        if (!unsafeNameReason(name) && !cannotLogIn(name, account, first) &&
            std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace com::tavolab
