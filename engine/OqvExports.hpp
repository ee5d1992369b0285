/*
 * Declares, with C linkage, the globals and entry points the host program reads and calls.
 * OqvStatus carries bytes the engine sets for the window, such as the settings state after a
 * failed initialize and the service mode and pending reboot after EnableServices. DeviceListFirst
 * and TerminalsList are the lists the engine builds: the workplaces at initialize, the devices
 * with each QueryDeviceListUpdates. Both are emptied again at uninitialize. The host calls
 * OqvInitialize first and OqvUninitialize last.
 */
#pragma once

// The names libmorvqv exports. Everything else in the library is hidden; the
// version script lists exactly these.

#include "morvqv/orvel_abi.h"

#define ORVEL_EXPORT __attribute__((visibility("default")))

extern "C" {

ORVEL_EXPORT extern OQV_STATUS OqvStatus;
ORVEL_EXPORT extern ORVEL_DEVICE* DeviceListFirst;
ORVEL_EXPORT extern ORVEL_TERMINAL* TerminalsList;

// The engine tells a record's kind by comparing its ClassGuid with these, for example hubs and
// display adapters when it checks a mask, and sound cards are given the render or capture one.
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_USB_HUB;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_VIDEO_CAPTURE;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_AUDIO_CAPTURE;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_AUDIO_RENDER;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_MONITOR;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_DISPLAY_ADAPTER;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_HID;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_MOUSE;
ORVEL_EXPORT extern const ORVEL_GUID UUID_DEVINTERFACE_KEYBOARD;

ORVEL_EXPORT int OqvInitialize(OqvAdminCallback callback);
ORVEL_EXPORT void OqvUninitialize(void);
ORVEL_EXPORT bool QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
ORVEL_EXPORT const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, uint32_t stationsMask, bool* out);
ORVEL_EXPORT int ApplySettings(bool* out);
ORVEL_EXPORT bool EnableServices(bool enable, bool reboot);
ORVEL_EXPORT int64_t OqvCallAdmin(uint32_t context, void* data, uint64_t size);
ORVEL_EXPORT void OqvLocalFree(void* pointer);
ORVEL_EXPORT uint32_t OqvGetTickCount(void);
ORVEL_EXPORT int IndicateDevice(const ORVEL_DEVICE* device, bool on);
ORVEL_EXPORT void* GetSuppInfoBuffer(void);
ORVEL_EXPORT int OqvGetSetPathCaps(void* data);

}  // extern "C"
