#include "SafeEnvironment.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvel::test {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string unsafeEnvironmentReason() {
    if (env("ORVEL_PRIVATE_BUS") != "1")
        return "not started by tests/harness/with-private-bus.sh";
    const std::string bus = env("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.empty())
        return "DBUS_SYSTEM_BUS_ADDRESS is not set: the real system bus would be used";
    for (const char* real : {"/run/dbus/", "/var/run/dbus/"})
        if (bus.find(real) != std::string::npos)
            return "DBUS_SYSTEM_BUS_ADDRESS points at the real system bus: " + bus;
    const std::string config = env("MORVSVC_CONFIG_DIR");
    if (config.empty() || startsWith(config, "/etc"))
        return "MORVSVC_CONFIG_DIR is unset or under /etc";
    const std::string data = env("MORVSVC_DATA_ROOT");
    if (data.empty() || startsWith(data, "/etc"))
        return "MORVSVC_DATA_ROOT is unset or under /etc";
    const std::string shm = env("MORVSVC_SHM_NAME");
    if (shm.empty() || shm == "morvsvc_shm")
        return "MORVSVC_SHM_NAME is unset or the real segment name";
    const std::string install = env("ORVEL_INSTALL_ROOT");
    if (install.empty() || startsWith(install, "/opt/tavolabs"))
        return "ORVEL_INSTALL_ROOT is unset or the real installation folder";
    return {};
}

void requireSafeEnvironment() {
    const std::string reason = unsafeEnvironmentReason();
    if (reason.empty())
        return;
    std::fprintf(stderr, "refusing to run: %s\n", reason.c_str());
    std::exit(77);
}

}  // namespace orvel::test
