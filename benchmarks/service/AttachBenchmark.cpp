// How soon the seats are attached once a shutdown is announced: from
// logind's PrepareForShutdown(true) to its answer to the last AttachDevice,
// with Debian's own systemd-logind (in its covered namespace) over the
// umockdev beds given, for a shutdown started elsewhere. The floor is a bare
// client holding the same delay lock that, at the same notice, sends the same
// FlushDevices and AttachDevice calls (the service's, as the bus showed them)
// to the same logind, as fast as the bus takes them. The service and the
// floor take turns going first, round by round, so that a machine whose load
// drifts weighs on both alike; the ratio is taken within each round. Each
// round also times the service's own `reboot` call, the attachment
// included, and tells the calls sent and logind's processor time over the
// attachment. Run by hand, as root:
//
//   tests/harness/with-private-bus.sh --umockdev BED... --
//       build-bench/benchmarks/service/service_attach_benchmark [--morvsvc PATH] ROUNDS BED...
//
// (one command line; --morvsvc measures another build's service, an older
// one say). The beds are the sample PC's (tests/fixtures/sample-pc.umockdev) or the
// parts of a machine the fixtures' generator wrote (make_testbeds.py
// --scale N FOLDER). Every round starts logind anew; each prints its
// figures and the load average, and the median and 90th percentile of the
// rounds end the run.

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchmarkProcesses.hpp"
#include "BusMonitor.hpp"
#include "Harness.hpp"
#include "ScaleBedSettings.hpp"

using namespace orvel::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// The sample PC's second card and its hub on workplace 2, as an
// administrator would; a scale machine's further cards and controllers
// spread over workplaces 2 to 4.
std::string settings() {
    return scaleBedSettings(16, 16, {R"({"Path":"/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0","StationsMask":2})",
                                     R"({"Path":"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3","StationsMask":2})"});
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

struct Measure {
    double seconds = -1;  // notice to the last AttachDevice answer
    std::size_t attached = 0;
    std::size_t flushed = 0;
    std::vector<std::pair<std::string, std::string>> calls;  // (seat, path), in order
    double logindSeconds = 0;  // logind's processor time, notice to the reboot's end
};

// The process that owns the bus name, as the bus daemon tells.
pid_t ownerPid(const char* name) {
    sd_bus* bus = nullptr;
    sd_bus_open_system(&bus);
    sd_bus_message* reply = nullptr;
    std::uint32_t pid = 0;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", nullptr, &reply, "s", name) >= 0) {
        sd_bus_message_read(reply, "u", &pid);
    }
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return static_cast<pid_t>(pid);
}

// Its user and system time so far, from /proc/PID/stat (fields 14 and 15).
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks: count the fields after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Measure measure(BusMonitor& monitor) {
    Measure m;
    const auto calls = monitor.calls();
    const auto notice = std::find_if(calls.begin(), calls.end(), [](const AnsweredCall& c) {
        return c.member == "PrepareForShutdown" && c.args == "true";
    });
    if (notice == calls.end()) return m;
    Clock::time_point last = notice->seenAt;
    for (const auto& call : calls) {
        if (call.member == "FlushDevices") {
            ++m.flushed;
            last = std::max(last, call.answerSeenAt);
        }
        if (call.member != "AttachDevice") continue;
        ++m.attached;
        last = std::max(last, call.answerSeenAt);
        const auto space = call.args.find(' ');
        m.calls.emplace_back(call.args.substr(0, space),
                             call.args.substr(space + 1, call.args.rfind(' ') - space - 1));
    }
    m.seconds = std::chrono::duration<double>(last - notice->seenAt).count();
    return m;
}

// logind started anew lists the machine's devices before it takes calls: a
// call answered says it is done, so that no round counts that work.
void settle(RealLogind& logind) {
    logind.reset();
    sd_bus* bus = nullptr;
    sd_bus_open_system(&bus);
    sd_bus_call_method(bus, kLogind, kPath, kManager, "ListSeats", nullptr, nullptr, "");
    sd_bus_flush_close_unref(bus);
}

void rebootFromElsewhere() {
    sd_bus* bus = nullptr;
    sd_bus_open_system(&bus);
    sd_bus_call_method(bus, kLogind, kPath, kManager, "Reboot", nullptr, nullptr, "b", 0);
    sd_bus_flush_close_unref(bus);
}

std::string morvsvcBinary = MORVSVC_BINARY;

// The service on a settled logind, with the workplaces stored and the flag
// that a shutdown acts on them set.
std::unique_ptr<ChildProcess> startService(RealLogind& logind) {
    settle(logind);
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    std::ofstream(folder + "/morvqv_settings.json") << settings();
    std::ofstream(folder + "/seat_info_updated") << "1";
    auto service = std::make_unique<ChildProcess>(std::vector<std::string>{morvsvcBinary});
    if (!orvel::bench::waitUntilServing(*service)) {
        std::fprintf(stderr, "the service did not start: %s\n", service->output().c_str());
        std::exit(1);
    }
    return service;
}

Measure serviceRound(RealLogind& logind) {
    const auto service = startService(logind);
    BusMonitor monitor({kLogind, "org.freedesktop.systemd1"}, kManager);
    const pid_t logindPid = ownerPid(kLogind);
    const double before = processorSeconds(logindPid);
    rebootFromElsewhere();
    service->wait(120s);
    monitor.waitFor("PrepareForShutdown", "false", 120s);
    Measure m = measure(monitor);
    m.logindSeconds = processorSeconds(logindPid) - before;
    return m;
}

// The service's own reboot: how long its `reboot` call takes to answer,
// the attachment included.
double rebootCallRound(RealLogind& logind) {
    const auto service = startService(logind);
    BusMonitor monitor({kLogind, "org.freedesktop.systemd1"}, kManager);
    sd_bus* bus = nullptr;
    sd_bus_open_system(&bus);
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(bus, &call, com::tavolab::kServiceBusName, com::tavolab::kServiceObjectPath,
                                   com::tavolab::kServiceInterfaceName, "reboot");
    const auto start = Clock::now();
    sd_bus_call(bus, call, 120 * 1000 * 1000, nullptr, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    service->wait(120s);
    monitor.waitFor("PrepareForShutdown", "false", 120s);
    return seconds;
}

// The bare client: its lock, the notice, then the calls as fast as the bus
// takes them (the bus daemon keeps at most 128 unanswered per connection).
Measure floorRound(RealLogind& logind, const Measure& service) {
    const auto& calls = service.calls;
    settle(logind);
    const pid_t logindPid = ownerPid(kLogind);
    const double before = processorSeconds(logindPid);
    sd_bus* bus = nullptr;
    sd_bus_new(&bus);
    sd_bus_set_address(bus, std::getenv("DBUS_SYSTEM_BUS_ADDRESS"));
    sd_bus_set_bus_client(bus, 1);
    sd_bus_negotiate_fds(bus, 1);
    sd_bus_start(bus);
    sd_bus_message* reply = nullptr;
    sd_bus_call_method(bus, kLogind, kPath, kManager, "Inhibit", nullptr, &reply, "ssss", "shutdown", "floor",
                       "benchmark", "delay");
    int received = -1;
    sd_bus_message_read(reply, "h", &received);
    const int lock = fcntl(received, F_DUPFD_CLOEXEC, 3);
    sd_bus_message_unref(reply);
    bool noticed = false;
    sd_bus_slot* match = nullptr;
    sd_bus_match_signal(
        bus, &match, kLogind, kPath, kManager, "PrepareForShutdown",
        [](sd_bus_message*, void* flag, sd_bus_error*) {
            *static_cast<bool*>(flag) = true;
            return 0;
        },
        &noticed);

    BusMonitor monitor({kLogind, "org.freedesktop.systemd1"}, kManager);
    rebootFromElsewhere();
    while (!noticed) {
        if (sd_bus_process(bus, nullptr) == 0) sd_bus_wait(bus, UINT64_MAX);
    }
    if (service.flushed > 0) {
        sd_bus_call_method(bus, kLogind, kPath, kManager, "FlushDevices", nullptr, nullptr, "b", 0);
    }
    std::size_t sent = 0;
    std::size_t answered = 0;
    const auto count = [](sd_bus_message*, void* n, sd_bus_error*) {
        ++*static_cast<std::size_t*>(n);
        return 0;
    };
    while (answered < calls.size()) {
        while (sent < calls.size() && sent - answered < 120) {
            sd_bus_call_method_async(bus, nullptr, kLogind, kPath, kManager, "AttachDevice", count, &answered, "ssb",
                                     calls[sent].first.c_str(), calls[sent].second.c_str(), 0);
            ++sent;
        }
        if (sd_bus_process(bus, nullptr) == 0) sd_bus_wait(bus, UINT64_MAX);
    }
    close(lock);
    monitor.waitFor("PrepareForShutdown", "false", 120s);
    sd_bus_slot_unref(match);
    sd_bus_flush_close_unref(bus);
    Measure m = measure(monitor);
    m.logindSeconds = processorSeconds(logindPid) - before;
    return m;
}

// The value that `share` of the values do not exceed (nearest rank).
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::min(values.size(), std::max<std::size_t>(rank, 1)) - 1];
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--morvsvc") {
        morvsvcBinary = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--morvsvc PATH] ROUNDS BED...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    RealLogind logind(std::vector<std::string>(argv + 2, argv + argc));
    std::vector<double> ours, floors, ratios, loads, rebootCalls, logindOurs, logindFloors;
    // The floor replays the service's calls; a first service round, not
    // counted, gives them to the first round that starts with the floor.
    Measure service = serviceRound(logind);
    for (int round = 1; round <= rounds; ++round) {
        const bool floorFirst = round % 2 == 0;
        Measure bare;
        if (floorFirst) bare = floorRound(logind, service);
        service = serviceRound(logind);
        if (!floorFirst) bare = floorRound(logind, service);
        const double rebootCall = rebootCallRound(logind);
        const double load = loadAverage();
        const double ratio = service.seconds / bare.seconds;
        std::printf("round %d (%s first): %zu flush + %zu attachments, service %.3f s, floor %.3f s, ratio %.2f, "
                    "logind's processor time %.2f s (service) %.2f s (floor), reboot call %.3f s, load %.1f\n",
                    round, floorFirst ? "floor" : "service", service.flushed, service.attached, service.seconds,
                    bare.seconds, ratio, service.logindSeconds, bare.logindSeconds, rebootCall, load);
        std::fflush(stdout);
        ours.push_back(service.seconds);
        floors.push_back(bare.seconds);
        ratios.push_back(ratio);
        rebootCalls.push_back(rebootCall);
        loads.push_back(load);
        logindOurs.push_back(service.logindSeconds);
        logindFloors.push_back(bare.logindSeconds);
    }
    std::printf("%d rounds, %zu flush + %zu attachments: ratio median %.2f, p90 %.2f; service median %.3f s, "
                "p90 %.3f s; floor median %.3f s, p90 %.3f s; logind's processor time median %.2f s (service) "
                "%.2f s (floor); reboot call median %.3f s; load median %.1f (%.1f to %.1f)\n",
                rounds, service.flushed, service.attached, median(ratios), percentile(ratios, 0.9), median(ours),
                percentile(ours, 0.9), median(floors), percentile(floors, 0.9), median(logindOurs),
                median(logindFloors), median(rebootCalls), median(loads), percentile(loads, 0),
                percentile(loads, 1));
    return 0;
}
