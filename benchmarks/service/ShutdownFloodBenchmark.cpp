// How soon the service answers logind's own PrepareForShutdown while local
// users flood it with forged ones: logind waits for the delay lock at most
// 5 s, and a service that answers later attaches no seats. Run by hand:
//
//   tests/harness/with-private-bus.sh -- build-bench/benchmarks/service/service_shutdown_flood_benchmark [FLOODERS] [ROUNDS] [MORVSVC]
//
// Defaults: 1 flooding process, 5 rounds, the morvsvc built beside it
// (another build's binary can be given to compare). Each round starts the
// service anew beside the logind stand-in. The flooding processes run as
// nobody and send PrepareForShutdown(true) straight to both of the service's
// connections as fast as the bus takes them; after 1.5 s of that, with the
// flood going on, the stand-in sends logind's own. Measured: from then until
// the service has released its lock and ended (it ends right after the
// release), at most 60 s; and the service's peak memory.

#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Harness.hpp"
#include "BenchmarkProcesses.hpp"
#include "SafeEnvironment.hpp"

using namespace orvel::test;
using namespace orvel::bench;
using Clock = std::chrono::steady_clock;

namespace {

// One flooding process: as nobody, forged signals to the names until killed.
[[noreturn]] void flood(const std::vector<std::string>& names) {
    becomeNobody();
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        _exit(1);
    }
    for (unsigned long i = 0;; ++i) {
        sd_bus_message* signal = nullptr;
        sd_bus_message_new_signal(bus, &signal, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForShutdown");
        sd_bus_message_set_destination(signal, names[i % names.size()].c_str());
        sd_bus_message_append(signal, "b", 1);
        sd_bus_send(bus, signal, nullptr);
        sd_bus_message_unref(signal);
        if (i % 16 == 15) {
            sd_bus_flush(bus);
        }
    }
}

struct Round {
    double ms = -1;  // -1: not within the limit
    double peak = 0;
};

Round runRound(const std::string& morvsvc, StandinControl& logind, int flooders) {
    ChildProcess service({morvsvc});
    if (!waitUntilServing(service)) {
        std::fprintf(stderr, "morvsvc did not start:\n%s", service.output().c_str());
        std::exit(1);
    }
    const std::vector<std::string> names = busNamesOfProcess(service.pid());
    std::vector<pid_t> children;
    for (int i = 0; i < flooders; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            flood(names);
        }
        children.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    Round round;
    const auto start = Clock::now();
    logind.emitPrepareForShutdown(true);
    while (Clock::now() < start + std::chrono::seconds(60)) {
        round.peak = std::max(round.peak, peakMiB(service.pid()));
        if (!service.running()) {
            round.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (pid_t pid : children) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    requireSafeEnvironment();
    const int flooders = argc > 1 ? std::atoi(argv[1]) : 1;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::string morvsvc = argc > 3 ? argv[3] : MORVSVC_BINARY;

    LogindStandin logind;
    std::printf("%d flooding process(es) as nobody; logind's own PrepareForShutdown after 1.5 s of flood\n\n",
                flooders);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const unsigned releasedBefore = logind.control().releases();
        const Round round = runRound(morvsvc, logind.control(), flooders);
        // The stand-in sees the closed lock a moment after the service closed it.
        bool released = false;
        for (int wait = 0; wait < 100 && !released; ++wait) {
            released = logind.control().releases() > releasedBefore;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (round.ms < 0) {
            std::printf("round %d: not released within 60 s; peak RSS %.0f MiB\n", i + 1, round.peak);
            continue;
        }
        times.push_back(round.ms);
        std::printf("round %d: lock %s, service ended %.1f ms after logind's signal; peak RSS %.0f MiB\n", i + 1,
                    released ? "released" : "NOT released", round.ms, round.peak);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::printf("\nmedian %.1f ms, max %.1f ms over %zu of %d rounds\n", times[times.size() / 2], times.back(),
                    times.size(), rounds);
    }
    return 0;
}
