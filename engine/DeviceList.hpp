#pragma once

// The engine's device records and the global device list DeviceListFirst.

#include <cstddef>
#include <string>
#include <string_view>

#include "morvqv/orvel_abi.h"

// Base directory of USB device paths.
extern const char* const usbSysfsDevicesDir;

// One zero-filled block: the 128-byte head, extraBytes, then NUL-terminated
// copies of the three texts (an absent text still takes one byte and its
// pointer stays NULL). Freed in one piece with free(). NULL when out of memory.
ORVEL_DEVICE* morvqvAllocateOrvelDevice(const char* name, const char* path, const char* devNode,
                                        std::size_t extraBytes);

// A name as a record holds it: at most 255 bytes, as the kernel names input
// devices, cut where a character begins.
std::string recordName(std::string_view text);

// Links a batch (chained through NextInBatch) through Next and appends it to
// the device list.
void appendNewOrvelDevicesToFullList(ORVEL_DEVICE* batch);
// Unlinks every record of a batch from the device list without freeing it.
void removeLeftOrvelDevicesFromFullList(ORVEL_DEVICE* batch);
// The first record of the device list whose Path equals the text, or NULL.
ORVEL_DEVICE* locateOrvelDeviceInFullListByPath(const char* path);

// Frees every record of a list chained through Next.
void freeDeviceChain(ORVEL_DEVICE* first);

bool sameClass(const ORVEL_GUID& a, const ORVEL_GUID& b);
inline bool isClass(const ORVEL_DEVICE* device, const ORVEL_GUID& classGuid) {
    return sameClass(device->ClassGuid, classGuid);
}
