#pragma once

// What a test can script and read back of the fake engine library. The fake
// exports the engine's own names from the engine's binary-interface header;
// these extra functions sit beside them.

#include <morvqv/orvel_abi.h>

extern "C" {

// Frees every record the fake owns and forgets scripts and counters.
void fakeEngineReset(void);

// A record laid out as the engine lays them out (one block, strings behind
// the head), not yet on any list. classExportName is one of the
// UUID_DEVINTERFACE_ names.
ORVEL_DEVICE* fakeEngineNewDevice(const char* classExportName, const char* name, const char* path,
                                  uint32_t stationsMask);

// The next QueryDeviceListUpdates reports these, in the order queued: added
// records go onto DeviceListFirst, removed ones come off it and belong to the
// caller, who frees each with OqvLocalFree.
void fakeEngineQueueAdded(ORVEL_DEVICE* device);
void fakeEngineQueueRemoved(ORVEL_DEVICE* device);

// TerminalsList becomes workplaces 1..count.
void fakeEngineSetTerminals(int count);

// ValidateSettings refuses what the real engine refuses (a mask of no or of
// unknown workplaces, several workplaces except all of them for a hub, the
// boot output beyond workplace 1, a device elsewhere than the hub above it
// that decides) and, on top, what the validator refuses.
typedef bool (*FakeEngineValidator)(const ORVEL_DEVICE* device, uint32_t stationsMask);
// NULL adds no refusal.
void fakeEngineSetValidator(FakeEngineValidator validator);

void fakeEngineSetInitializeResult(int result);
void fakeEngineSetApplyResult(int result, bool needReboot);
void fakeEngineSetEnableResult(bool result);
void fakeEngineSetTickCount(uint32_t ticks);
// The one device whose IndicateDevice answers 1, and the last call's arguments.
void fakeEngineSetIndicatable(const ORVEL_DEVICE* device);
const ORVEL_DEVICE* fakeEngineLastIndicated(bool* on);
// With scripted true, OqvCallAdmin answers result instead of passing the call
// to the program's admin callback.
void fakeEngineSetAdminResult(bool scripted, int64_t result);
// NULL: GetSuppInfoBuffer returns NULL; otherwise a fresh copy per call.
void fakeEngineSetSuppInfo(const char* text);

// How often an export was called, by its name.
int fakeEngineCallCount(const char* exportName);
// OqvLocalFree calls that freed a block the fake had handed out.
int fakeEngineFreedCount(void);
// OqvLocalFree calls with a pointer the fake did not hand out or that was
// freed already; such pointers are left alone.
int fakeEngineBadFreeCount(void);
// Blocks handed out and not freed yet.
int fakeEngineOutstandingCount(void);

void fakeEngineLastEnableServices(bool* enable, bool* reboot);
const ORVEL_DEVICE* fakeEngineLastValidated(uint32_t* stationsMask);
OqvAdminCallback fakeEngineAdminCallback(void);
// The context of the last OqvCallAdmin, and up to size bytes of its data;
// returns the size the call passed (0 before any call).
uint64_t fakeEngineLastAdminCall(uint32_t* context, void* data, uint64_t size);

}  // extern "C"
