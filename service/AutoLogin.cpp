/*
 * Turns the settings' Terminals entries into per-workplace login accounts and maintains LightDM's
 * drop-in file for them. workplaceAccounts picks the accounts. AutoLogin::update then removes the
 * file when multiseat is off, or builds it from kHeader plus one [Seat:seatN] section per usable
 * workplace and replaces it atomically. Every account passes checkAutoLoginAccount through
 * loginName before it is named, and each skip or failure is logged instead of raised.
 */
#include "AutoLogin.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AtomicFile.hpp"
#include "SeatAssignment.hpp"
#include "ServiceLog.hpp"
#include "UniqueFd.hpp"

namespace com::tavolab {
namespace {

// This header is written even when no seat section follows, because logind-check-graphical governs
// every seat's start.
constexpr const char kHeader[] =
    "# Written by morvsvc whenever it attaches the workplaces' seats: LightDM\n"
    "# starts a seat once logind says it has a graphics card of its own, and\n"
    "# the workplaces below log on by themselves. To undo, clear the\n"
    "# workplace's account in orvelctl and apply, or turn the multiseat mode\n"
    "# off.\n"
    "\n"
    "[LightDM]\n"
    "logind-check-graphical=true\n";

// A JSON text member taken whole; empty for anything but a string.
std::string wholeText(const boost::json::value& element, std::string_view key) {
    const auto* object = element.if_object();
    const boost::json::value* member = object == nullptr ? nullptr : object->if_contains(key);
    // A missing key or a non-string value gives empty text, which workplaceAccounts reads as no
    // user.
    if (member == nullptr || !member->is_string()) {
        return {};
    }
    // The text is built from the JSON string's full length, so an embedded NUL stays in the name.
    return std::string(member->get_string());
}

// A key file value: LightDM reads a backslash as the start of an escape.
std::string keyFileValue(const std::string& name) {
    std::string value;
    for (const char c : name) {
        value += c;
        // Each backslash is doubled, so a\b is written as a\\b and LightDM reads it back as a\b.
        if (c == '\\') {
            value += '\\';
        }
    }
    return value;
}

std::string withoutTrailingSlashes(std::string path) {
    // The loop stops at one character so "/" stays "/", while "a/b//" becomes "a/b", the form
    // parentOf needs.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

WorkplaceAccounts workplaceAccounts(const boost::json::value& root, std::int32_t workplaces) {
    WorkplaceAccounts accounts;
    const auto* object = root.if_object();
    const boost::json::value* terminals = object == nullptr ? nullptr : object->if_contains("Terminals");
    if (terminals == nullptr || !terminals->is_array()) {
        return accounts;
    }
    for (const auto& element : terminals->get_array()) {
        const std::int32_t index = jsonIntOr(element, "index", 0);
        // Any index outside 1..workplaces is skipped, the fallback 0 included.
        if (index < 1 || index > workplaces) {
            continue;
        }
        WorkplaceAccount account{wholeText(element, "DefaultUserName"), wholeText(element, "DefaultDomainName")};
        if (account.user.empty()) {
            // An empty user removes an account that an earlier entry of the same index gave, so
            // the last entry of an index decides.
            accounts.erase(index);
        } else {
            accounts[index] = std::move(account);
        }
    }
    return accounts;
}

AutoLogin::AutoLogin(std::string dropInDir, UserDatabase users)
    : dropInDir_(withoutTrailingSlashes(std::move(dropInDir))),
      configDir_(parentOf(dropInDir_)),
      users_(std::move(users)) {}

void AutoLogin::update(const WorkplaceAccounts& accounts, std::int32_t workplaces,
                       const std::set<std::int32_t>& workplacesWithSeats, bool multiseatOn) const {
    if (!multiseatOn) {
        remove();
        return;
    }
    // Without LightDM's own folder nothing is written, and the warning appears only when some
    // account was wanted.
    if (!isDirectory(configDir_)) {
        if (!accounts.empty()) {
            logLine(LOG_WARNING, "Automatic login not written: %s does not exist (LightDM is not installed)",
                    configDir_.c_str());
        }
        return;
    }
    std::string text = kHeader;
    bool anySeat = false;
    for (const auto& [workplace, account] : accounts) {
        if (workplace > workplaces) {
            // Workplaces are counted up to the first number none has.
            logLine(LOG_WARNING,
                    "Automatic login of workplace %d skipped: the workplaces end at %d, as there is no workplace %d",
                    workplace, workplaces, workplaces + 1);
            continue;
        }
        const std::optional<std::string> name = loginName(workplace, account);
        if (!name) {
            continue;
        }
        // LightDM would wait for a seat that logind never makes.
        if (workplace != 1 && workplacesWithSeats.count(workplace) == 0) {
            logLine(LOG_WARNING,
                    "Automatic login of workplace %d skipped: it has no graphics card that logind accepts, "
                    "so seat%d never comes",
                    workplace, workplace - 1);
            continue;
        }
        // The map iterates in workplace order, so workplace 3 becomes [Seat:seat2] with its
        // escaped name and no login delay.
        text += "\n[Seat:seat" + std::to_string(workplace - 1) + "]\nautologin-user=" + keyFileValue(*name) +
                "\nautologin-user-timeout=0\n";
        // anySeat only chooses the log message, since the file is written with or without
        // sections.
        anySeat = true;
    }
    // LightDM's package makes its configuration folder, not the drop-in one.
    if (::mkdir(dropInDir_.c_str(), 0755) != 0 && errno != EEXIST) {
        logLine(LOG_ERR, "Automatic login not written: can't make %s: %s", dropInDir_.c_str(), std::strerror(errno));
        return;
    }
    const UniqueFd dir(::open(dropInDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        logLine(LOG_ERR, "Automatic login not written: can't open %s: %s", dropInDir_.c_str(), std::strerror(errno));
        return;
    }
    // What an interrupted write left: LightDM reads only *.conf, but it would stay.
    removeAtomicWriteLeftovers(dir.get(), 0);
    const std::string path = dropInDir_ + "/" + kFileName;
    // The file gets mode 0644 with its group left unchanged, and the rename replaces it as a
    // whole.
    if (writeFileAtomically(dir.get(), kFileName, text.data(), text.size(), 0644, static_cast<gid_t>(-1)) ==
        AtomicWriteResult::Written) {
        if (anySeat) {
            logLine(LOG_INFO, "Automatic login written to %s", path.c_str());
        } else {
            logLine(LOG_INFO, "No automatic login; the seats' start written to %s", path.c_str());
        }
    } else {
        logLine(LOG_ERR, "Seats' start and automatic login not written: can't write %s", path.c_str());
    }
}

std::optional<std::string> AutoLogin::loginName(std::int32_t workplace, const WorkplaceAccount& account) const {
    AutoLoginVerdict verdict = checkAutoLoginAccount(users_, account);
    if (!verdict.used()) {
        // The account is logged as refused when its name is unsafe, otherwise as skipped, together
        // with the check's reason.
        logLine(LOG_WARNING, "Automatic login of workplace %d %s: %s", workplace,
                verdict.unsafeName ? "refused" : "skipped", verdict.reason.c_str());
        return std::nullopt;
    }
    return std::move(verdict.loginName);
}

void AutoLogin::remove() const {
    const std::string path = dropInDir_ + "/" + kFileName;
    if (::unlink(path.c_str()) == 0) {
        logLine(LOG_INFO, "Automatic login removed: %s", path.c_str());
    } else if (errno != ENOENT && errno != ENOTDIR) {
        logLine(LOG_ERR, "Automatic login not removed: %s: %s", path.c_str(), std::strerror(errno));
    }
}

}  // namespace com::tavolab
