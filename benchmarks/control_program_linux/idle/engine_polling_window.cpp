// The yardstick for orvelctl's polls: a bare Qt Widgets window with the real
// engine (libmorvqv.so) behind it, polled as the control program polls it and
// nothing more. The device list is asked for changes every second, the
// records it hands back as removed are freed; every 100 ms the engine's clock
// is read and each listed record's last activity with it. Each poll re-arms
// itself when done, as the control program's do.
#include "OqvExports.hpp"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace {

constexpr int kDevChangesPeriodMs = 1000;
constexpr int kDevActivityPeriodMs = 100;

void checkDevChanges() {
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    if (QueryDeviceListUpdates(&added, &removed)) {
        while (removed) {
            ORVEL_DEVICE* next = removed->Next;
            OqvLocalFree(removed);
            removed = next;
        }
    }
}

// How many records were active at the last poll: kept, so that the reads
// are what the control program's are, a value used.
int activeRecords = 0;

void checkDevActivity() {
    const std::uint32_t now = OqvGetTickCount();
    int active = 0;
    for (const ORVEL_DEVICE* record = DeviceListFirst; record; record = record->Next) {
        // The engine's watcher thread stores it as it runs.
        const std::uint32_t tick = __atomic_load_n(&record->LastActivityTick, __ATOMIC_RELAXED);
        if (tick != 0 && std::uint32_t(now - tick) < 5)
            ++active;
    }
    activeRecords = active;
}

}  // namespace

int main(int argc, char** argv) {
    if (!OqvInitialize(nullptr))
        return 1;
    // Drawn in raster only, as orvelctl's windows are: without it the window
    // loads the OpenGL driver stack, tens of MB that orvelctl never has.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("engine polling window");
    window.resize(640, 480);
    // The control program takes the whole list before its window is shown.
    checkDevChanges();
    QTimer changes;
    changes.setSingleShot(true);
    changes.setInterval(kDevChangesPeriodMs);
    QObject::connect(&changes, &QTimer::timeout, [&changes] {
        checkDevChanges();
        changes.start();
    });
    QTimer activity;
    activity.setSingleShot(true);
    activity.setInterval(kDevActivityPeriodMs);
    QObject::connect(&activity, &QTimer::timeout, [&activity] {
        checkDevActivity();
        activity.start();
    });
    window.show();
    changes.start();
    activity.start();
    const int status = app.exec();
    OqvUninitialize();
    return status;
}
