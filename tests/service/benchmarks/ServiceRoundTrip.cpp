// Prints how long read_config and save_config take over the bus, beside a
// bare sd-bus peer on the same bus whose methods take a text and give it
// back: per call on average, read_config's p50 and p99, and read_config's
// throughput (calls a second, one after the other). Ratios are morvsvc's
// over the peer's (for throughput the peer's over morvsvc's, so that below
// 1.0 is better for all). Run by hand:
//   tests/harness/with-private-bus.sh -- build/tests/service/service_roundtrip_benchmark

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"
#include "morvsvc/MorvSvcProxy.hpp"
#include "SafeEnvironment.hpp"

using namespace orvel::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kPeerName = "com.tavolab.bench.peer";

struct Timings {
    std::vector<double> us;  // each call's
    double total = 0;        // all of them, in seconds

    double mean() const { return 1e6 * total / static_cast<double>(us.size()); }
    double at(double quantile) const {
        auto sorted = us;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1,
                               static_cast<std::size_t>(quantile * static_cast<double>(sorted.size() - 1) + 0.5))];
    }
    double perSecond() const { return static_cast<double>(us.size()) / total; }
};

template <typename Call>
Timings time(int rounds, Call call) {
    call();  // warm up
    Timings t;
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        const auto begun = Clock::now();
        call();
        t.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begun).count());
    }
    t.total = std::chrono::duration<double>(Clock::now() - start).count();
    return t;
}

// The bare peer: Take(s) keeps the text, Give() returns it; plain sd-bus, in a thread of its own.
class BarePeer {
public:
    BarePeer() {
        sd_bus_open_system(&bus_);
        sd_bus_add_object_vtable(bus_, nullptr, "/peer", "com.tavolab.bench", kVtable, this);
        sd_bus_request_name(bus_, kPeerName, 0);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(bus_, nullptr) == 0) {
                    sd_bus_wait(bus_, 100000);
                }
            }
        });
    }
    ~BarePeer() {
        stop_ = true;
        thread_.join();
        sd_bus_flush_close_unref(bus_);
    }

private:
    static int take(sd_bus_message* m, void* self, sd_bus_error*) {
        const char* text = nullptr;
        sd_bus_message_read_basic(m, 's', &text);
        static_cast<BarePeer*>(self)->held_ = text;
        return sd_bus_reply_method_return(m, "");
    }
    static int give(sd_bus_message* m, void* self, sd_bus_error*) {
        return sd_bus_reply_method_return(m, "s", static_cast<BarePeer*>(self)->held_.c_str());
    }
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Take", "s", "", take, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Give", "", "s", give, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    std::string held_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main() {
    requireSafeEnvironment();
    LogindStandin logind;
    ChildProcess service({MORVSVC_BINARY});
    if (!service.waitForOutput("Enterind event loop") || !waitForBusName("com.tavolab.morvsvc")) {
        std::fprintf(stderr, "morvsvc did not start:\n%s", service.output().c_str());
        return 1;
    }
    BarePeer peer;
    waitForBusName(kPeerName);

    auto plainConnection = sdbus::createSystemBusConnection();
    auto plain = sdbus::createProxy(*plainConnection, kPeerName, "/peer");
    com::tavolab::MorvSvcProxy client;

    std::printf("%10s %10s %10s %6s | %10s %10s %6s | %9s %9s %6s | %9s %9s %6s | %8s %8s %6s\n", "bytes",
                "save us", "peer us", "ratio", "read us", "peer us", "ratio", "read p50", "peer p50", "ratio",
                "read p99", "peer p99", "ratio", "read/s", "peer/s", "ratio");
    for (std::size_t size : {256u, 4096u, 65536u, 1048576u, 3774873u}) {
        const std::string text = "{\"Pad\":\"" + std::string(size - 10, 'x') + "\"}";
        const int rounds = size >= 1048576 ? 100 : 1000;
        const Timings save = time(rounds, [&] { client.save_config(text); });
        const Timings take = time(rounds, [&] {
            plain->callMethod("Take").onInterface("com.tavolab.bench").withArguments(text);
        });
        const Timings read = time(rounds, [&] { client.read_config(); });
        const Timings give = time(rounds, [&] {
            std::string s;
            plain->callMethod("Give").onInterface("com.tavolab.bench").storeResultsTo(s);
        });
        std::printf("%10zu %10.1f %10.1f %6.2f | %10.1f %10.1f %6.2f | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f | %8.0f "
                    "%8.0f %6.2f\n",
                    text.size(), save.mean(), take.mean(), save.mean() / take.mean(), read.mean(), give.mean(),
                    read.mean() / give.mean(), read.at(0.5), give.at(0.5), read.at(0.5) / give.at(0.5),
                    read.at(0.99), give.at(0.99), read.at(0.99) / give.at(0.99), read.perSecond(), give.perSecond(),
                    give.perSecond() / read.perSecond());
    }
    return 0;
}
