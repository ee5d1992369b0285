#include "ServiceSettings.hpp"

#include <grp.h>

#include <cstdlib>
#include <vector>

#include <morvsvc/SharedGlobalMutex.hpp>

namespace com::tavolab {
namespace {

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : fallback;
}

}  // namespace

ServiceSettings ServiceSettings::fromEnvironment() {
    ServiceSettings s;
    s.configDir = envOr("MORVSVC_CONFIG_DIR", "/etc/morvsvc");
    s.dataRoot = envOr("MORVSVC_DATA_ROOT", "/etc/tavolabs/orvelmultiseat");
    s.shmName = envOr("MORVSVC_SHM_NAME", kDefaultShmName);
    s.adminGroup = envOr("MORVSVC_ADMIN_GROUP", "sudo");
    s.logToStderr = envOr("MORVSVC_LOG_STDERR", "0") == "1";
    return s;
}

const ServiceSettings& ServiceSettings::current() {
    static const ServiceSettings settings = fromEnvironment();
    return settings;
}

gid_t ServiceSettings::adminGroupId() const {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (getgrnam_r(adminGroup.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return static_cast<gid_t>(-1);
    }
    return found->gr_gid;
}

}  // namespace com::tavolab
