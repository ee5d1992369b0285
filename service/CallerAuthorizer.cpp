/*
 * Decides whether a bus caller may act. The bus daemon's GetConnectionCredentials gives the
 * caller's uid and groups, and root or a member of the admin group counts as privileged.
 * Credential lookups run asynchronously and are cached by bus name in callers_, and callers that
 * ask while a lookup is in flight queue in lookups_ for the same answer. askPolkit handles
 * everyone else through polkit's CheckAuthorization, bounded per user and in total. Each
 * outstanding call's BusSlot sits in pendingCalls_ under its id, and its reply handler erases it
 * before it decides.
 */
#include "CallerAuthorizer.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "ServiceError.hpp"

namespace com::tavolab {
namespace {

constexpr const char* kPolkitName = "org.freedesktop.PolicyKit1";
constexpr const char* kPolkitPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* kPolkitInterface = "org.freedesktop.PolicyKit1.Authority";
// The CheckAuthorization flag that lets polkit prompt the user.
constexpr std::uint32_t kAllowUserInteraction = 1;
// Long enough for a person to type a password when interaction is allowed.
constexpr std::chrono::seconds kInteractiveTimeout{120};
constexpr std::chrono::seconds kPlainTimeout{25};
constexpr std::chrono::seconds kBusDaemonTimeout{25};

// Any failure to decide is reported as AccessDenied naming the cause.
sdbus::Error cantCheck(const std::exception& cause) {
    return sdbus::Error(kAccessDeniedErrorName,
                        std::string("Can't check authorization for action ") + kManageAction + ": " + cause.what());
}

sdbus::Error notAuthorized(gid_t adminGid, const std::string& adminGroup) {
    std::string message = std::string("Not authorized for action ") + kManageAction;
    // An admin gid of -1 means there is no admin group, and the message then names root alone.
    message += adminGid == static_cast<gid_t>(-1) ? "; only root needs no authorization"
                                                  : "; root and the members of group '" + adminGroup +
                                                        "' need no authorization";
    return sdbus::Error(kAccessDeniedErrorName, message);
}

void check(int r, const char* what) {
    if (r < 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(-r));
    }
}

}  // namespace

CallerAuthorizer::CallerAuthorizer(BusConnection& connection, gid_t adminGid, std::string adminGroup)
    : connection_(connection), adminGid_(adminGid), adminGroup_(std::move(adminGroup)) {}

void CallerAuthorizer::checkPrivileged(const std::string& busName, const PrivilegeDecision& decided) {
    // A cached caller is decided at once, with no error.
    const auto known = callers_.find(busName);
    if (known != callers_.end()) {
        decided(nullptr, known->second);
        return;
    }
    const auto pending = lookups_.find(busName);
    if (pending != lookups_.end()) {
        // A lookup for this name is already out, so this decision waits for its reply.
        pending->second.push_back(decided);
        return;
    }
    std::optional<sdbus::Error> failure;
    try {
        const std::uint64_t id = nextCallId();
        pendingCalls_.emplace(
            id, connection_.callAsync(
                    "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionCredentials",
                    [&](sd_bus_message* call) { check(sd_bus_message_append(call, "s", busName.c_str()), "append"); },
                    [this, id, busName](sd_bus_message* reply) {
                        // Erasing this call's own slot from inside its handler is allowed, because
                        // runHandler keeps the state alive until the handler returns.
                        pendingCalls_.erase(id);
                        // Takes every waiting decision at once, so later requests either start a
                        // new lookup or hit the cache.
                        auto waiting = lookups_.extract(busName);
                        if (waiting.empty()) {
                            return;
                        }
                        Caller caller;
                        std::optional<sdbus::Error> refusal;
                        try {
                            // An error reply from the daemon ends in the same refusal as a parsing
                            // failure; remember is skipped, so the next check asks again.
                            if (const auto error = errorOf(reply)) {
                                throw *error;
                            }
                            caller = callerOf(reply);
                            remember(busName, caller);
                        } catch (const std::exception& e) {
                            refusal = cantCheck(e);
                        }
                        // Every waiter gets the same refusal or Caller.
                        for (const auto& decided : waiting.mapped()) {
                            decided(refusal ? &*refusal : nullptr, caller);
                        }
                    },
                    kBusDaemonTimeout));
        // Registered only after the call went out, so a failed send leaves no entry waiting
        // forever.
        lookups_[busName].push_back(decided);
        return;
    } catch (const std::exception& e) {
        failure = cantCheck(e);
    }
    // Outside the try: what `decided` does is not a failure of the check.
    decided(&*failure, Caller{});
}

void CallerAuthorizer::remember(const std::string& busName, const Caller& caller) {
    // Far more callers than a machine has at once; past it, start afresh.
    constexpr std::size_t kNamesKept = 256;
    // Example: with 256 names kept, the next new name clears them all and is then the only one
    // kept.
    if (callers_.size() >= kNamesKept) {
        callers_.clear();
    }
    callers_.emplace(busName, caller);
}

CallerAuthorizer::Caller CallerAuthorizer::callerOf(sd_bus_message* credentials) const {
    // a{sv}: of all the daemon records, only the user and its groups count.
    std::optional<std::uint32_t> uid;
    std::vector<std::uint32_t> gids;
    bool groupsKnown = false;
    // The reply is a{sv}; entries are entered one by one until entering returns 0 at the end of
    // the array.
    check(sd_bus_message_enter_container(credentials, 'a', "{sv}"), "credentials");
    for (;;) {
        const int entered = sd_bus_message_enter_container(credentials, 'e', "sv");
        check(entered, "credentials");
        if (entered == 0) {
            break;
        }
        const char* key = nullptr;
        check(sd_bus_message_read_basic(credentials, 's', &key), "credentials");
        if (std::strcmp(key, "UnixUserID") == 0) {
            std::uint32_t value = 0;
            // The uid sits in a variant that holds a 'u'.
            check(sd_bus_message_read(credentials, "v", "u", &value), "UnixUserID");
            uid = value;
        } else if (std::strcmp(key, "UnixGroupIDs") == 0) {
            check(sd_bus_message_enter_container(credentials, 'v', "au"), "UnixGroupIDs");
            const void* data = nullptr;
            std::size_t size = 0;
            check(sd_bus_message_read_array(credentials, 'u', &data, &size), "UnixGroupIDs");
            const auto* first = static_cast<const std::uint32_t*>(data);
            // size is in bytes, so 12 bytes give three gids.
            gids.assign(first, first + size / sizeof(std::uint32_t));
            groupsKnown = true;
            check(sd_bus_message_exit_container(credentials), "UnixGroupIDs");
        } else {
            // Keys other than these two are skipped whole.
            check(sd_bus_message_skip(credentials, "v"), "credentials");
        }
        check(sd_bus_message_exit_container(credentials), "credentials");
    }
    Caller caller;
    // Without a uid, the default Caller is returned.
    if (!uid) {
        return caller;
    }
    caller.uid = static_cast<uid_t>(*uid);
    // A daemon that records no groups leaves the decision to polkit.
    caller.privileged = *uid == 0 || (adminGid_ != static_cast<gid_t>(-1) && groupsKnown &&
                                      std::find(gids.begin(), gids.end(), static_cast<std::uint32_t>(adminGid_)) !=
                                          gids.end());
    return caller;
}

void CallerAuthorizer::askPolkit(const std::string& busName, const Caller& caller, bool interactive,
                                 const Decision& decided) {
    // The per-user limit is checked first, then the overall one; either answers with a busy error
    // and sends nothing.
    const auto user = polkitChecksByUser_.find(caller.uid);
    if (user != polkitChecksByUser_.end() && user->second >= kPolkitChecksPerUser) {
        decided(serviceError("Service is busy: " + std::to_string(kPolkitChecksPerUser) +
                             " calls of this user wait for authorization already; try again later"));
        return;
    }
    if (polkitChecks_ >= kPolkitChecksInAll) {
        decided(serviceError("Service is busy: " + std::to_string(kPolkitChecksInAll) +
                             " calls wait for authorization already; try again later"));
        return;
    }
    std::optional<sdbus::Error> failure;
    try {
        // Only a throw from building or sending the call lands in the catch.
        askPolkitNow(busName, caller, interactive, decided);
        return;
    } catch (const std::exception& e) {
        failure = cantCheck(e);
    }
    // Outside the try: what `decided` does is not a failure of the check.
    decided(failure);
}

void CallerAuthorizer::askPolkitNow(const std::string& busName, const Caller& caller, bool interactive,
                                    const Decision& decided) {
    const std::uint64_t id = nextCallId();
    pendingCalls_.emplace(
        id, connection_.callAsync(
                kPolkitName, kPolkitPath, kPolkitInterface, "CheckAuthorization",
                [&](sd_bus_message* call) {
                    // The subject is ('system-bus-name', {name: busName}); then come the action,
                    // an empty details dict, the flags and an empty cancellation id.
                    check(sd_bus_message_append(call, "(sa{sv})sa{ss}us", "system-bus-name", 1, "name", "s",
                                                busName.c_str(), kManageAction, 0,
                                                interactive ? kAllowUserInteraction : 0u, ""),
                          "append");
                },
                [this, id, uid = caller.uid, decided,
                 refusal = notAuthorized(adminGid_, adminGroup_)](sd_bus_message* reply) {
                    pendingCalls_.erase(id);
                    // The counters drop in the reply handler whether polkit allowed, refused or
                    // failed; a user's entry is erased at zero, so the map keeps only users with
                    // checks in flight.
                    --polkitChecks_;
                    if (--polkitChecksByUser_[uid] == 0) {
                        polkitChecksByUser_.erase(uid);
                    }
                    std::optional<sdbus::Error> outcome;
                    try {
                        if (const auto error = errorOf(reply)) {
                            throw *error;
                        }
                        int authorized = 0;
                        // The first boolean of the result struct says whether the caller is
                        // authorized; the rest is not read.
                        check(sd_bus_message_enter_container(reply, 'r', "bba{ss}"), "result");
                        check(sd_bus_message_read_basic(reply, 'b', &authorized), "result");
                        if (authorized == 0) {
                            outcome = refusal;
                        }
                    } catch (const std::exception& e) {
                        outcome = cantCheck(e);
                    }
                    // An empty outcome means authorized.
                    decided(outcome);
                },
                interactive ? kInteractiveTimeout : kPlainTimeout));
    // Counted only once callAsync has succeeded, so a failed send takes no place in either limit.
    ++polkitChecks_;
    ++polkitChecksByUser_[caller.uid];
}

}  // namespace com::tavolab
