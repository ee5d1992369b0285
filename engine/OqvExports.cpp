// The exported C interface. A C++ exception must never unwind into the host
// program, so every entry point catches everything and answers as a failure.

#include "OqvExports.hpp"

#include <cstdlib>
#include <type_traits>

#include "ActivityWatcher.hpp"
#include "OqvEngine.hpp"

// The host binds these through the pointer types of the shared header.
static_assert(std::is_same_v<decltype(&OqvInitialize), PFN_OqvInitialize>);
static_assert(std::is_same_v<decltype(&OqvUninitialize), PFN_OqvUninitialize>);
static_assert(std::is_same_v<decltype(&QueryDeviceListUpdates), PFN_QueryDeviceListUpdates>);
static_assert(std::is_same_v<decltype(&ValidateSettings), PFN_ValidateSettings>);
static_assert(std::is_same_v<decltype(&ApplySettings), PFN_ApplySettings>);
static_assert(std::is_same_v<decltype(&EnableServices), PFN_EnableServices>);
static_assert(std::is_same_v<decltype(&OqvCallAdmin), PFN_OqvCallAdmin>);
static_assert(std::is_same_v<decltype(&OqvLocalFree), PFN_OqvLocalFree>);
static_assert(std::is_same_v<decltype(&OqvGetTickCount), PFN_OqvGetTickCount>);
static_assert(std::is_same_v<decltype(&IndicateDevice), PFN_IndicateDevice>);
static_assert(std::is_same_v<decltype(&GetSuppInfoBuffer), PFN_GetSuppInfoBuffer>);
static_assert(std::is_same_v<decltype(&OqvGetSetPathCaps), PFN_OqvGetSetPathCaps>);

extern "C" {

int OqvInitialize(OqvAdminCallback callback) {
    try {
        return OqvEngine::instance()->initialize(callback);
    } catch (...) {
        // initialize answers 1 on success as well, so only this state lets the host see that it
        // failed.
        OqvStatus.SettingsState = OQV_SETTINGS_FAILED;
        return 1;
    }
}

void OqvUninitialize(void) {
    // There is no result to report a failure through, so an exception here is dropped.
    try {
        OqvEngine::instance()->uninitialize();
    } catch (...) {
    }
}

bool QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    try {
        return OqvEngine::instance()->queryDeviceListUpdates(added, removed);
    } catch (...) {
        // False reads as "nothing changed", and no records are handed over with it.
        return false;
    }
}

// There is no try here. validateSettings is noexcept, so an exception inside it ends the process
// at that boundary instead of unwinding into the host.
const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, uint32_t stationsMask, bool* out) {
    return OqvEngine::instance()->validateSettings(device, stationsMask, out);
}

int ApplySettings(bool* out) {
    try {
        return OqvEngine::instance()->applySettings(out);
    } catch (...) {
        // Cleared so that the host never reads a true left from before the call.
        if (out) {
            *out = false;
        }
        return 1;
    }
}

bool EnableServices(bool enable, bool reboot) {
    try {
        return OqvEngine::instance()->enableServices(enable, reboot);
    } catch (...) {
        // The host sees the same answer as for a switch that the service refused.
        return false;
    }
}

int64_t OqvCallAdmin(uint32_t context, void* data, uint64_t size) {
    try {
        return OqvEngine::instance()->callAdmin(context, data, size);
    } catch (...) {
        return 1;  // as when nobody handles the call
    }
}

// Memory the library allocates goes back through the same C heap here, not through the host's own
// allocator.
void OqvLocalFree(void* pointer) { std::free(pointer); }

uint32_t OqvGetTickCount(void) { return ActivityWatcher::tickCount(); }

int IndicateDevice(const ORVEL_DEVICE* device, bool on) {
    try {
        return OqvEngine::instance()->indicateDevice(device, on);
    } catch (...) {
        return 0;
    }
}

// There is no supplementary-info buffer, so the host always gets null.
void* GetSuppInfoBuffer(void) { return nullptr; }

// The argument is ignored and no path capabilities are reported.
int OqvGetSetPathCaps(void*) { return 0; }

}  // extern "C"
