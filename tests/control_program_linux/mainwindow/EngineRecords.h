#pragma once

// Records on the fake engine's device list, laid out and handed over as the
// engine does: the device objects are built from them when the first main
// window enumerates the devices.

#include "FakeEngineControl.h"
#include "foundation/engine/OrvelqvLibSingleton.h"

#include <cstdint>

inline ORVEL_DEVICE* addRecord(const char* classExportName, const char* name, const char* path, std::uint32_t mask) {
    ORVEL_DEVICE* record = fakeEngineNewDevice(classExportName, name, path, mask);
    fakeEngineQueueAdded(record);
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    OrvelqvLibSingleton::getInstance()->QueryDeviceListUpdates(&added, &removed);
    return record;
}

// A display surface: output `output` of card `card`.
inline ORVEL_DEVICE* addSurface(const char* name, const char* path, std::uint16_t card, std::uint16_t output,
                                std::uint32_t mask) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_DISPLAY_ADAPTER", name, path, mask);
    record->u.Display.AdapterIndex = card;
    record->u.Display.OutputIndex = output;
    return record;
}

// A monitor on output `output` of card `card`.
inline ORVEL_DEVICE* addMonitor(const char* name, const char* path, std::uint16_t card, std::uint16_t output) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_MONITOR", name, path, 0);
    record->u.Monitor.AdapterIndex = card;
    record->u.Monitor.OutputIndex = output;
    record->u.Monitor.CurrentOutput = output;
    // The engine renames a monitor whose current name differs from its name.
    record->u.Monitor.CurrentName = record->Name;
    return record;
}
