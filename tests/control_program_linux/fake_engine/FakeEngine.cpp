// A stand-in for libmorvqv that tests script: it exports the engine's names
// with the engine's layouts and hands out what the test queued.

#include "FakeEngineControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// Marks the test-only exports as C names visible outside the shared library, as the engine's own
// exports are.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Only '0'-'9' and lower-case 'a'-'f' are read; any other character counts as 0.
constexpr unsigned hexDigit(char c) {
    return (c >= '0' && c <= '9') ? unsigned(c - '0') : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10) : 0u;
}

// Skips dashes and reads two hex digits per byte, stopping after 16 bytes even if text goes on.
constexpr ORVEL_GUID guidFromText(const char* text) {
    ORVEL_GUID guid{};
    int byte = 0;
    for (int i = 0; text[i] && byte < 16;) {
        if (text[i] == '-') {
            ++i;
            continue;
        }
        guid.Bytes[byte++] = uint8_t(hexDigit(text[i]) * 16 + hexDigit(text[i + 1]));
        i += 2;
    }
    return guid;
}

// Looks the export name up in orvel::kClassIdentifiers and parses that entry's text; being
// constexpr, it can run while the exported constants below are initialized.
constexpr ORVEL_GUID guidOf(const char* exportName) {
    for (const auto& id : orvel::kClassIdentifiers) {
        const char* a = id.exportName;
        const char* b = exportName;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        // The loop stops at the first difference or at the end of a; equal characters here mean
        // both strings ended together, so only an exact match counts.
        if (*a == *b)
            return guidFromText(id.text);
    }
    return ORVEL_GUID{};
}

}  // namespace

extern "C" {
// Globals the program reads by name, as it would from the engine; fakeEngineReset zeroes
// OqvStatus, and the lists are built by QueryDeviceListUpdates and fakeEngineSetTerminals.
__attribute__((visibility("default"))) OQV_STATUS OqvStatus;
__attribute__((visibility("default"))) ORVEL_DEVICE* DeviceListFirst;
__attribute__((visibility("default"))) ORVEL_TERMINAL* TerminalsList;
// extern on a const with an initializer gives it external linkage, which a namespace-scope const
// would otherwise lack, so the program can bind to it by name.
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_USB_HUB = guidOf("UUID_DEVINTERFACE_USB_HUB");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_VIDEO_CAPTURE = guidOf("UUID_DEVINTERFACE_VIDEO_CAPTURE");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_AUDIO_CAPTURE = guidOf("UUID_DEVINTERFACE_AUDIO_CAPTURE");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_AUDIO_RENDER = guidOf("UUID_DEVINTERFACE_AUDIO_RENDER");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_MONITOR = guidOf("UUID_DEVINTERFACE_MONITOR");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_DISPLAY_ADAPTER = guidOf("UUID_DEVINTERFACE_DISPLAY_ADAPTER");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_HID = guidOf("UUID_DEVINTERFACE_HID");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_MOUSE = guidOf("UUID_DEVINTERFACE_MOUSE");
__attribute__((visibility("default"))) extern const ORVEL_GUID UUID_DEVINTERFACE_KEYBOARD = guidOf("UUID_DEVINTERFACE_KEYBOARD");
}  // extern "C"

namespace {

// What a test has queued or chosen for the next calls; fakeEngineReset puts every field back to
// these defaults, so OqvInitialize answers 1 and EnableServices succeeds unless a test says
// otherwise.
struct Script {
    std::vector<ORVEL_DEVICE*> added;
    std::vector<ORVEL_DEVICE*> removed;
    FakeEngineValidator validator = nullptr;
    int initializeResult = 1;
    int applyResult = 0;
    bool applyNeedReboot = false;
    bool enableResult = true;
    uint32_t tickCount = 0;
    // Each device that can indicate answers 1; the last call is kept.
    const ORVEL_DEVICE* indicatable = nullptr;
    const ORVEL_DEVICE* lastIndicated = nullptr;
    bool lastIndicateOn = false;
    std::string suppInfo;
    bool hasSuppInfo = false;
    bool adminResultScripted = false;
    int64_t adminResult = 0;
};

// What the fake has observed; handedOut holds every block the caller now owns and may pass to
// OqvLocalFree, which is how bad and double frees are told apart.
struct Record {
    std::map<std::string, int> calls;
    std::set<void*> handedOut;
    int freed = 0;
    int badFrees = 0;
    bool lastEnable = false;
    bool lastReboot = false;
    const ORVEL_DEVICE* lastValidated = nullptr;
    uint32_t lastValidatedMask = 0;
    uint32_t lastAdminContext = 0;
    std::vector<unsigned char> lastAdminData;
};

Script g_script;
Record g_record;
OqvAdminCallback g_callback = nullptr;
// The one buffer ValidateSettings returns a refused record in; each refusal overwrites it, and it
// is never in handedOut, so passing it to OqvLocalFree counts as a bad free.
ORVEL_DEVICE g_rejected;

void count(const char* name) { ++g_record.calls[name]; }

// Frees each record on the live list and leaves DeviceListFirst null.
void freeDeviceList() {
    while (DeviceListFirst) {
        ORVEL_DEVICE* next = DeviceListFirst->Next;
        std::free(DeviceListFirst);
        DeviceListFirst = next;
    }
}

void freeTerminalList() {
    while (TerminalsList) {
        ORVEL_TERMINAL* next = TerminalsList->Next;
        std::free(TerminalsList);
        TerminalsList = next;
    }
}

// Links a queue as a NextInBatch chain, oldest first.
ORVEL_DEVICE* chain(const std::vector<ORVEL_DEVICE*>& queue) {
    // Only NextInBatch is set here; QueryDeviceListUpdates copies it into Next afterwards.
    for (size_t i = 0; i < queue.size(); ++i)
        queue[i]->NextInBatch = i + 1 < queue.size() ? queue[i + 1] : nullptr;
    return queue.empty() ? nullptr : queue.front();
}

void unlink(ORVEL_DEVICE* device) {
    // Walking the link fields themselves removes the head the same way as any later record; a
    // device that is not on the list is left untouched.
    for (ORVEL_DEVICE** link = &DeviceListFirst; *link; link = &(*link)->Next) {
        if (*link == device) {
            *link = device->Next;
            return;
        }
    }
}

}  // namespace

FAKE_EXPORT int OqvInitialize(OqvAdminCallback callback) {
    count("OqvInitialize");
    g_callback = callback;
    return g_script.initializeResult;
}

FAKE_EXPORT void OqvUninitialize(void) {
    count("OqvUninitialize");
    g_callback = nullptr;
    freeDeviceList();
    freeTerminalList();
}

FAKE_EXPORT bool QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    count("QueryDeviceListUpdates");
    *added = chain(g_script.added);
    *removed = chain(g_script.removed);
    // Removed records leave the live list first, so the tail search below never stops on one;
    // their Next then walks the removed batch, and they become the caller's to free.
    for (ORVEL_DEVICE* device : g_script.removed) {
        unlink(device);
        device->Next = device->NextInBatch;
        g_record.handedOut.insert(device);
    }
    // The tail is found only after the removals, because unlinking can change which record is
    // last.
    ORVEL_DEVICE** tail = &DeviceListFirst;
    while (*tail)
        tail = &(*tail)->Next;
    for (ORVEL_DEVICE* device : g_script.added) {
        device->Next = device->NextInBatch;
    }
    *tail = *added;
    const bool changed = !g_script.added.empty() || !g_script.removed.empty();
    g_script.added.clear();
    g_script.removed.clear();
    return changed;
}

namespace {

// Compares the raw GUID bytes.
bool isClass(const ORVEL_DEVICE* device, const ORVEL_GUID& guid) {
    return std::memcmp(&device->ClassGuid, &guid, sizeof guid) == 0;
}

// Each step clears the lowest set bit, so 0b1010 takes two steps and yields 2.
int bitCount(uint32_t mask) {
    int bits = 0;
    for (; mask; mask &= mask - 1)
        ++bits;
    return bits;
}

// What the real engine refuses, so that no test passes on a mask that the
// engine would not take: the record that decides, or null. Its workplaces are
// the terminal records (twelve when there are none).
const ORVEL_DEVICE* refusedByEngineRules(const ORVEL_DEVICE* device, uint32_t mask) {
    // With three terminal records all is 0b111 = 7; with none it is 0xFFF. From 32 records up all
    // bits are set, since 1u << 32 is undefined.
    unsigned workplaces = 0;
    for (const ORVEL_TERMINAL* t = TerminalsList; t; t = t->Next)
        ++workplaces;
    const uint32_t all = workplaces == 0 ? 0xFFFu : workplaces >= 32 ? 0xFFFFFFFFu : (1u << workplaces) - 1;
    const bool hub = isClass(device, UUID_DEVINTERFACE_USB_HUB);
    const bool display = isClass(device, UUID_DEVINTERFACE_DISPLAY_ADAPTER);
    // A mask of 5 with all = 7 passes this check but fails the next one for any record except a
    // hub, and even a hub only when the mask equals all.
    if (mask == 0 || (mask & ~all) != 0)
        return device;
    if (bitCount(mask) > 1 && !(hub && mask == all))
        return device;
    // A boot display adapter may only be given workplace 1; other display adapters are accepted
    // from here on, whatever their parents.
    if (display && (device->u.Display.Flags & ORVEL_DISPLAY_FLAG_BOOT_VGA) && mask != 1)
        return device;
    if (display)
        return nullptr;
    // Below a hub that is not shared with all workplaces, the top-most such
    // hub decides.
    const ORVEL_DEVICE* deciding = nullptr;
    // The loop goes all the way up and keeps overwriting deciding, so the top-most hub not shared
    // with all workplaces wins. With all = 7, a device below a hub with mask 2 is refused with
    // mask 1, and the hub is returned.
    for (const ORVEL_DEVICE* above = device->Parent; above; above = above->Parent) {
        if (isClass(above, UUID_DEVINTERFACE_USB_HUB) && above->StationsMask != all)
            deciding = above;
    }
    return deciding && mask != deciding->StationsMask ? deciding : nullptr;
}

}  // namespace

// The device and mask are recorded even when device is null; *out is set false on every path.
FAKE_EXPORT const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, uint32_t stationsMask, bool* out) {
    count("ValidateSettings");
    g_record.lastValidated = device;
    g_record.lastValidatedMask = stationsMask;
    if (out)
        *out = false;
    if (!device)
        return nullptr;
    const ORVEL_DEVICE* rejected = refusedByEngineRules(device, stationsMask);
    // A test's own refusals come on top of the engine's.
    if (!rejected && g_script.validator && !g_script.validator(device, stationsMask))
        rejected = device;
    if (!rejected)
        return nullptr;
    // Only the record head is copied; its Name and Path still point at the strings behind the
    // original record. Next is cleared so the caller cannot walk from the copy into the live list.
    std::memcpy(&g_rejected, rejected, sizeof g_rejected);
    g_rejected.Next = nullptr;
    return &g_rejected;
}

FAKE_EXPORT int ApplySettings(bool* out) {
    count("ApplySettings");
    if (out)
        *out = g_script.applyNeedReboot;
    return g_script.applyResult;
}

FAKE_EXPORT bool EnableServices(bool enable, bool reboot) {
    count("EnableServices");
    g_record.lastEnable = enable;
    g_record.lastReboot = reboot;
    // As the real engine: the status block follows a switch that succeeded.
    if (g_script.enableResult) {
        // RebootPending is only ever set here and cleared only by fakeEngineReset, so one switch
        // without reboot leaves it set for the rest of the test.
        OqvStatus.ServiceEnabled = enable ? 1 : 0;
        if (!reboot)
            OqvStatus.RebootPending = 1;
    }
    return g_script.enableResult;
}

FAKE_EXPORT int64_t OqvCallAdmin(uint32_t context, void* data, uint64_t size) {
    count("OqvCallAdmin");
    g_record.lastAdminContext = context;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A null data pointer is recorded as no bytes, whatever size says.
    g_record.lastAdminData.assign(bytes, bytes + (data ? size : 0));
    if (g_script.adminResultScripted)
        return g_script.adminResult;
    // A scripted result takes precedence over the callback; with neither, the call answers 1.
    return g_callback ? g_callback(context, data, size) : 1;
}

FAKE_EXPORT void OqvLocalFree(void* pointer) {
    count("OqvLocalFree");
    // A null pointer is counted as a call but neither as a free nor as a bad free.
    if (!pointer)
        return;
    // A pointer not in handedOut, including one freed already, is counted and not freed, so a
    // double free never reaches std::free.
    if (g_record.handedOut.erase(pointer) == 0) {
        ++g_record.badFrees;
        return;
    }
    ++g_record.freed;
    std::free(pointer);
}

FAKE_EXPORT uint32_t OqvGetTickCount(void) {
    count("OqvGetTickCount");
    return g_script.tickCount;
}

FAKE_EXPORT int IndicateDevice(const ORVEL_DEVICE* device, bool on) {
    count("IndicateDevice");
    g_script.lastIndicated = device;
    g_script.lastIndicateOn = on;
    return device && device == g_script.indicatable ? 1 : 0;
}

FAKE_EXPORT void* GetSuppInfoBuffer(void) {
    count("GetSuppInfoBuffer");
    if (!g_script.hasSuppInfo)
        return nullptr;
    // Each call returns a new copy and registers it, so every buffer must be freed with
    // OqvLocalFree to bring the outstanding count back down.
    char* copy = strdup(g_script.suppInfo.c_str());
    g_record.handedOut.insert(copy);
    return copy;
}

#ifndef FAKE_ENGINE_WITHOUT_PATH_CAPS
FAKE_EXPORT int OqvGetSetPathCaps(void*) {
    count("OqvGetSetPathCaps");
    return 0;
}
#endif

// Frees the live lists, queued added records not yet reported, and every block still handed out,
// before the script and record are replaced by their defaults.
FAKE_EXPORT void fakeEngineReset(void) {
    freeDeviceList();
    freeTerminalList();
    for (ORVEL_DEVICE* device : g_script.added)
        std::free(device);
    for (void* block : g_record.handedOut)
        std::free(block);
    g_script = Script();
    g_record = Record();
    g_callback = nullptr;
    std::memset(&OqvStatus, 0, sizeof OqvStatus);
}

FAKE_EXPORT ORVEL_DEVICE* fakeEngineNewDevice(const char* classExportName, const char* name, const char* path,
                                              uint32_t stationsMask) {
    const size_t nameSize = name ? std::strlen(name) + 1 : 1;
    const size_t pathSize = path ? std::strlen(path) + 1 : 1;
    // One zeroed block: the head, then the name with its terminator, then the path with its
    // terminator, and one spare byte. Name "ab" with no path gives sizeof(ORVEL_DEVICE) + 3 + 1 +
    // 1 bytes; a missing string leaves its pointer null.
    auto* device = static_cast<ORVEL_DEVICE*>(std::calloc(1, sizeof(ORVEL_DEVICE) + nameSize + pathSize + 1));
    char* strings = reinterpret_cast<char*>(device + 1);
    if (name) {
        std::memcpy(strings, name, nameSize);
        device->Name = strings;
    }
    if (path) {
        std::memcpy(strings + nameSize, path, pathSize);
        device->Path = strings + nameSize;
    }
    device->ClassGuid = guidOf(classExportName);
    device->StationsMask = stationsMask;
    return device;
}

FAKE_EXPORT void fakeEngineQueueAdded(ORVEL_DEVICE* device) { g_script.added.push_back(device); }

FAKE_EXPORT void fakeEngineQueueRemoved(ORVEL_DEVICE* device) { g_script.removed.push_back(device); }

FAKE_EXPORT void fakeEngineSetTerminals(int count) {
    freeTerminalList();
    ORVEL_TERMINAL** tail = &TerminalsList;
    // Workplace indices start at 1; a count of zero or less leaves TerminalsList empty.
    for (int i = 1; i <= count; ++i) {
        auto* terminal = static_cast<ORVEL_TERMINAL*>(std::calloc(1, sizeof(ORVEL_TERMINAL)));
        terminal->index = uint32_t(i);
        *tail = terminal;
        tail = &terminal->Next;
    }
}

FAKE_EXPORT void fakeEngineSetValidator(FakeEngineValidator validator) { g_script.validator = validator; }
FAKE_EXPORT void fakeEngineSetInitializeResult(int result) { g_script.initializeResult = result; }
FAKE_EXPORT void fakeEngineSetApplyResult(int result, bool needReboot) {
    g_script.applyResult = result;
    g_script.applyNeedReboot = needReboot;
}
FAKE_EXPORT void fakeEngineSetEnableResult(bool result) { g_script.enableResult = result; }
FAKE_EXPORT void fakeEngineSetTickCount(uint32_t ticks) { g_script.tickCount = ticks; }

FAKE_EXPORT void fakeEngineSetIndicatable(const ORVEL_DEVICE* device) { g_script.indicatable = device; }

FAKE_EXPORT const ORVEL_DEVICE* fakeEngineLastIndicated(bool* on) {
    if (on)
        *on = g_script.lastIndicateOn;
    return g_script.lastIndicated;
}
FAKE_EXPORT void fakeEngineSetAdminResult(bool scripted, int64_t result) {
    g_script.adminResultScripted = scripted;
    g_script.adminResult = result;
}
FAKE_EXPORT void fakeEngineSetSuppInfo(const char* text) {
    g_script.hasSuppInfo = text != nullptr;
    g_script.suppInfo = text ? text : "";
}

FAKE_EXPORT int fakeEngineCallCount(const char* exportName) {
    // find, not operator[], so asking about a never-called export answers 0 without adding an
    // entry.
    auto it = g_record.calls.find(exportName);
    return it == g_record.calls.end() ? 0 : it->second;
}
FAKE_EXPORT int fakeEngineFreedCount(void) { return g_record.freed; }
FAKE_EXPORT int fakeEngineBadFreeCount(void) { return g_record.badFrees; }
FAKE_EXPORT int fakeEngineOutstandingCount(void) { return int(g_record.handedOut.size()); }

FAKE_EXPORT void fakeEngineLastEnableServices(bool* enable, bool* reboot) {
    *enable = g_record.lastEnable;
    *reboot = g_record.lastReboot;
}

FAKE_EXPORT const ORVEL_DEVICE* fakeEngineLastValidated(uint32_t* stationsMask) {
    if (stationsMask)
        *stationsMask = g_record.lastValidatedMask;
    return g_record.lastValidated;
}

FAKE_EXPORT OqvAdminCallback fakeEngineAdminCallback(void) { return g_callback; }

FAKE_EXPORT uint64_t fakeEngineLastAdminCall(uint32_t* context, void* data, uint64_t size) {
    if (context)
        *context = g_record.lastAdminContext;
    // At most size bytes are copied, but the full recorded length is returned, so a caller can
    // tell its buffer was too small.
    const uint64_t n = std::min<uint64_t>(size, g_record.lastAdminData.size());
    if (data && n)
        std::memcpy(data, g_record.lastAdminData.data(), n);
    return g_record.lastAdminData.size();
}
