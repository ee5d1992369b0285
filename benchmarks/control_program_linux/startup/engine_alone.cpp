// The engine's share of orvelctl's start-up, alone: OqvInitialize and the
// first poll, which waits for the engine's first pass, with no window
// between them. Run inside the machine (umockdev), with the service on the
// bus, as orvelctl is. Prints "engine N ms, R records".
#include "OqvExports.hpp"

#include <chrono>
#include <cstdio>

int main() {
    const auto start = std::chrono::steady_clock::now();
    if (!OqvInitialize(nullptr)) {
        std::fprintf(stderr, "OqvInitialize failed\n");
        return 1;
    }
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    QueryDeviceListUpdates(&added, &removed);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t records = 0;
    for (const ORVEL_DEVICE* record = DeviceListFirst; record; record = record->Next)
        ++records;
    std::printf("engine %.1f ms, %zu records\n", ms, records);
    OqvUninitialize();
    return 0;
}
