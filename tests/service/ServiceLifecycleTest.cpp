// The real morvsvc on the private bus with the logind stand-in: start-up,
// its interface, the shutdown notification and every way start-up fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

const std::string kInhibitArgs = "shutdown|Morvsvc|Saving workplaces settings|delay";

// Method name, then "direction name type" per argument, from introspection XML.
std::vector<std::string> introspectedMethods(const std::string& xml) {
    std::vector<std::string> methods;
    const std::regex interfaceRe(R"re(<interface name="com\.tavolab\.MorvSvc">([\s\S]*?)</interface>)re");
    std::smatch iface;
    if (!std::regex_search(xml, iface, interfaceRe)) {
        return methods;
    }
    const std::string body = iface[1];
    const std::regex methodRe(R"re(<method name="(\w+)"\s*(/>|>([\s\S]*?)</method>))re");
    const std::regex argRe(R"re(<arg type="([^"]+)" name="(\w+)" direction="(\w+)"/>)re");
    for (std::sregex_iterator m(body.begin(), body.end(), methodRe), end; m != end; ++m) {
        std::string text = (*m)[1];
        const std::string args = (*m)[3];
        for (std::sregex_iterator a(args.begin(), args.end(), argRe); a != end; ++a) {
            text += " " + (*a)[3].str() + " " + (*a)[2].str() + " " + (*a)[1].str();
        }
        methods.push_back(text);
    }
    return methods;
}

}  // namespace

TEST(ServiceLifecycle, StartsInOrderTakesOneDelayLockAndPublishesTheInterface) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    const auto lines = service.logLines();
    const std::vector<std::string> expectedStart{"Starting morvsvc", "Creating Shm", "Creating Shm", "Shm created OK",
                                                 "LoginCtl: Creating proxy to /org/freedesktop/login1"};
    ASSERT_GE(lines.size(), expectedStart.size() + 2) << service.process().output();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedStart.size()), expectedStart);
    EXPECT_TRUE(std::regex_match(lines[expectedStart.size()], std::regex(R"(InhibitShutdow result=\d+)")));
    EXPECT_EQ(lines[expectedStart.size() + 1], "Enterind event loop");
    // connect() runs again inside inhibit(): still one proxy.
    EXPECT_EQ(countLines(lines, "LoginCtl: Creating proxy to /org/freedesktop/login1"), 1u);

    EXPECT_EQ(logind.control().calls("Inhibit"), (std::vector<RecordedCall>{{"Inhibit", kInhibitArgs}}));
    EXPECT_EQ(logind.control().inhibitorsHeld(), 1u);

    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, "com.tavolab.morvsvc", "/com/tavolab/morvsvc");
    std::string xml;
    proxy->callMethod("Introspect").onInterface("org.freedesktop.DBus.Introspectable").storeResultsTo(xml);
    const std::vector<std::string> expectedMethods{
        "save_config in config s",
        "read_config out config s",
        "reboot",
        "create_dir in path s in interactive b",
        "set_permissions in path s in permissions i in interactive b",
        "write_file in file_name s in interactive b in file_data ay",
        "read_file in file_name s in interactive b out file_data ay",
        "remove_path in path s in interactive b",
    };
    // The adaptor registers in the order above, but sdbus-c++ keeps an
    // object's methods in a map, so the introspection lists them by name.
    auto sortedExpected = expectedMethods;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(introspectedMethods(xml), sortedExpected) << xml;
}

TEST(ServiceLifecycle, ShutdownNotificationReleasesTheLockOnceAndEndsTheService) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    ASSERT_TRUE(shmExists());

    logind.control().emitPrepareForShutdown(false);
    ASSERT_TRUE(service.process().waitForOutput("Got reboot notification.Start=0"));
    EXPECT_FALSE(service.process().wait(300ms)) << "a cancelled shutdown must leave the service running";
    EXPECT_EQ(logind.control().releases(), 0u);

    logind.control().emitPrepareForShutdown(true);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    // A second notification finds the handler disconnected and the process gone.
    const auto lines = service.logLines();
    EXPECT_EQ(countLines(lines, "Got reboot notification.Start=1"), 1u);
    EXPECT_TRUE(containsLine(lines, "Leaving event loop"));
    EXPECT_TRUE(containsLine(lines, "Out of event loop"));
    EXPECT_EQ(logind.control().releases(), 1u);
    EXPECT_EQ(logind.control().inhibitorsHeld(), 0u);
    EXPECT_FALSE(shmExists());
}

TEST(ServiceLifecycle, TerminationSignalsTearDownCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        service.process().signal(sig);
        EXPECT_EQ(service.process().wait(), 0) << service.process().output();
        EXPECT_TRUE(containsLine(service.logLines(), "Out of event loop"));
        EXPECT_EQ(logind.control().releases(), 1u);
        EXPECT_FALSE(shmExists());
    }
}

TEST(ServiceLifecycle, StartupFailuresAreLoggedAndLeaveNoSegment) {
    struct Case {
        const char* name;
        bool logind;
        bool refuseInhibit;
        bool nameTaken;
        std::vector<std::string> env;
        std::vector<std::string> expectedErrLines;  // each must be a prefix of some line
    };
    // "no logind" first: a stand-in killed by an earlier case may keep its
    // name on the bus for a moment.
    const std::vector<Case> cases{
        {"no logind", false, false, false, {}, {"Can't create service object: "}},
        {"segment can't be made", true, false, false, {"MORVSVC_SHM_NAME=bad/name"},
         {"Exception in create_shm_objects: ", "Can't create Shm!"}},
        {"no bus", true, false, false, {"DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + testTmp() + "/no-bus"},
         {"Can't create system bus connection.Exiting"}},
        {"name owned by another", true, false, true, {}, {"Can't create system bus connection.Exiting"}},
        {"Inhibit refused", true, true, false, {}, {"Can't create service object: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LogindStandin> logind;
        if (c.logind) {
            logind = std::make_unique<LogindStandin>();
            if (c.refuseInhibit) {
                logind->control().failCall("Inhibit", "org.freedesktop.DBus.Error.AccessDenied", "no");
            }
        }
        std::unique_ptr<sdbus::IConnection> squatter;
        if (c.nameTaken) {
            squatter = sdbus::createSystemBusConnection("com.tavolab.morvsvc");
        }
        ServiceProcess service(c.env);
        EXPECT_EQ(service.process().wait(), 1) << service.process().output();
        const auto lines = service.logLines();
        for (const auto& expected : c.expectedErrLines) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind(expected, 0) == 0; }))
                << expected << "\n" << service.process().output();
        }
        EXPECT_FALSE(containsLine(lines, "Enterind event loop"));
        EXPECT_FALSE(shmExists());
        if (logind) {
            EXPECT_EQ(logind->control().inhibitorsHeld(), 0u);
        }
    }
}
