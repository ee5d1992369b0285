// Local users who try to stop the service or to deafen it to logind, as the
// user nobody on the private bus.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "morvsvc/MorvSvcProxy.hpp"

using namespace orvel::test;

namespace {

// hostile_client (beside this test) as nobody, once it has sent what it was asked to.
std::string hostile(const std::vector<std::string>& args) {
    std::vector<std::string> argv{HOSTILE_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    return runAs(kNobody, argv);
}

std::size_t countContaining(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

constexpr const char* kForgedLine = ", which is not org.freedesktop.login1: ignored";

}  // namespace

// Descriptors sent along with calls and signals would stay open in the
// service while polkit decides or while its logind connection is busy,
// until the service can't take any more. Its connections refuse them: the
// bus daemon keeps them from the service.
TEST(HostileClients, DescriptorsSentWithCallsAndSignalsNeverReachTheService) {
    const unsigned limit = unitDescriptorLimit();
    // Twice as many as the service may hold.
    const std::string messages = std::to_string(2 * limit / 16 + 1);
    LogindStandin logind;
    HeldPolkit polkit;
    ServiceProcess service({}, limit);
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const auto names = busNamesOfProcess(service.process().pid());
    ASSERT_EQ(names.size(), 2u) << "its own connection and the logind client's";

    const auto calls = startAs(kNobody, {HOSTILE_CLIENT, "calls", "com.tavolab.morvsvc", messages});
    ASSERT_TRUE(calls->waitForOutput("sent " + messages, 120s)) << calls->output();
    for (const auto& name : names) {
        const std::string out = hostile({"signals", name, messages, "16"});
        ASSERT_NE(out.find("sent " + messages), std::string::npos) << out;
    }

    ASSERT_TRUE(service.process().running()) << service.process().output();
    EXPECT_EQ(polkit.holding(), 0u) << "a call with descriptors reached the service";
    com::tavolab::MorvSvcProxy client;
    EXPECT_NO_THROW(client.read_config());
    // Still hears logind.
    logind.control().emitPrepareForShutdown(true);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
}

// Each forged signal must cost the service no round trip to the bus daemon:
// a flood of them would hold up logind's own past logind's delay limit.
TEST(HostileClients, ForgedShutdownSignalsCostNoRoundTripAndLogindsOwnStillEndsTheService) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const auto names = busNamesOfProcess(service.process().pid());
    ASSERT_EQ(names.size(), 2u);

    ChildProcess monitor({"/usr/bin/dbus-monitor", "--system", "--profile", "type='method_call'"});
    ASSERT_TRUE(monitor.waitForOutput("NameLost")) << monitor.output();
    constexpr std::size_t kForged = 200;
    for (const auto& name : names) {
        const std::string out = hostile({"signals", name, std::to_string(kForged), "0"});
        ASSERT_NE(out.find("sent"), std::string::npos) << out;
    }
    // Dropped by the logind client (and logged, a line a second); logind's
    // own, sent after them, arrives after them.
    logind.control().emitPrepareForShutdown(false);
    ASSERT_TRUE(service.process().waitForOutput("Got reboot notification.Start=0", 30s))
        << service.process().output();
    const std::size_t logged = countContaining(service.logLines(), kForgedLine);
    EXPECT_GE(logged, 1u);
    EXPECT_LT(logged, kForged / 2) << "a line for each";
    // A call of this test's own, seen by the monitor after all that came before it.
    logind.control().calls();
    ASSERT_TRUE(monitor.waitForOutput("\tCalls\n")) << monitor.output();
    const std::string seen = monitor.output();
    for (const auto& name : names) {
        EXPECT_EQ(seen.find("\t" + name + "\t"), std::string::npos)
            << "the service called out while the flood lasted:\n" << seen.substr(0, 2000);
    }

    logind.control().emitPrepareForShutdown(true);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
}

// The owner of logind's name is followed from the bus daemon's own
// NameOwnerChanged: a forged one makes nobody logind, and a logind started
// again under a new name is heard.
TEST(HostileClients, LogindsOwnerIsFollowedFromTheBusDaemonAlone) {
    auto logind = std::make_unique<LogindStandin>();
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const auto names = busNamesOfProcess(service.process().pid());
    ASSERT_EQ(names.size(), 2u);

    for (const auto& name : names) {
        const std::string out = hostile({"owner", name});
        ASSERT_NE(out.find("sent 2"), std::string::npos) << out;
    }
    logind->control().emitPrepareForShutdown(false);
    ASSERT_TRUE(service.process().waitForOutput("Got reboot notification.Start=0")) << service.process().output();
    EXPECT_EQ(countContaining(service.logLines(), "which is not org.freedesktop.DBus: ignored"), 1u);
    EXPECT_FALSE(containsLine(service.logLines(), "Got reboot notification.Start=1"));
    EXPECT_TRUE(service.process().running());
    EXPECT_TRUE(logind->control().calls("FlushDevices").empty());
    EXPECT_EQ(logind->control().releases(), 0u);

    // logind restarted: another unique name owns org.freedesktop.login1.
    logind.reset();
    for (int i = 0; i < 500 && busNameHasOwner("org.freedesktop.login1"); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    logind = std::make_unique<LogindStandin>();
    logind->control().emitPrepareForShutdown(true);
    EXPECT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_EQ(countLines(service.logLines(), "Got reboot notification.Start=1"), 1u);
}
