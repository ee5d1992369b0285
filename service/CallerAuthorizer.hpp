#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sdbus-c++/Error.h>

namespace sdbus {
class IConnection;
class IProxy;
class Message;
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

    // Root and the admin group are decided before this returns. For anyone
    // else polkit is asked without waiting: `decided` runs when it answers,
    // in the connection's event-loop thread, so that a caller who is typing
    // a password holds up nobody else. `decided` runs exactly once, unless
    // the authorizer is destroyed while polkit has not answered yet.
    void authorize(const sdbus::Message& call, bool interactive, const Decision& decided);

private:
    bool isPrivileged(const std::string& busName);
    void askPolkit(const std::string& busName, bool interactive, const Decision& decided);

    sdbus::IConnection& connection_;
    gid_t adminGid_;
    std::string adminGroup_;
    std::unique_ptr<sdbus::IProxy> busDaemon_;
    std::unique_ptr<sdbus::IProxy> polkit_;
};

}  // namespace com::tavolab
