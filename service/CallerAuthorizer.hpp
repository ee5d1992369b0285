#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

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
    CallerAuthorizer(sdbus::IConnection& connection, gid_t adminGid);
    ~CallerAuthorizer();

    // Raises org.freedesktop.DBus.Error.AccessDenied when the caller may not.
    void authorize(const sdbus::Message& call, bool interactive);

private:
    bool isPrivileged(const std::string& busName);
    bool polkitAllows(const std::string& busName, bool interactive);

    sdbus::IConnection& connection_;
    gid_t adminGid_;
    std::unique_ptr<sdbus::IProxy> busDaemon_;
    std::unique_ptr<sdbus::IProxy> polkit_;
};

}  // namespace com::tavolab
