// The real morvsvc on the private bus with the logind stand-in: start-up,
// its interface, the shutdown notification and every way start-up fails.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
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
    ASSERT_GE(lines.size(), expectedStart.size() + 3) << service.process().output();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expectedStart.size()), expectedStart);
    // The delay lock before the seat lists: a shutdown announced while they
    // are made waits for them.
    EXPECT_TRUE(std::regex_match(lines[expectedStart.size()], std::regex(R"(InhibitShutdow result=\d+)")));
    EXPECT_TRUE(std::regex_match(lines[expectedStart.size() + 1], std::regex(R"(Listed the seat devices: \d+)")));
    EXPECT_EQ(lines[expectedStart.size() + 2], "Enterind event loop");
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
        "seat_info_updated out updated b",
    };
    EXPECT_EQ(introspectedMethods(xml), expectedMethods) << xml;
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
    EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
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
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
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
        {"name owned by another", true, false, true, {}, {"Bus name com.tavolab.morvsvc is taken. Exiting"}},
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

// Anyone can send a signal straight to a connection, past its match rule:
// only logind's own PrepareForShutdown may end the service.
TEST(ServiceLifecycle, APrepareForShutdownFromAnyoneButLogindIsIgnored) {
    const std::string flag = std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/seat_info_updated";
    std::ofstream(std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json") << R"({"ServiceEnabled":1})";
    std::ofstream(flag) << "1";
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const auto names = busNamesOfProcess(service.process().pid());
    ASSERT_EQ(names.size(), 2u) << "its own connection and the logind client's";

    for (const auto& name : names) {
        runAs(kNobody, {"/usr/bin/dbus-send", "--system", "--type=signal", "--dest=" + name, "/org/freedesktop/login1",
                        "org.freedesktop.login1.Manager.PrepareForShutdown", "boolean:true"});
    }
    ASSERT_TRUE(service.process().waitForOutput(", which is not org.freedesktop.login1: ignored"))
        << service.process().output();
    EXPECT_TRUE(service.process().running());
    EXPECT_FALSE(containsLine(service.logLines(), "Got reboot notification.Start=1"));
    EXPECT_TRUE(logind.control().calls("FlushDevices").empty());
    EXPECT_EQ(logind.control().releases(), 0u);
    EXPECT_TRUE(std::filesystem::exists(flag));

    // logind's own still ends it.
    logind.control().emitPrepareForShutdown(true);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_TRUE(containsLine(service.logLines(), "Got reboot notification.Start=1"));
    EXPECT_FALSE(std::filesystem::exists(flag));
}

// Of several starts at once, one serves; the others leave before they touch
// the segment, and so does a start while it serves.
TEST(ServiceLifecycle, OnlyOneOfSeveralStartsMakesTheSegment) {
    const std::string runtimeDir = std::getenv("MORVSVC_RUNTIME_DIR");
    LogindStandin logind;
    std::vector<std::unique_ptr<ServiceProcess>> starts;
    for (int i = 0; i < 5; ++i) {
        starts.push_back(std::make_unique<ServiceProcess>());
    }
    ASSERT_TRUE(waitForBusName("com.tavolab.morvsvc"));
    const pid_t owner = processOwning("com.tavolab.morvsvc");
    ServiceProcess* serving = nullptr;
    for (auto& start : starts) {
        if (start->process().pid() == owner) {
            serving = start.get();
            continue;
        }
        EXPECT_EQ(start->process().wait(), 1) << start->process().output();
        const auto lines = start->logLines();
        EXPECT_TRUE(containsLine(lines, "morvsvc runs already (" + runtimeDir + "/morvsvc.lock is locked). Exiting"));
        EXPECT_FALSE(containsLine(lines, "Creating Shm"));
    }
    ASSERT_NE(serving, nullptr);
    ASSERT_TRUE(serving->waitUntilServing()) << serving->process().output();
    struct stat before {};
    ASSERT_EQ(::stat(shmPath().c_str(), &before), 0);

    ServiceProcess late;
    EXPECT_EQ(late.process().wait(), 1) << late.process().output();
    EXPECT_FALSE(containsLine(late.logLines(), "Creating Shm"));
    struct stat after {};
    ASSERT_EQ(::stat(shmPath().c_str(), &after), 0) << "the serving instance's segment is gone";
    EXPECT_EQ(after.st_ino, before.st_ino);

    serving->process().signal(SIGTERM);
    EXPECT_EQ(serving->process().wait(), 0);
    EXPECT_FALSE(shmExists());
}

// Nobody can keep the service from starting: not with a lock on what any
// user can open (the configuration folder), nor with anything of any type
// under the segment's name where any user may make names (/dev/shm), kept
// up by a loop or not, nor where the segment lives, where nobody may.
TEST(ServiceLifecycle, NobodyCanKeepTheServiceFromStarting) {
    const auto holdLock = [](const std::string& path) {
        return startAs(kNobody, {"/usr/bin/flock", "--nonblock", "--no-fork", path, "/bin/sh", "-c",
                                 "echo locked; exec sleep 600"});
    };
    const auto configLock = holdLock(std::getenv("MORVSVC_CONFIG_DIR"));
    ASSERT_TRUE(configLock->waitForOutput("locked")) << configLock->output();
    const auto instanceLock = holdLock(std::string(std::getenv("MORVSVC_RUNTIME_DIR")) + "/morvsvc.lock");
    EXPECT_NE(instanceLock->wait(), 0) << "nobody could open the instance lock";

    const std::string inDevShm = std::string("/dev/shm/") + std::getenv("MORVSVC_SHM_NAME");
    struct Case {
        const char* name;
        const char* plant;  // run by sh as nobody, with the place in P
        bool again;         // made anew, as fast as it goes, for as long as the starts take
    };
    const std::vector<Case> cases{
        {"link", "ln -s /nonexistent \"$P\"", false},
        {"folder", "mkdir \"$P\" && true > \"$P/x\"", false},
        {"FIFO", "mkfifo \"$P\"", false},
        {"plain file", "true > \"$P\"", false},
        {"plain file made anew in a loop", "true > \"$P\"", true},
    };
    // Faster than a shell loop: it wins the name in a good part of the starts
    // that give the name back to it.
    const std::string makeAnew =
        "exec /usr/bin/python3 -c 'import os, sys\n"
        "while True:\n"
        "    try: os.close(os.open(sys.argv[1], os.O_CREAT | os.O_WRONLY, 0o644))\n"
        "    except OSError: pass' \"$P\"";
    LogindStandin logind;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plant = std::string("{ ") + c.plant + "; } 2>/dev/null";
        const auto planter = startAs(
            kNobody, {"/bin/sh", "-c",
                      "for P in \"$1\" \"$2\"; do " + plant + "; done; P=$0; " + plant + "; echo planted; " +
                          (c.again ? makeAnew : std::string("exec sleep 600")),
                      inDevShm, std::getenv("MORVSVC_RUNTIME_DIR"), shmPath()});
        ASSERT_TRUE(planter->waitForOutput("planted")) << planter->output();
        struct stat planted {};
        ASSERT_EQ(::lstat(inDevShm.c_str(), &planted), 0);
        EXPECT_EQ(planted.st_uid, 65534u);
        for (const std::string& unreachable : {std::string(std::getenv("MORVSVC_RUNTIME_DIR")), shmPath()}) {
            EXPECT_TRUE(::lstat(unreachable.c_str(), &planted) != 0 || planted.st_uid == 0) << unreachable;
        }

        for (int start = 0; start < (c.again ? 3 : 1); ++start) {
            // Each start within a bound: one that hangs fails here, and is killed.
            ServiceProcess service;
            const bool serving = service.waitUntilServing();
            EXPECT_TRUE(serving) << service.process().output();
            struct stat st {};
            if (serving) {
                EXPECT_EQ(::lstat(shmPath().c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(st.st_uid, 0u);
                EXPECT_EQ(st.st_size, 1048576);
            }
            service.process().signal(SIGTERM);
            EXPECT_EQ(service.process().wait(), 0) << service.process().output();
        }

        planter->signal(SIGKILL);
        planter->wait();
        std::filesystem::remove_all(inDevShm);
    }
}

// A second start with folders of its own makes a segment of its own, in its
// own runtime folder, and leaves the running service's alone.
TEST(ServiceLifecycle, ASecondStartWithOtherFoldersLeavesTheRunningSegment) {
    LogindStandin logind;
    ServiceProcess first;
    ASSERT_TRUE(first.waitUntilServing()) << first.process().output();
    struct stat before {};
    ASSERT_EQ(::stat(shmPath().c_str(), &before), 0);

    const std::string other = testTmp() + "/other";
    ServiceProcess second({"MORVSVC_CONFIG_DIR=" + other + "/etc", "MORVSVC_RUNTIME_DIR=" + other + "/run"});
    EXPECT_EQ(second.process().wait(), 1) << second.process().output();
    EXPECT_TRUE(containsLine(second.logLines(), "Bus name com.tavolab.morvsvc is taken. Exiting"))
        << second.process().output();
    EXPECT_FALSE(std::filesystem::exists(other + "/run/" + std::getenv("MORVSVC_SHM_NAME")));
    struct stat after {};
    ASSERT_EQ(::stat(shmPath().c_str(), &after), 0) << "the running service's segment is gone";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(first.process().running());
}

// New files of writes that were cut short go at the next start; nothing
// else does, and nothing behind a link is looked at.
TEST(ServiceLifecycle, StartRemovesWhatInterruptedWritesLeftBehind) {
    namespace fs = std::filesystem;
    const fs::path config = std::getenv("MORVSVC_CONFIG_DIR");
    const fs::path data = std::getenv("MORVSVC_DATA_ROOT");
    const fs::path outside = fs::path(testTmp()) / "outside";
    fs::create_directories(data / "orvelmultiseat" / "GuiLogs");
    fs::create_directories(outside);
    fs::create_directories(data / ".morvsvc-00000000000000ab");
    const std::vector<fs::path> leftovers{config / ".morvsvc-0123456789abcdef",
                                          data / ".morvsvc-00000000000000aa",
                                          data / "orvelmultiseat" / "GuiLogs" / ".morvsvc-fedcba9876543210"};
    const std::vector<fs::path> kept{config / "morvqv_settings.json", data / ".morvsvc-notes",
                                     data / ".morvsvc-0123456789ABCDEF", data / "orvelmultiseat" / "startstations",
                                     outside / ".morvsvc-0123456789abcdef"};
    for (const auto& path : leftovers) {
        std::ofstream(path) << "half";
    }
    for (const auto& path : kept) {
        std::ofstream(path) << "{}";
    }
    fs::create_directory_symlink(outside, data / "elsewhere");

    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    for (const auto& path : leftovers) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::is_directory(data / ".morvsvc-00000000000000ab"));
}

// The segment's left-over is removed with all below it: a name that is no
// file name ends the start instead, and the runtime folder and its parent
// keep what they hold.
TEST(ServiceLifecycle, ASegmentNameThatIsNoFileNameRemovesNothing) {
    namespace fs = std::filesystem;
    const fs::path around = fs::path(testTmp()) / "around";
    const fs::path runtime = around / "runtime";
    fs::create_directories(runtime);
    std::ofstream(around / "kept") << "x";
    std::ofstream(runtime / "kept") << "x";
    LogindStandin logind;
    for (const char* name : {".", ".."}) {
        SCOPED_TRACE(name);
        ServiceProcess service({std::string("MORVSVC_SHM_NAME=") + name, "MORVSVC_RUNTIME_DIR=" + runtime.string()});
        EXPECT_EQ(service.process().wait(), 1) << service.process().output();
        EXPECT_TRUE(containsLine(service.logLines(), "Can't create Shm!")) << service.process().output();
        EXPECT_TRUE(fs::exists(around / "kept"));
        EXPECT_TRUE(fs::exists(runtime / "kept"));
    }
}

// The settings an earlier release stored with a workplace's password: the
// service's start rewrites them without it, no save needed, and leaves the
// seats to attach (the flag) as they were.
TEST(ServiceLifecycle, StartDropsAPasswordAnEarlierReleaseStored) {
    namespace fs = std::filesystem;
    const fs::path config = std::getenv("MORVSVC_CONFIG_DIR");
    fs::remove(config / "seat_info_updated");
    std::ofstream(config / "morvqv_settings.json")
        << R"({"Devices":[{"Path":"/sys/devices/pci0000:00/0000:00:03.0","StationsMask":2}],)"
           R"("Terminals":[{"index":2,"DefaultUserName":"alice","DefaultDomainName":"","DefaultPassword":"s3cret"}],)"
           R"("MaxTerminals":2,"ServiceEnabled":1})";

    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    EXPECT_EQ(readWholeFile(config / "morvqv_settings.json"),
              R"({"Devices":[{"Path":"/sys/devices/pci0000:00/0000:00:03.0","StationsMask":2}],)"
              R"("Terminals":[{"index":2,"DefaultUserName":"alice","DefaultDomainName":"","DefaultPassword":""}],)"
              R"("MaxTerminals":2,"ServiceEnabled":1})");
    EXPECT_FALSE(fs::exists(config / "seat_info_updated"));
    service.process().signal(SIGTERM);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_TRUE(containsLine(service.logLines(), "Workplace passwords removed from the stored settings"));
}
