#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace com::tavolab {

// Where the service keeps and finds things. Read once from the environment
// so that tests and the demo can run without touching a real install; every
// default is the real value.
struct ServiceSettings {
    std::string configDir;   // MORVSVC_CONFIG_DIR
    std::string dataRoot;    // MORVSVC_DATA_ROOT
    std::string shmName;     // MORVSVC_SHM_NAME: the segment's file name in runtimeDir
    std::string runtimeDir;  // MORVSVC_RUNTIME_DIR: the instance lock and the segment
    std::string adminGroup;  // MORVSVC_ADMIN_GROUP, else defaultAdminGroup()
    gid_t adminGid;          // adminGroup's id, -1 when there is no such group
    bool logToStderr;        // MORVSVC_LOG_STDERR=1
    // MORVSVC_LIGHTDM_DIR: LightDM's drop-in folder, for the workplaces'
    // automatic login.
    std::string lightdmDropInDir;
    std::string passwdFile;  // MORVSVC_PASSWD_FILE: a passwd-format file; empty: the user database
    std::string loginDefs;   // MORVSVC_LOGIN_DEFS: the file that holds UID_MIN
    // MORVSVC_SHUTDOWN_BOUND_MS and MORVSVC_REBOOT_BOUND_MS: the longest a
    // shutdown's attachment and a reboot's work may take, for tests that
    // show the bounds hold without waiting a minute; unset, the service's own.
    std::optional<std::chrono::milliseconds> shutdownAttachBound;
    std::optional<std::chrono::milliseconds> rebootWorkBound;
    // MORVSVC_SEAT_RULES_DIR: udev's folder where logind keeps its seat
    // rules, read to send logind only what changes.
    std::string seatRulesDir;
    // MORVSVC_FIRST_LISTING_PAUSE: a FIFO, for tests that plug a device in
    // at the worst moment of the start: the first listing of the seat
    // devices, once it has read udev, waits there until a writer has opened
    // the FIFO and closed it again. Unset, nothing waits.
    std::string firstListingPause;

    static ServiceSettings fromEnvironment();
    // The process-wide settings, read at first use.
    static const ServiceSettings& current();
};

// The id of the named group, or -1 when there is none (or the group
// database can't be read). A group with many members needs more room than
// the first buffer: it grows until the entry fits.
gid_t lookUpGroupId(const std::string& name, std::size_t firstBufferSize = 16384);

// The group whose members administer the machine, as distributions name it:
// the first of "sudo" (Debian, Ubuntu), "wheel" (Fedora, Arch) and "admin"
// (older Ubuntu) that `lookUp` finds; "sudo" when there is none.
std::string defaultAdminGroup(const std::function<gid_t(const std::string&)>& lookUp =
                                  [](const std::string& name) { return lookUpGroupId(name); });

}  // namespace com::tavolab
