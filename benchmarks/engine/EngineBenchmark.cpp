// What the control program's once-a-second poll and an apply cost the engine
// on a large machine: linking a batch of USB records below their hubs, and
// printing and reading back the configuration text.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "UsbParentLinks.hpp"

namespace {

// A tree of hubs, four levels deep, with an input device on every port.
ORVEL_DEVICE* usbBatch(int records) {
    ORVEL_DEVICE* first = nullptr;
    ORVEL_DEVICE** link = &first;
    for (int i = 0; i < records; ++i) {
        std::string path = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
        for (int level = i; level > 0; level /= 4) {
            path += "/1-" + std::to_string(level % 4 + 1);
        }
        const bool hub = i % 2 == 0;
        if (!hub) {
            path += "/input/input" + std::to_string(i);
        }
        ORVEL_DEVICE* d = morvqvAllocateOrvelDevice("device", path.c_str(), nullptr, 0);
        d->ClassGuid = hub ? UUID_DEVINTERFACE_USB_HUB : UUID_DEVINTERFACE_KEYBOARD;
        *link = d;
        link = &d->NextInBatch;
    }
    return first;
}

void appendAndLinkParents(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ORVEL_DEVICE* batch = usbBatch(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        appendNewOrvelDevicesToFullList(batch);
        relinkUsbParents(DeviceListFirst, nullptr);
        state.PauseTiming();
        freeDeviceChain(DeviceListFirst);
        DeviceListFirst = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(appendAndLinkParents)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

void configTextRoundTrip(benchmark::State& state) {
    std::string text = R"({"MaxTerminals":32,"Devices":[)";
    for (int i = 0; i < state.range(0); ++i) {
        text += std::string(i ? "," : "") + R"({"Path":"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-)" +
                std::to_string(i) + R"(","StationsMask":1})";
    }
    text += R"(],"Terminals":[{"index":1,"DefaultUserName":"user","DefaultPassword":"secret"}]})";
    MorvqvSettings& settings = *MorvqvSettings::instance();
    for (auto _ : state) {
        const auto value = parseConfigText(text);
        settings.parseFromJson(*value, 12);
        benchmark::DoNotOptimize(settings.configText());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(configTextRoundTrip)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
