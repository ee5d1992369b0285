// How long root waits for its calls while unprivileged clients flood the
// service, how many of root's calls fail, and what the flood costs the
// service (CPU and page faults per answered call, peak memory). Run by hand:
//
//   tests/harness/with-private-bus.sh -- build-bench/benchmarks/service/service_flood_benchmark [--packaged-policy] [MODE] [CLIENTS] [MIB] [SAMPLES] [MORVSVC]
//
// MODE is what the flooding clients send, again and again:
//   write_file   write_file calls of MIB MiB beyond the size limit, one
//                connection per client (the default; 8 clients, 30 MiB)
//   save_config  save_config texts of MIB MiB, each call from a connection
//                of its own (as 6 clients of 31 MiB, just within the bus's
//                32 MiB, show)
//   read_config  read_config with 64 calls in flight per client, with a
//                stored configuration of MIB MiB (as 2 clients of 3.6 MiB);
//                root calls create_dir instead of read_config
//   unread       read_config calls, a few every millisecond, whose replies
//                are never read, one connection per client, with a stored
//                configuration of MIB MiB (as 1, 2 or 16 clients of 3.6 MiB);
//                root and an administrator (the user daemon in the group
//                sudo) call create_dir, both at once
// With --packaged-policy the bus is one configured like Debian's system bus
// with the packaging's bus policy (and the same policy for the plain peer's
// name); without it, the wrapper's bus, which lets anyone call anything.
// SAMPLES (default 200) of root's call are taken, first on an idle service,
// then under the flood (for 10 s at least, so that a hundred calls or so
// are counted, at most 60 s); MORVSVC defaults to the morvsvc built beside
// it (another build's binary can be given to compare). The flooding clients
// run as nobody. The same flood then goes to a plain peer on the same bus
// that refuses every change at once: what the bus itself takes to carry the
// flood, which no service can go below.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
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

enum class Mode { WriteFile, SaveConfig, ReadConfig, Unread };

// The administrators' group that the service is started with and that the
// packaging's policy lets through.
constexpr const char* kAdminGroup = "sudo";

// Counts an answered call on countFd; ends the client when the benchmark has gone.
void countAnswer(int countFd) {
    const char done = 1;
    if (write(countFd, &done, 1) != 1) {
        _exit(0);
    }
}

sd_bus* openBus() {
    sd_bus* bus = nullptr;
    if (const int r = sd_bus_open_system(&bus); r < 0) {
        std::fprintf(stderr, "flooding client: no system bus: %s\n", std::strerror(-r));
        _exit(1);
    }
    return bus;
}

void callAndCount(sd_bus* bus, sd_bus_message* call, int countFd) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    if (const int r = sd_bus_call(bus, call, 120 * 1000000ULL, &error, &reply); r < 0 && !error.name) {
        std::fprintf(stderr, "flooding client: %s\n", std::strerror(-r));
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    countAnswer(countFd);
}

int countReply(sd_bus_message* reply, void* countFd, sd_bus_error*);

// Sends one more read_config whose reply countReply counts (and replaces).
void sendReadConfig(sd_bus* bus, const char* destination, int* countFd) {
    sd_bus_message* call = nullptr;
    sd_bus_message_new_method_call(bus, &call, destination, com::tavolab::kServiceObjectPath,
                                   com::tavolab::kServiceInterfaceName, "read_config");
    sd_bus_call_async(bus, nullptr, call, countReply, countFd, 120 * 1000000ULL);
    sd_bus_message_unref(call);
}

const char* gDestination = nullptr;

int countReply(sd_bus_message* reply, void* countFd, sd_bus_error*) {
    countAnswer(*static_cast<int*>(countFd));
    sendReadConfig(sd_bus_message_get_bus(reply), gDestination, static_cast<int*>(countFd));
    return 1;
}

// Never reads what comes back: each call sent writes one byte to countFd.
[[noreturn]] void floodUnread(const char* destination, int countFd) {
    sd_bus* bus = openBus();
    const char* unique = nullptr;
    sd_bus_get_unique_name(bus, &unique);
    for (;;) {
        for (int i = 0; i < 4; ++i) {
            sd_bus_message* call = nullptr;
            std::uint64_t cookie = 0;
            sd_bus_message_new_method_call(bus, &call, destination, com::tavolab::kServiceObjectPath,
                                           com::tavolab::kServiceInterfaceName, "read_config");
            sd_bus_send(bus, call, &cookie);
            sd_bus_message_unref(call);
            countAnswer(countFd);
        }
        sd_bus_flush(bus);
        usleep(1000);
    }
}

// One flooding client: as nobody, the mode's calls of `bytes` bytes to
// `destination` again and again until killed. Each answered call writes one
// byte to countFd.
[[noreturn]] void flood(Mode mode, const char* destination, std::size_t bytes, int countFd) {
    becomeNobody();
    if (mode == Mode::Unread) {
        floodUnread(destination, countFd);
    }
    if (mode == Mode::ReadConfig) {
        constexpr int kInFlight = 64;
        gDestination = destination;
        sd_bus* bus = openBus();
        static int fd = countFd;
        for (int i = 0; i < kInFlight; ++i) {
            sendReadConfig(bus, destination, &fd);
        }
        for (;;) {
            if (sd_bus_process(bus, nullptr) == 0) {
                sd_bus_wait(bus, UINT64_MAX);
            }
        }
    }
    const std::vector<std::uint8_t> data(bytes, 'x');
    const std::string text = "{\"Pad\":\"" + std::string(bytes > 10 ? bytes - 10 : 0, 'x') + "\"}";
    const std::string path = std::string(std::getenv("MORVSVC_DATA_ROOT")) + "/flood";
    sd_bus* kept = mode == Mode::WriteFile ? openBus() : nullptr;
    for (;;) {
        sd_bus* bus = kept != nullptr ? kept : openBus();
        sd_bus_message* call = nullptr;
        sd_bus_message_new_method_call(bus, &call, destination, com::tavolab::kServiceObjectPath,
                                       com::tavolab::kServiceInterfaceName,
                                       mode == Mode::WriteFile ? "write_file" : "save_config");
        if (mode == Mode::WriteFile) {
            sd_bus_message_append(call, "sb", path.c_str(), 0);
            sd_bus_message_append_array(call, 'y', data.data(), data.size());
        } else {
            sd_bus_message_append(call, "s", text.c_str());
        }
        callAndCount(bus, call, countFd);
        sd_bus_message_unref(call);
        if (bus != kept) {
            sd_bus_flush_close_unref(bus);
        }
    }
}

// The plain peer, in a process of its own: read_config gives the text,
// create_dir succeeds, write_file and save_config are refused without a look
// at their arguments.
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
    object->registerMethod(com::tavolab::kServiceInterfaceName, "save_config", "s", "", [](sdbus::MethodCall call) {
        call.createErrorReply(sdbus::Error(com::tavolab::kServiceErrorName, "not authorized")).send();
    });
    object->registerMethod(com::tavolab::kServiceInterfaceName, "create_dir", "sb", "", [](sdbus::MethodCall call) {
        call.createReply().send();
    });
    object->finishRegistration();
    connection->enterEventLoop();
    _exit(0);
}

std::string madePath() { return std::string(std::getenv("MORVSVC_DATA_ROOT")) + "/made"; }

// The administrator's create_dir, every 5 ms until killed; each call's time
// in ms (negative when it failed) goes to latencyFd as a double.
[[noreturn]] void administratorCalls(const char* destination, gid_t adminGroup, int latencyFd) {
    becomeAdministrator(adminGroup);
    sd_bus* bus = openBus();
    const std::string path = madePath();
    for (;;) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const auto start = Clock::now();
        const int r = sd_bus_call_method(bus, destination, com::tavolab::kServiceObjectPath,
                                         com::tavolab::kServiceInterfaceName, "create_dir", &error, &reply, "sb",
                                         path.c_str(), 0);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (r < 0) {
            std::fprintf(stderr, "administrator's call: %s\n", error.message ? error.message : std::strerror(-r));
            ms = -ms;
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (write(latencyFd, &ms, sizeof ms) != sizeof ms) {
            _exit(0);
        }
        usleep(5000);
    }
}

// The bytes read from the pipe: what it holds now when it is non-blocking,
// else all until its writers are gone.
long countWritten(int fd) {
    long count = 0;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        count += n;
    }
    return count;
}

struct Latencies {
    std::vector<double> ms;
    int failed = 0;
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
    Bench(Mode mode, int clients, std::size_t bytes, int samples, gid_t adminGroup)
        : mode_(mode), clients_(clients), bytes_(bytes), samples_(samples), adminGroup_(adminGroup) {}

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
                flood(mode_, target.busName, bytes_, counts[1]);
            }
            flooders.push_back(pid);
        }
        close(counts[1]);
        fcntl(counts[0], F_SETFL, O_NONBLOCK);
        // Every client has its first call on the way; what was answered
        // meanwhile is not counted.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        countWritten(counts[0]);
        int latencies[2] = {-1, -1};
        pid_t administrator = -1;
        if (mode_ == Mode::Unread) {
            if (pipe(latencies) != 0) {
                std::exit(1);
            }
            // A minute of calls, read only once root's samples are taken.
            fcntl(latencies[1], F_SETPIPE_SZ, 1 << 20);
            administrator = fork();
            if (administrator == 0) {
                close(latencies[0]);
                administratorCalls(target.busName, adminGroup_, latencies[1]);
            }
            close(latencies[1]);
        }
        // Counted as they come: a client that waited on a full count would
        // send less.
        fcntl(counts[0], F_SETFL, 0);
        long answered = 0;
        std::thread counter([&] { answered = countWritten(counts[0]); });
        const Usage before = usageOf(target.pid);
        const auto start = Clock::now();
        // Long enough for about a hundred calls, whatever the samples take.
        printRow(mode_ == Mode::Unread ? "  root, flooded" : "  under the flood",
                 sample(*root, std::chrono::seconds(10)));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const Usage after = usageOf(target.pid);
        if (administrator > 0) {
            kill(administrator, SIGKILL);
            waitpid(administrator, nullptr, 0);
            printRow("  administrator", readLatencies(latencies[0]));
            close(latencies[0]);
        }
        const double cpu = after.cpuSeconds - before.cpuSeconds;
        const auto faults = static_cast<double>(after.minorFaults - before.minorFaults);
        for (pid_t pid : flooders) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        counter.join();
        close(counts[0]);
        const double calls = answered > 0 ? static_cast<double>(answered) : 1.0;
        std::printf("  flood: %ld calls %s in %.1f s; CPU %.2f s (%.1f ms per call, %.0f page faults per call); "
                    "peak RSS %.0f MiB\n\n",
                    answered, mode_ == Mode::Unread ? "sent" : "answered", seconds, cpu, 1000.0 * cpu / calls,
                    faults / calls, peakMiB(target.pid));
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
                if (mode_ == Mode::ReadConfig || mode_ == Mode::Unread) {
                    root.callMethod("create_dir")
                        .onInterface(com::tavolab::kServiceInterfaceName)
                        .withArguments(madePath(), false);
                } else {
                    std::string config;
                    root.callMethod("read_config")
                        .onInterface(com::tavolab::kServiceInterfaceName)
                        .storeResultsTo(config);
                }
            } catch (const sdbus::Error& e) {
                ++result.failed;
                std::fprintf(stderr, "root's call: %s\n", e.what());
            }
            result.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return result;
    }

    static Latencies readLatencies(int fd) {
        Latencies result;
        double ms = 0;
        while (read(fd, &ms, sizeof ms) == sizeof ms) {
            result.failed += ms < 0 ? 1 : 0;
            result.ms.push_back(std::abs(ms));
        }
        return result;
    }

    static void printRow(const char* what, const Latencies& l) {
        std::printf("%-20s %8zu %7d %9.2f %9.2f %9.2f %9.2f\n", what, l.ms.size(), l.failed, l.at(0.5), l.at(0.9),
                    l.at(0.99), l.at(1.0));
    }

    Mode mode_;
    int clients_;
    std::size_t bytes_;
    int samples_;
    gid_t adminGroup_;
};

// The packaging's policy with the plain peer's name in the service's place.
std::string peerPolicy() {
    std::ifstream in(MORVSVC_BUS_POLICY);
    std::string policy((std::istreambuf_iterator<char>(in)), {});
    const std::string service = com::tavolab::kServiceBusName;
    for (auto at = policy.find(service); at != std::string::npos; at = policy.find(service, at)) {
        policy.replace(at, service.size(), kPeerName);
    }
    const std::string path = testTmp() + "/peer-policy.conf";
    std::ofstream(path) << policy;
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    const bool packagedPolicy = argc > 1 && std::strcmp(argv[1], "--packaged-policy") == 0;
    const char* const program = argv[0];
    if (packagedPolicy) {
        --argc;
        ++argv;
    }
    const std::string modeName = argc > 1 ? argv[1] : "write_file";
    Mode mode = Mode::WriteFile;
    if (modeName == "save_config") {
        mode = Mode::SaveConfig;
    } else if (modeName == "read_config") {
        mode = Mode::ReadConfig;
    } else if (modeName == "unread") {
        mode = Mode::Unread;
    } else if (modeName != "write_file") {
        std::fprintf(stderr,
                     "usage: %s [--packaged-policy] [write_file|save_config|read_config|unread] [CLIENTS] [MIB] "
                     "[SAMPLES] [MORVSVC]\n",
                     program);
        return 2;
    }
    requireSafeEnvironment();
    const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
    const double mib = argc > 3 ? std::strtod(argv[3], nullptr) : 30;
    const auto bytes = static_cast<std::size_t>(mib * 1048576.0);
    const int samples = argc > 4 ? std::atoi(argv[4]) : 200;
    const std::string morvsvc = argc > 5 ? argv[5] : MORVSVC_BINARY;

    std::string config = R"({"MaxTerminals":4,"ServiceEnabled":1,"Devices":[)";
    // read_config's flood reads a stored configuration of the size asked for.
    const std::size_t devices = mode == Mode::ReadConfig || mode == Mode::Unread ? bytes / 80 : 40;
    for (std::size_t i = 0; i < devices; ++i) {
        config += (i ? "," : "") + std::string(R"({"Path":"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-)") +
                  std::to_string(i) + R"(","StationsMask":2})";
    }
    config += R"(],"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":"s3cret"}]})";
    const group* admins = getgrnam(kAdminGroup);
    if (admins == nullptr) {
        std::fprintf(stderr, "no group %s for the administrator\n", kAdminGroup);
        return 1;
    }
    std::unique_ptr<SystemLikeBus> systemLikeBus;
    if (packagedPolicy) {
        systemLikeBus = std::make_unique<SystemLikeBus>(std::vector<std::string>{MORVSVC_BUS_POLICY, peerPolicy()});
    }
    // Started first, while this process has no threads yet: every later fork is clean.
    const pid_t peer = startPlainPeer(config);

    LogindStandin logind;
    PolkitStandin polkit(false);
    ChildProcess service({morvsvc}, {std::string("MORVSVC_ADMIN_GROUP=") + kAdminGroup});
    if (!waitUntilServing(service) || !waitForBusName(kPeerName)) {
        std::fprintf(stderr, "morvsvc or the peer did not start:\n%s", service.output().c_str());
        return 1;
    }
    {
        auto connection = sdbus::createSystemBusConnection();
        auto proxy = sdbus::createProxy(*connection, com::tavolab::kServiceBusName, com::tavolab::kServiceObjectPath);
        proxy->callMethod("save_config").onInterface(com::tavolab::kServiceInterfaceName).withArguments(config);
    }

    std::printf("%d clients as nobody, %s of %.1f MiB each; root's %s (configuration of %zu bytes); %s\n\n", clients,
                modeName.c_str(), mib, mode == Mode::ReadConfig || mode == Mode::Unread ? "create_dir" : "read_config",
                config.size(), packagedPolicy ? "the packaging's bus policy" : "a bus that lets anyone call");
    std::printf("%-20s %8s %7s %9s %9s %9s %9s\n", "root's call", "samples", "failed", "p50 ms", "p90 ms", "p99 ms",
                "max ms");
    Bench bench(mode, clients, bytes, samples, admins->gr_gid);
    bench.run({"morvsvc", com::tavolab::kServiceBusName, service.pid()});
    std::printf("  morvsvc still running: %s\n\n", service.running() ? "yes" : "no");
    bench.run({"plain peer, refusing at once (the bus's own share)", kPeerName, peer});

    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    return 0;
}
