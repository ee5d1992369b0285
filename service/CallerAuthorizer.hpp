#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sdbus-c++/Error.h>

#include "BusConnection.hpp"

namespace com::tavolab {

inline constexpr const char* kManageAction = "com.tavolab.morvsvc.manage";

// Decides whether the caller of a method may change anything. Root and the
// admin group's members (primary or supplementary group) may; anyone else
// needs polkit's authorization for "com.tavolab.morvsvc.manage" for the
// calling bus name. The credentials are those the bus daemon recorded when
// the caller connected (GetConnectionCredentials), never an argument and
// never /proc/<pid>, whose pid a caller can let another process take over.
// Used in the thread of the connection's loop only.
class CallerAuthorizer {
public:
    // A call waits for polkit with its message in memory: a few per user,
    // and a few users' worth in all. Root and the admin group never wait.
    static constexpr std::size_t kPolkitChecksPerUser = 4;
    static constexpr std::size_t kPolkitChecksInAll = 16;

    struct Caller {
        bool privileged = false;
        uid_t uid = static_cast<uid_t>(-1);
    };
    // Receives nothing when the caller may, else the error to answer with.
    using Decision = std::function<void(const std::optional<sdbus::Error>& refusal)>;
    // Receives the AccessDenied error when the credentials can't be had,
    // else who the caller is.
    using PrivilegeDecision = std::function<void(const sdbus::Error* failure, const Caller& caller)>;

    // adminGroup names adminGid in the refusals, so that a refused caller
    // learns which group to join.
    CallerAuthorizer(BusConnection& connection, gid_t adminGid, std::string adminGroup);

    // Whether the caller is root or in the admin group: from the credentials
    // the bus daemon recorded for its connection, before any argument of its
    // call is read. A known caller is decided at once; for a new one the bus
    // daemon is asked without waiting, so that the calls queued behind (a
    // flood of large messages from new connections, say) don't hold up root.
    // `decided` runs exactly once, unless the authorizer is destroyed first.
    void checkPrivileged(const std::string& busName, const PrivilegeDecision& decided);
    // For anyone else: polkit is asked without waiting. `decided` runs when
    // it answers, so that a caller who is typing a password holds up nobody
    // else, and at once with the service error "Service is busy: ..." when
    // the caller's user, or all users together, have as many checks open as
    // they may. `decided` runs exactly once (also when polkit can't be
    // asked), unless the authorizer is destroyed while polkit has not
    // answered yet.
    void askPolkit(const std::string& busName, const Caller& caller, bool interactive, const Decision& decided);

private:
    void remember(const std::string& busName, const Caller& caller);
    Caller callerOf(sd_bus_message* credentials) const;
    void askPolkitNow(const std::string& busName, const Caller& caller, bool interactive, const Decision& decided);
    std::uint64_t nextCallId() { return nextCallId_++; }

    BusConnection& connection_;
    gid_t adminGid_;
    std::string adminGroup_;
    // Who owns each unique bus name. A unique name is never given to
    // another connection, and the credentials the daemon recorded for it
    // never change, so an answer holds for as long as the name lives. Kept,
    // a caller costs one round trip to the bus daemon, not one per call.
    std::map<std::string, Caller> callers_;
    // Who waits for the credentials of each name being looked up: a caller
    // who sends many calls at once costs one lookup, not one per call.
    std::map<std::string, std::vector<PrivilegeDecision>> lookups_;
    // The calls to the bus daemon and to polkit not answered yet; destroyed
    // with the authorizer, they are dropped unanswered.
    std::map<std::uint64_t, BusSlot> pendingCalls_;
    std::uint64_t nextCallId_ = 0;
    std::map<uid_t, std::size_t> polkitChecksByUser_;
    std::size_t polkitChecks_ = 0;
};

}  // namespace com::tavolab
