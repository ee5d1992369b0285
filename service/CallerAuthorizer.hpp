#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sdbus-c++/Error.h>

namespace sdbus {
class IConnection;
class IProxy;
class Variant;
}  // namespace sdbus

namespace com::tavolab {

inline constexpr const char* kManageAction = "com.tavolab.morvsvc.manage";

// Decides whether the caller of a method may change anything. Root and the
// admin group's members (primary or supplementary group) may; anyone else
// needs polkit's authorization for "com.tavolab.morvsvc.manage" for the
// calling bus name. The credentials are those the bus daemon recorded when
// the caller connected (GetConnectionCredentials), never an argument and
// never /proc/<pid>, whose pid a caller can let another process take over.
class CallerAuthorizer {
public:
    // Receives nothing when the caller may, else the AccessDenied error to answer with.
    using Decision = std::function<void(const std::optional<sdbus::Error>& refusal)>;

    // adminGroup names adminGid in the refusals, so that a refused caller
    // learns which group to join.
    CallerAuthorizer(sdbus::IConnection& connection, gid_t adminGid, std::string adminGroup);
    ~CallerAuthorizer();

    // Receives the AccessDenied error when the credentials can't be had,
    // else whether the caller is root or in the admin group.
    using PrivilegeDecision = std::function<void(const sdbus::Error* failure, bool privileged)>;

    // Whether the caller is root or in the admin group: from the credentials
    // the bus daemon recorded for its connection, before any argument of its
    // call is read. A known caller is decided at once; for a new one the bus
    // daemon is asked without waiting, so that the calls queued behind (a
    // flood of large messages from new connections, say) don't hold up root.
    // `decided` runs exactly once, unless the authorizer is destroyed first.
    void checkPrivileged(const std::string& busName, const PrivilegeDecision& decided);
    // For anyone else: polkit is asked without waiting. `decided` runs when
    // it answers, in the connection's event-loop thread, so that a caller who
    // is typing a password holds up nobody else. `decided` runs exactly once
    // (also when polkit can't be asked), unless the authorizer is destroyed
    // while polkit has not answered yet.
    void askPolkit(const std::string& busName, bool interactive, const Decision& decided);

private:
    bool hasAdminCredentials(const std::map<std::string, sdbus::Variant>& credentials) const;
    void remember(const std::string& busName, bool privileged);
    void askPolkitNow(const std::string& busName, bool interactive, const Decision& decided);

    sdbus::IConnection& connection_;
    gid_t adminGid_;
    std::string adminGroup_;
    std::unique_ptr<sdbus::IProxy> busDaemon_;
    std::unique_ptr<sdbus::IProxy> polkit_;
    // Root-or-admin per unique bus name. A unique name is never given to
    // another connection, and the credentials the daemon recorded for it
    // never change, so an answer holds for as long as the name lives. Kept,
    // a caller costs one round trip to the bus daemon, not one per call.
    std::map<std::string, bool> privilegedByName_;
};

}  // namespace com::tavolab
