// The engine's share of orvelctl's start-up, alone: OqvInitialize and the
// first poll, which waits for the engine's first pass, with no window
// between them. Run inside the machine (umockdev), with the service on the
// bus, as orvelctl is. Prints "engine N ms, R records, processor P ms" (the
// process's processor time by then, all its threads).
#include "OqvExports.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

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
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::size_t records = 0;
    for (const ORVEL_DEVICE* record = DeviceListFirst; record; record = record->Next)
        ++records;
    std::printf("engine %.1f ms, %zu records, processor %.1f ms\n", ms, records,
                double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    OqvUninitialize();
    return 0;
}
