/*
 * Builds the process's settings from MORVSVC_ environment variables, each taking its default when
 * unset or empty, and keeps them from the first call of current(). The admin group is the named
 * one or else the first existing of sudo, wheel and admin, and its id is looked up with a buffer
 * that grows as needed.
 */
#include "ServiceSettings.hpp"

#include <grp.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <morvsvc/SegmentFile.hpp>

namespace com::tavolab {
namespace {

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so MORVSVC_CONFIG_DIR= with nothing after it still yields
    // the default.
    return (value != nullptr && *value != '\0') ? value : fallback;
}

std::optional<std::chrono::milliseconds> millisecondsFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long ms = std::strtoull(value, &end, 10);
    // Trailing characters, overflow and zero all give nullopt: "250" gives 250 ms, while "250ms"
    // or "0" leave the service's own bound.
    if (errno != 0 || *end != '\0' || ms == 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(ms);
}

}  // namespace

ServiceSettings ServiceSettings::fromEnvironment() {
    ServiceSettings s;
    s.configDir = envOr("MORVSVC_CONFIG_DIR", "/etc/morvsvc");
    s.dataRoot = envOr("MORVSVC_DATA_ROOT", "/etc/tavolabs/orvelmultiseat");
    s.shmName = envOr("MORVSVC_SHM_NAME", kDefaultShmName);
    s.runtimeDir = envOr("MORVSVC_RUNTIME_DIR", kDefaultRuntimeDir);
    s.adminGroup = envOr("MORVSVC_ADMIN_GROUP", "");
    if (s.adminGroup.empty()) {
        s.adminGroup = defaultAdminGroup();
    }
    s.adminGid = lookUpGroupId(s.adminGroup);
    s.logToStderr = envOr("MORVSVC_LOG_STDERR", "0") == "1";
    s.lightdmDropInDir = envOr("MORVSVC_LIGHTDM_DIR", "/etc/lightdm/lightdm.conf.d");
    s.passwdFile = envOr("MORVSVC_PASSWD_FILE", "");
    s.loginDefs = envOr("MORVSVC_LOGIN_DEFS", "/etc/login.defs");
    s.shutdownAttachBound = millisecondsFromEnv("MORVSVC_SHUTDOWN_BOUND_MS");
    s.rebootWorkBound = millisecondsFromEnv("MORVSVC_REBOOT_BOUND_MS");
    s.seatRulesDir = envOr("MORVSVC_SEAT_RULES_DIR", "/etc/udev/rules.d");
    s.firstListingPause = envOr("MORVSVC_FIRST_LISTING_PAUSE", "");
    return s;
}

const ServiceSettings& ServiceSettings::current() {
    // A function-local static is initialised once, thread-safely, at the first call; later changes
    // to the environment are not seen.
    static const ServiceSettings settings = fromEnvironment();
    return settings;
}

std::string defaultAdminGroup(const std::function<gid_t(const std::string&)>& lookUp) {
    for (const char* name : {"sudo", "wheel", "admin"}) {
        if (lookUp(name) != static_cast<gid_t>(-1)) {
            return name;
        }
    }
    return "sudo";
}

gid_t lookUpGroupId(const std::string& name, std::size_t firstBufferSize) {
    // Far beyond any real group; only stops a database that keeps asking for more.
    constexpr std::size_t kBufferLimit = std::size_t{64} << 20;
    std::vector<char> buffer(firstBufferSize > 0 ? firstBufferSize : 1);
    for (;;) {
        group entry{};
        group* found = nullptr;
        const int error = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit, so the buffer doubles (16384, 32768, ...); once it
        // reaches 64 MiB the error falls through and counts as no group.
        if (error == ERANGE && buffer.size() < kBufferLimit) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr) {
            return static_cast<gid_t>(-1);
        }
        return found->gr_gid;
    }
}

}  // namespace com::tavolab
