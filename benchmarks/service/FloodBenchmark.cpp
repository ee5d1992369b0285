// How long root waits for read_config while unprivileged clients flood the
// service with write_file calls beyond its size limit, and what the flood
// costs the service (CPU and page faults per answered call, peak memory).
// Run by hand:
//
//   tests/harness/with-private-bus.sh -- build-bench/benchmarks/service/service_flood_benchmark [CLIENTS] [MIB] [SAMPLES] [MORVSVC]
//
// Defaults: 8 clients, 30 MiB per call, 200 samples of root's read_config
// (60 s at most), first on an idle service, then under the flood (for 10 s
// at least, so that a hundred calls or so are counted); the morvsvc
// built beside it (another build's binary can be given to compare). The
// flooding clients run as nobody, each with a bus connection of its own and
// one call at a time. The same flood then goes to a plain peer on the same
// bus that refuses every write_file at once: what the bus itself takes to
// carry the flood, which no service can go below.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>
#include <systemd/sd-bus.h>

#include "Harness.hpp"
#include "BenchmarkProcesses.hpp"
#include "SafeEnvironment.hpp"
#include "morvsvc/WireNames.hpp"

using namespace orvel::test;
using namespace orvel::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPeerName = "com.tavolab.bench.peer";

// One flooding client: as nobody, write_file of `bytes` bytes to
// `destination` again and again until killed. Each answered call writes one
// byte to countFd.
[[noreturn]] void flood(const char* destination, std::size_t bytes, int countFd) {
    becomeNobody();
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_system(&bus); r < 0) {
        std::fprintf(stderr, "flooding client: no system bus: %s\n", std::strerror(-r));
        _exit(1);
    }
    const std::vector<std::uint8_t> data(bytes, 'x');
    const std::string path = std::string(std::getenv("MORVSVC_DATA_ROOT")) + "/flood";
    for (;;) {
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(bus, &call, destination, com::tavolab::kServiceObjectPath,
                                       com::tavolab::kServiceInterfaceName, "write_file");
        sd_bus_message_append(call, "sb", path.c_str(), 0);
        sd_bus_message_append_array(call, 'y', data.data(), data.size());
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        if (const int r = sd_bus_call(bus, call, 120 * 1000000ULL, &error, &reply); r < 0 && !error.name) {
            std::fprintf(stderr, "flooding client: %s\n", std::strerror(-r));
        }
        sd_bus_message_unref(reply);
        sd_bus_message_unref(call);
        sd_bus_error_free(&error);
        const char done = 1;
        if (write(countFd, &done, 1) != 1) {
            _exit(0);
        }
    }
}

// The plain peer, in a process of its own: read_config gives the text,
// write_file is refused without a look at its arguments.
pid_t startPlainPeer(const std::string& config) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto connection = sdbus::createSystemBusConnection(kPeerName);
    auto object = sdbus::createObject(*connection, com::tavolab::kServiceObjectPath);
    object->registerMethod(com::tavolab::kServiceInterfaceName, "read_config", "", "s", [&](sdbus::MethodCall call) {
        auto reply = call.createReply();
        reply << config;
        reply.send();
    });
    object->registerMethod(com::tavolab::kServiceInterfaceName, "write_file", "sbay", "", [](sdbus::MethodCall call) {
        call.createErrorReply(sdbus::Error(com::tavolab::kServiceErrorName, "too large")).send();
    });
    object->finishRegistration();
    connection->enterEventLoop();
    _exit(0);
}

long drainCount(int fd) {
    long count = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        count += n;
    }
    return count;
}

struct Latencies {
    std::vector<double> ms;
    double at(double quantile) const {
        if (ms.empty()) return 0;
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto index = static_cast<std::size_t>(quantile * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
};

struct Target {
    const char* title;
    const char* busName;
    pid_t pid;
};

class Bench {
public:
    Bench(int clients, std::size_t bytes, int samples) : clients_(clients), bytes_(bytes), samples_(samples) {}

    void run(const Target& target) {
        auto connection = sdbus::createSystemBusConnection();
        connection->setMethodCallTimeout(std::chrono::seconds(120));
        auto root = sdbus::createProxy(*connection, target.busName, com::tavolab::kServiceObjectPath);
        std::printf("%s\n", target.title);
        printRow("  idle", sample(*root, std::chrono::seconds(0)));

        int counts[2];
        if (pipe(counts) != 0) {
            std::exit(1);
        }
        std::vector<pid_t> flooders;
        for (int i = 0; i < clients_; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(counts[0]);
                flood(target.busName, bytes_, counts[1]);
            }
            flooders.push_back(pid);
        }
        close(counts[1]);
        fcntl(counts[0], F_SETFL, O_NONBLOCK);
        // Every client has its first call on the way; what was answered
        // meanwhile is not counted.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        drainCount(counts[0]);
        const Usage before = usageOf(target.pid);
        const auto start = Clock::now();
        // Long enough for about a hundred calls, whatever the samples take.
        printRow("  under the flood", sample(*root, std::chrono::seconds(10)));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Usage after = usageOf(target.pid);
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        const auto faults = static_cast<double>(after.minorFaults - before.minorFaults);
        for (pid_t pid : flooders) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        const long answered = drainCount(counts[0]);
        close(counts[0]);
        const double calls = answered > 0 ? static_cast<double>(answered) : 1.0;
        std::printf("  flood: %ld calls answered in %.1f s; CPU %.2f s (%.1f ms per call, %.0f page faults per call); "
                    "peak RSS %.0f MiB\n\n",
                    answered, seconds, cpu, 1000.0 * cpu / calls, faults / calls, peakMiB(target.pid));
    }

private:
    // At least the samples asked for and at least `minimum` long, at most a minute.
    Latencies sample(sdbus::IProxy& root, std::chrono::seconds minimum) {
        Latencies result;
        const auto begun = Clock::now();
        const auto end = begun + std::chrono::seconds(60);
        for (int i = 0; (i < samples_ || Clock::now() < begun + minimum) && Clock::now() < end; ++i) {
            const auto start = Clock::now();
            try {
                std::string config;
                root.callMethod("read_config").onInterface(com::tavolab::kServiceInterfaceName).storeResultsTo(config);
            } catch (const sdbus::Error& e) {
                std::fprintf(stderr, "read_config: %s\n", e.what());
            }
            result.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return result;
    }

    static void printRow(const char* what, const Latencies& l) {
        std::printf("%-20s %8zu %9.2f %9.2f %9.2f %9.2f\n", what, l.ms.size(), l.at(0.5), l.at(0.9), l.at(0.99),
                    l.at(1.0));
    }

    int clients_;
    std::size_t bytes_;
    int samples_;
};

}  // namespace

int main(int argc, char** argv) {
    requireSafeEnvironment();
    const int clients = argc > 1 ? std::atoi(argv[1]) : 8;
    const std::size_t bytes = (argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 30) << 20;
    const int samples = argc > 3 ? std::atoi(argv[3]) : 200;
    const std::string morvsvc = argc > 4 ? argv[4] : MORVSVC_BINARY;

    std::string config = R"({"MaxTerminals":4,"ServiceEnabled":1,"Devices":[)";
    for (int i = 0; i < 40; ++i) {
        config += (i ? "," : "") + std::string(R"({"Path":"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-)") +
                  std::to_string(i) + R"(","StationsMask":2})";
    }
    config += R"(],"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":"s3cret"}]})";
    // Started first, while this process has no threads yet: every later fork is clean.
    const pid_t peer = startPlainPeer(config);

    LogindStandin logind;
    PolkitStandin polkit(false);
    ChildProcess service({morvsvc});
    if (!waitUntilServing(service) || !waitForBusName(kPeerName)) {
        std::fprintf(stderr, "morvsvc or the peer did not start:\n%s", service.output().c_str());
        return 1;
    }
    {
        auto connection = sdbus::createSystemBusConnection();
        auto proxy = sdbus::createProxy(*connection, com::tavolab::kServiceBusName, com::tavolab::kServiceObjectPath);
        proxy->callMethod("save_config").onInterface(com::tavolab::kServiceInterfaceName).withArguments(config);
    }

    std::printf("%d clients as nobody, write_file of %zu MiB each; root's read_config (%zu bytes)\n\n", clients,
                bytes >> 20, config.size());
    std::printf("%-20s %8s %9s %9s %9s %9s\n", "read_config", "samples", "p50 ms", "p90 ms", "p99 ms", "max ms");
    Bench bench(clients, bytes, samples);
    bench.run({"morvsvc", com::tavolab::kServiceBusName, service.pid()});
    std::printf("  morvsvc still running: %s\n\n", service.running() ? "yes" : "no");
    bench.run({"plain peer, refusing at once (the bus's own share)", kPeerName, peer});

    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    return 0;
}
