// Prints how long read_config and save_config take over the bus, as ratios
// to a plain method call carrying the same bytes on the same bus. Run by hand:
//   tests/harness/with-private-bus.sh -- build/tests/service/service_roundtrip_benchmark

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"
#include "morvsvc/MorvSvcProxy.hpp"
#include "SafeEnvironment.hpp"

using namespace orvel::test;
using Clock = std::chrono::steady_clock;

namespace {

template <typename Call>
double microsecondsPerCall(int rounds, Call call) {
    call();  // warm up
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        call();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

}  // namespace

int main() {
    requireSafeEnvironment();
    LogindStandin logind;
    ChildProcess service({MORVSVC_BINARY});
    if (!service.waitForOutput("Enterind event loop") || !waitForBusName("com.tavolab.morvsvc")) {
        std::fprintf(stderr, "morvsvc did not start:\n%s", service.output().c_str());
        return 1;
    }

    // The plain peer: a method taking a text and one returning it, nothing else.
    std::string held;
    auto peerConnection = sdbus::createSystemBusConnection("com.tavolab.bench.peer");
    auto peer = sdbus::createObject(*peerConnection, "/peer");
    peer->registerMethod("Take").onInterface("com.tavolab.bench").implementedAs([&](const std::string& s) { held = s; });
    peer->registerMethod("Give").onInterface("com.tavolab.bench").implementedAs([&]() { return held; });
    peer->finishRegistration();
    peerConnection->enterEventLoopAsync();

    auto plainConnection = sdbus::createSystemBusConnection();
    auto plain = sdbus::createProxy(*plainConnection, "com.tavolab.bench.peer", "/peer");
    com::tavolab::MorvSvcProxy client;

    std::printf("%10s %14s %14s %8s %14s %14s %8s\n", "bytes", "save_config us", "plain us", "ratio", "read_config us",
                "plain us", "ratio");
    for (std::size_t size : {256u, 4096u, 65536u, 1048576u}) {
        const std::string text = "{\"Pad\":\"" + std::string(size - 10, 'x') + "\"}";
        const int rounds = size >= 1048576 ? 20 : 200;
        const double save = microsecondsPerCall(rounds, [&] { client.save_config(text); });
        const double take = microsecondsPerCall(rounds, [&] {
            plain->callMethod("Take").onInterface("com.tavolab.bench").withArguments(text);
        });
        const double read = microsecondsPerCall(rounds, [&] { client.read_config(); });
        const double give = microsecondsPerCall(rounds, [&] {
            std::string s;
            plain->callMethod("Give").onInterface("com.tavolab.bench").storeResultsTo(s);
        });
        std::printf("%10zu %14.1f %14.1f %8.2f %14.1f %14.1f %8.2f\n", text.size(), save, take, save / take, read, give,
                    read / give);
    }
    peerConnection->leaveEventLoop();
    return 0;
}
