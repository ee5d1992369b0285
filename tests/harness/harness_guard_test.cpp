/*
 * Tests unsafeEnvironmentReason both in a bare run and in a run through the private-bus wrapper,
 * which is told apart by the --private flag. The first test expects refusal when bare, and
 * acceptance when private. The second test sets one bad value at a time on top of the current
 * environment, and restores the old value after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "SafeEnvironment.hpp"

namespace {
// Set from the command line in main before any test runs.
bool g_private = false;
}

// Run bare, the harness must see that nothing private was set up; run through
// the wrapper, it must accept the environment and must have changed what a
// real install would use.
TEST(SafeEnvironment, JudgesTheEnvironmentItRunsIn) {
    const std::string reason = orvel::test::unsafeEnvironmentReason();
    // In a bare run any reason at all is enough; which check fails is not examined.
    if (!g_private) {
        EXPECT_FALSE(reason.empty());
        return;
    }
    EXPECT_EQ(reason, "");
    // rfind with position 0 is a prefix test: the wrapper's bus socket must live under /tmp.
    EXPECT_EQ(std::string(std::getenv("DBUS_SYSTEM_BUS_ADDRESS")).rfind("unix:path=/tmp/", 0), 0u);
}

TEST(SafeEnvironment, RefusesTheRealBusAndPaths) {
    struct Case { const char* var; std::string value; };
    // A home that names the test's folder and climbs out of it again.
    const char* folder = std::getenv("ORVEL_TEST_TMP");
    // For example, with folder /tmp/orvb.x/test this gives /tmp/orvb.x/test/../x, which passes the
    // prefix test and must be caught by the "/.." check.
    const std::string outOfTheFolder = std::string(folder ? folder : "/tmp/orvb.x/test") + "/../x";
    const Case cases[] = {
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/run/dbus/system_bus_socket"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/var/run/dbus/system_bus_socket"},
        {"MORVSVC_CONFIG_DIR", "/etc/morvsvc"},
        {"MORVSVC_DATA_ROOT", "/etc/tavolabs/orvelmultiseat"},
        {"MORVSVC_SHM_NAME", "morvsvc_shm"},
        {"MORVSVC_SHM_NAME", ".."},
        {"MORVSVC_SHM_NAME", "../run/morvsvc_shm"},
        {"MORVSVC_RUNTIME_DIR", "/run/morvsvc"},
        {"MORVSVC_RUNTIME_DIR", "tmp/morvsvc"},
        {"MORVSVC_CONFIG_DIR", "etc/morvsvc"},
        {"MORVSVC_LIGHTDM_DIR", "/etc/lightdm/lightdm.conf.d"},
        {"MORVSVC_LIGHTDM_DIR", ""},
        {"MORVSVC_LIGHTDM_DIR", "etc/lightdm/lightdm.conf.d"},
        {"MORVSVC_SEAT_RULES_DIR", "/etc/udev/rules.d"},
        {"MORVSVC_SEAT_RULES_DIR", ""},
        {"ORVEL_INSTALL_ROOT", "/opt/tavolabs/orvelmultiseat"},
        {"ORVEL_INSTALL_ROOT", "install"},
        {"SITE_TAVO_URL", "https://site.example.invalid/guirq"},
        {"SITE_TAVO_URL", "http://127.evil.example/guirq"},
        {"SITE_TAVO_URL", "http://[::1].example/guirq"},
        {"SITE_TAVO_URL", ""},
        {"ORVEL_TEST_TMP", ""},
        {"ORVEL_TEST_TMP", "/tmp/orvb.x/.."},
        {"HOME", "/root"},
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/root/.config"},
        {"XDG_CONFIG_HOME", ""},
        {"XDG_DATA_HOME", "/root/.local/share"},
        {"XDG_STATE_HOME", "/root/.local/state"},
        {"XDG_CACHE_HOME", "/root/.cache"},
        {"HOME", outOfTheFolder},
        {"XDG_DATA_HOME", outOfTheFolder},
        {"TMPDIR", "/tmp"},
    };
    for (const Case& c : cases) {
        const char* old = std::getenv(c.var);
        const std::string saved = old ? old : "";
        // Set before each case so the first check passes and later checks are reached; in a bare
        // run other checks still fail, so only a private run shows that each value itself is
        // refused.
        setenv("ORVEL_PRIVATE_BUS", "1", 1);
        setenv(c.var, c.value.c_str(), 1);
        EXPECT_FALSE(orvel::test::unsafeEnvironmentReason().empty()) << c.var << "=" << c.value;
        // Restores the earlier value, or unsets a variable that was not set, so the cases do not
        // affect one another.
        if (old) setenv(c.var, saved.c_str(), 1); else unsetenv(c.var);
        if (!g_private) unsetenv("ORVEL_PRIVATE_BUS");
    }
}

int main(int argc, char** argv) {
    // Read before InitGoogleTest, which leaves flags it does not know in argv.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--private") == 0) g_private = true;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
