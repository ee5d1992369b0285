// A host of the real engine that ends on signals as orvelctl does: it starts
// a keyboard blinking, says so, runs its event loop until a signal ends it,
// and then puts the engine down, as orvelctl's main does.
//   ending_signals_host [--stuck-ending] KEYBOARD_SYSPATH
// With --stuck-ending it says "ending" once its event loop is over and then
// never ends on its own, as a program whose put-down hangs.
#include "foundation/lifecycle/EndingSignals.h"

#include "OqvExports.hpp"

#include <QCoreApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const ORVEL_DEVICE* listed(const std::string& path) {
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        if (d->Path && path == d->Path) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const bool stuckEnding = argc == 3 && std::string(argv[1]) == "--stuck-ending";
    if (stuckEnding) {
        argv[1] = argv[2];
        argc = 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [--stuck-ending] KEYBOARD_SYSPATH\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    EndingSignals ending;
    OqvInitialize(nullptr);
    const ORVEL_DEVICE* keyboard = nullptr;
    for (int poll = 0; poll < 600 && !keyboard; ++poll) {
        ORVEL_DEVICE* added = nullptr;
        ORVEL_DEVICE* removed = nullptr;
        QueryDeviceListUpdates(&added, &removed);
        while (removed) {
            ORVEL_DEVICE* next = removed->NextInBatch;
            OqvLocalFree(removed);
            removed = next;
        }
        keyboard = listed(argv[1]);
        if (!keyboard) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!keyboard || !IndicateDevice(keyboard, false)) {
        std::fprintf(stderr, "%s does not blink\n", argv[1]);
        OqvUninitialize();
        return 2;
    }
    std::printf("blinking\n");
    std::fflush(stdout);
    const int code = ending.received() ? 0 : app.exec();
    if (stuckEnding) {
        std::printf("ending\n");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    }
    OqvUninitialize();
    return code;
}
