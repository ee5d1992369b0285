/*
 * Judges the environment variables of a test process, and returns the first check that fails as a
 * sentence. requireSafeEnvironment turns a non-empty reason into an error message and exit status
 * 77. The checks run in a fixed order: the private-bus marker, the bus address, absolute paths,
 * folders outside /etc, the shared-memory name, the runtime and install folders, the test folder,
 * the home and XDG folders inside it, and a loopback site address.
 */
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

// A plain prefix test with no separator, so "/etcetera" also counts as under "/etc".
bool startsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// An http or https address whose host is written as 127.x.y.z or [::1].
bool isLoopbackUrl(const std::string& url) {
    // For any other scheme, rest stays empty; the empty host then fails sscanf, and the address is
    // refused.
    std::string rest;
    for (const char* scheme : {"http://", "https://"})
        if (startsWith(url, scheme))
            rest = url.substr(std::strlen(scheme));
    // "[::1]" must be followed by the end, a port or a path, so "[::1].example" is refused.
    if (startsWith(rest, "[::1]"))
        return rest.size() == 5 || rest[5] == ':' || rest[5] == '/';
    const std::string host = rest.substr(0, rest.find_first_of(":/"));
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b < 256 &&
           c < 256 && d < 256;
}

}  // namespace

std::string unsafeEnvironmentReason() {
    if (env("ORVEL_PRIVATE_BUS") != "1")
        return "not started by tests/harness/with-private-bus.sh";
    const std::string bus = env("DBUS_SYSTEM_BUS_ADDRESS");
    if (bus.empty())
        return "DBUS_SYSTEM_BUS_ADDRESS is not set: the real system bus would be used";
    // A substring match, so the real socket path is caught anywhere in a multi-part address.
    for (const char* real : {"/run/dbus/", "/var/run/dbus/"})
        if (bus.find(real) != std::string::npos)
            return "DBUS_SYSTEM_BUS_ADDRESS points at the real system bus: " + bus;
    // Tests make and remove files below these: a relative folder would lie
    // wherever the test happens to run.
    for (const char* folder :
         {"MORVSVC_CONFIG_DIR", "MORVSVC_DATA_ROOT", "MORVSVC_RUNTIME_DIR", "MORVSVC_LIGHTDM_DIR",
          "MORVSVC_SEAT_RULES_DIR", "ORVEL_INSTALL_ROOT"})
        if (!env(folder).empty() && env(folder)[0] != '/')
            return std::string(folder) + " is not an absolute path";
    const std::string config = env("MORVSVC_CONFIG_DIR");
    // Relative values were refused just above, so from here on a set folder begins with "/".
    if (config.empty() || startsWith(config, "/etc"))
        return "MORVSVC_CONFIG_DIR is unset or under /etc";
    const std::string data = env("MORVSVC_DATA_ROOT");
    if (data.empty() || startsWith(data, "/etc"))
        return "MORVSVC_DATA_ROOT is unset or under /etc";
    const std::string lightdm = env("MORVSVC_LIGHTDM_DIR");
    if (lightdm.empty() || startsWith(lightdm, "/etc"))
        return "MORVSVC_LIGHTDM_DIR is unset or under /etc: the display manager's own files would be written";
    const std::string seatRules = env("MORVSVC_SEAT_RULES_DIR");
    if (seatRules.empty() || startsWith(seatRules, "/etc"))
        return "MORVSVC_SEAT_RULES_DIR is unset or under /etc: the machine's own seat rules would decide the calls";
    const std::string shm = env("MORVSVC_SHM_NAME");
    if (shm.empty() || shm == "morvsvc_shm")
        return "MORVSVC_SHM_NAME is unset or the real segment name";
    // Refusing "/" and the dot names keeps the segment from leaving the shared-memory folder, for
    // example "../run/morvsvc_shm".
    if (shm == "." || shm == ".." || shm.find('/') != std::string::npos)
        return "MORVSVC_SHM_NAME is not a plain file name";
    const std::string runtime = env("MORVSVC_RUNTIME_DIR");
    if (runtime.empty() || startsWith(runtime, "/run") || startsWith(runtime, "/var/run"))
        return "MORVSVC_RUNTIME_DIR is unset or under /run";
    const std::string install = env("ORVEL_INSTALL_ROOT");
    if (install.empty() || startsWith(install, "/opt/tavolabs"))
        return "ORVEL_INSTALL_ROOT is unset or the real installation folder";
    // What a program keeps for its user lands in these: only the test's own
    // folder may receive it.
    const std::string testFolder = env("ORVEL_TEST_TMP");
    // Same rule as missingCover's test folder check: a size below 2 rejects "" and "/".
    if (testFolder.size() < 2 || testFolder[0] != '/' || testFolder.find("/..") != std::string::npos)
        return "ORVEL_TEST_TMP is unset or not a plain absolute folder";
    for (const char* home : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        if (!startsWith(env(home), (testFolder + "/").c_str()) || env(home).find("/..") != std::string::npos)
            return std::string(home) + " is unset or outside the test's folder: a real user's files would be written";
    if (!isLoopbackUrl(env("SITE_TAVO_URL")))
        return "SITE_TAVO_URL is unset or not a loopback address: the maker's web service would be reached";
    return {};
}

void requireSafeEnvironment() {
    const std::string reason = unsafeEnvironmentReason();
    if (reason.empty())
        return;
    std::fprintf(stderr, "refusing to run: %s\n", reason.c_str());
    // Exit status 77 is what automake-style test drivers read as a skipped test.
    std::exit(77);
}

}  // namespace orvel::test
