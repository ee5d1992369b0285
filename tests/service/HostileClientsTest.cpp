// Local users who try to stop the service, to deafen it to logind or to
// crowd out root and one another, as ordinary users on the private bus.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "ConfigStore.hpp"
#include "FairCallQueue.hpp"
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
constexpr const char* kService = "com.tavolab.morvsvc";
// A machine loaded far beyond its cores takes its time; only a call that is
// never answered fails.
constexpr auto kPatience = 120s;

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

    // The client learns from the bus daemon which calls it refused: every
    // other call went on to the service. A call whose descriptors the
    // kernel refused, because nobody's programs on this machine have too
    // many in flight, went nowhere; the last calls are sent so, every time,
    // and must not count as reached.
    constexpr long kRefusedByTheKernel = 8;
    const auto calls = startAs(kNobody, {HOSTILE_CLIENT, "calls", kService, messages,
                                         std::to_string(kRefusedByTheKernel)});
    const std::string total = std::to_string(std::stol(messages) + kRefusedByTheKernel);
    ASSERT_TRUE(calls->waitForOutput("sent " + total + ":", kPatience)) << calls->output();
    const std::string sent = calls->output();
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(sent, counts,
                                  std::regex(R"((\d+) kept from the service by the bus, (\d+) refused by the kernel, )"
                                             R"((\d+) reached the service)")))
        << sent;
    const long kept = std::stol(counts[1]);
    const long refused = std::stol(counts[2]);
    const long reached = std::stol(counts[3]);
    EXPECT_EQ(reached, 0) << "calls with descriptors reached the service";
    EXPECT_GE(refused, kRefusedByTheKernel) << sent;
    EXPECT_GT(kept + reached, 0) << "the kernel refused every call: they showed nothing";
    for (const auto& name : names) {
        const std::string out = hostile({"signals", name, messages, "16"});
        ASSERT_NE(out.find("sent " + messages + ":"), std::string::npos) << out;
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

namespace {

// lp: a user of every Debian system, not an administrator.
const std::vector<std::string> kLp{"--reuid=7", "--regid=7", "--clear-groups"};

// A child of this test stopped (all its threads) while the object lives, and
// continued after, also when an assertion leaves the scope early.
class StoppedProcess {
public:
    explicit StoppedProcess(ChildProcess& process) : process_(process) {
        process_.signal(SIGSTOP);
        // Left waitable, for ChildProcess to reap should it have ended.
        siginfo_t info{};
        ::waitid(P_PID, static_cast<id_t>(process_.pid()), &info, WSTOPPED | WEXITED | WNOWAIT);
    }
    ~StoppedProcess() { process_.signal(SIGCONT); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

private:
    ChildProcess& process_;
};

// What hostile_client printed of its replies: how many of each kind.
std::map<std::string, long> repliesOf(const std::string& output) {
    std::map<std::string, long> replies;
    const std::regex line(R"((\d+) (answered|\S+: [^\n]*))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        replies[(*it)[2]] += std::stol((*it)[1]);
    }
    return replies;
}

// How many replies are of the kinds that start with the text.
long countStarting(const std::map<std::string, long>& replies, const std::string& start) {
    long n = 0;
    for (const auto& [kind, count] : replies) {
        n += kind.rfind(start, 0) == 0 ? count : 0;
    }
    return n;
}

const std::string kUserBusy =
    "com.tavolab.MorvSvc: Service is busy: " + std::to_string(com::tavolab::FairCallQueue::kCallsPerUser) +
    " calls of this user wait already; try again later";

}  // namespace

// Unprivileged callers who flood the service must neither keep root waiting
// behind them nor get root's calls refused by the bus: their calls wait
// their turns behind root's, a call that polkit refuses costs the service no
// look at its arguments, and one user's backlog is bounded.
TEST(HostileClients, RootIsServedWhileNobodyFloods) {
    LogindStandin logind;
    PolkitStandin polkit(false);
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    com::tavolab::MorvSvcProxy client;
    client.setCallTimeout(kPatience);
    client.save_config(R"({"MaxTerminals":3})");

    // Configurations just beyond the service's limit, each from a connection
    // of its own. (The benchmark sends 31 MiB, just within the bus's limit:
    // under the sanitizers sd-bus takes seconds to read a message of a few
    // MiB, and a loaded machine many times that. Root's calls may wait
    // behind those already on their way: a call refused fails at once, one
    // that is slow only when it is never answered.)
    constexpr int kFlooders = 4;
    const std::string oversized = std::to_string(com::tavolab::ConfigStore::kMaxConfigBytes + 1024);
    std::vector<std::unique_ptr<ChildProcess>> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        flooders.push_back(startAs(kNobody, {BULK_CALL, "save_config", oversized}));
    }
    int rootCalls = 0;
    const auto floodLasts = [&] {
        return std::any_of(flooders.begin(), flooders.end(), [](const auto& f) { return f->running(); });
    };
    while (floodLasts()) {
        ASSERT_NO_THROW(EXPECT_EQ(client.read_config(), R"({"MaxTerminals":3})"))
            << "call " << rootCalls << "\n" << service.process().output();
        ++rootCalls;
    }
    EXPECT_GT(rootCalls, 0);
    for (const auto& flooder : flooders) {
        ASSERT_EQ(flooder->wait(), 0);
        // Refused for who sent them (or while too many of theirs waited), not
        // for what they hold: never unpacked.
        const std::string out = flooder->output();
        const std::regex refused("error (org.freedesktop.DBus.Error.AccessDenied: Not authorized|"
                                 "com.tavolab.MorvSvc: Service is busy)[^\n]*\n");
        EXPECT_EQ(std::distance(std::sregex_iterator(out.begin(), out.end(), refused), std::sregex_iterator()), 1)
            << out.substr(0, 500);
    }

    // Every method, sent many times at once: anyone's call waits its turn,
    // also one that polkit is yet to refuse. A few wait and are served (or
    // refused by polkit), the rest hear at once that the service is busy, and
    // root is served meanwhile.
    const std::string made = std::string(std::getenv("MORVSVC_DATA_ROOT")) + "/made";
    for (const char* method : {"read_config", "save_config", "reboot", "create_dir", "set_permissions", "write_file",
                               "read_file", "remove_path"}) {
        SCOPED_TRACE(method);
        auto burst = startAs(kNobody, {HOSTILE_CLIENT, "burst", kService, method, "100"});
        ASSERT_TRUE(burst->waitForOutput("sent 100", kPatience)) << burst->output();
        ASSERT_NO_THROW(client.create_dir(made, false));
        ASSERT_EQ(burst->wait(kPatience), 0) << burst->output();
        const auto replies = repliesOf(burst->output());
        EXPECT_GE(countStarting(replies, kUserBusy), 1) << burst->output();
        EXPECT_GE(countStarting(replies, std::string(method) == "read_config"
                                             ? "answered"
                                             : "org.freedesktop.DBus.Error.AccessDenied: Not authorized"),
                  1)
            << burst->output();
    }
    EXPECT_TRUE(logind.control().calls("Reboot").empty());
    EXPECT_TRUE(service.process().running());
}

// The places in the queue are kept per user: one user's connections, however
// many, take none of another user's. While the service is stopped, the bus
// daemon writes nobody's calls into its socket, then lp's (each client's
// round trip to the daemon shows that its calls have been passed on). Going
// on, the service finds them all there, in that order, and serves a waiting
// call only between every few messages while more come: nobody's calls take
// every place they may before lp's are queued, whatever the machine's load.
TEST(HostileClients, OneUsersManyConnectionsTakeNoOtherUsersPlaces) {
    using com::tavolab::FairCallQueue;
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    // Connections enough to hold twice the places of all users, were they
    // kept per connection; calls few enough that all of them, with lp's, lie
    // in the service's socket at once.
    constexpr std::size_t kConnections = 2 * FairCallQueue::kCallsInAll / FairCallQueue::kCallsPerUser;
    constexpr std::size_t kCallsEach = FairCallQueue::kCallsPerUser + 1;
    const std::string floodCalls = std::to_string(kConnections * kCallsEach);
    const std::string lpCalls = std::to_string(FairCallQueue::kCallsPerUser);
    // Each connection has been answered once: the service knows whose it is
    // and needs no round trip to the bus daemon, which would let it serve
    // waiting calls meanwhile.
    auto flood = startAs(kNobody, {HOSTILE_CLIENT, "wave", kService, "read_config", std::to_string(kConnections),
                                   std::to_string(kCallsEach)});
    auto lp = startAs(kLp, {HOSTILE_CLIENT, "wave", kService, "read_config", "1", lpCalls});
    ASSERT_TRUE(flood->waitForOutput("ready\n", kPatience)) << flood->output();
    ASSERT_TRUE(lp->waitForOutput("ready\n", kPatience)) << lp->output();
    {
        const StoppedProcess stopped(service.process());
        flood->signal(SIGUSR1);
        ASSERT_TRUE(flood->waitForOutput("sent " + floodCalls + "\n", kPatience)) << flood->output();
        lp->signal(SIGUSR1);
        ASSERT_TRUE(lp->waitForOutput("sent " + lpCalls + "\n", kPatience)) << lp->output();
    }

    ASSERT_EQ(lp->wait(kPatience), 0) << lp->output();
    EXPECT_EQ(repliesOf(lp->output()), (std::map<std::string, long>{{"answered", FairCallQueue::kCallsPerUser}}))
        << lp->output();
    ASSERT_EQ(flood->wait(kPatience), 0) << flood->output();
    const auto flooded = repliesOf(flood->output());
    EXPECT_GE(countStarting(flooded, kUserBusy), 1) << flood->output();
    EXPECT_GE(countStarting(flooded, "answered"), 1) << flood->output();
    EXPECT_TRUE(service.process().running());
}
