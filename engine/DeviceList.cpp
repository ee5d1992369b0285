/*
 * Keeps the engine's device records. Each record is one calloc'd block holding the record, caller
 * space, and its name, path and node texts. The records found so far form one list headed by
 * DeviceListFirst and chained through Next. Discovery hands over batches chained through
 * NextInBatch; appending links a batch through Next onto the list's tail, and removal unlinks a
 * batch's records again without freeing them. The class identifiers exported to C are built at
 * compile time from the shared text table.
 */
#include "DeviceList.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "ConfigJson.hpp"
#include "OqvExports.hpp"
#include "UdevEnumerator.hpp"

namespace {

constexpr std::uint8_t hexValue(char c) {
    // Precondition: c is a hex digit of either case, as the canonical texts hold.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}

// The bytes of a class identifier in the order of its canonical text, taken
// from the shared table by export name (an unknown name does not compile).
constexpr ORVEL_GUID classGuid(std::string_view exportName) {
    const char* text = nullptr;
    // The loop does not stop at a match, so the last entry with that export name is the one used.
    for (const orvel::ClassIdentifier& id : orvel::kClassIdentifiers) {
        if (exportName == id.exportName) {
            text = id.text;
        }
    }
    ORVEL_GUID guid{};
    int digit = 0;
    // Each of the 32 hex digits, with hyphens skipped, shifts into its byte's low nibble, so the
    // first digit of a pair ends up high. "1f" gives 0x1F.
    for (int i = 0; i < 36; ++i) {
        if (text[i] == '-') {
            continue;
        }
        guid.Bytes[digit / 2] = static_cast<std::uint8_t>(guid.Bytes[digit / 2] << 4 | hexValue(text[i]));
        ++digit;
    }
    return guid;
}

char* copyText(char*& cursor, const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    char* start = cursor;
    if (text) {
        std::memcpy(cursor, text, length);
    }
    // An absent text still advances the cursor by one byte, which calloc left zero. This keeps the
    // layout equal to the size counted by the allocator.
    cursor += length + 1;
    return text ? start : nullptr;
}

}  // namespace

// The constexpr copy makes the lookup happen at compile time.
#define ORVEL_CLASS_GUID(name)                            \
    static constexpr ORVEL_GUID name##_ = classGuid(#name); \
    const ORVEL_GUID name = name##_;

extern "C" {
OQV_STATUS OqvStatus = {};
ORVEL_DEVICE* DeviceListFirst = nullptr;
ORVEL_TERMINAL* TerminalsList = nullptr;

ORVEL_CLASS_GUID(UUID_DEVINTERFACE_USB_HUB)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_VIDEO_CAPTURE)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_AUDIO_CAPTURE)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_AUDIO_RENDER)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_MONITOR)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_DISPLAY_ADAPTER)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_HID)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_MOUSE)
ORVEL_CLASS_GUID(UUID_DEVINTERFACE_KEYBOARD)
}

const char* const usbSysfsDevicesDir = "/sys/bus/usb/devices";

bool sameClass(const ORVEL_GUID& a, const ORVEL_GUID& b) { return std::memcmp(a.Bytes, b.Bytes, 16) == 0; }

std::string recordName(std::string_view text) { return std::string(utf8Prefix(text, 255)); }

ORVEL_DEVICE* morvqvAllocateOrvelDevice(const char* name, const char* path, const char* devNode,
                                        std::size_t extraBytes) {
    const auto textSize = [](const char* text) { return (text ? std::strlen(text) : 0) + 1; };
    const std::size_t size = sizeof(ORVEL_DEVICE) + extraBytes + textSize(name) + textSize(path) + textSize(devNode);
    auto* device = static_cast<ORVEL_DEVICE*>(std::calloc(1, size));
    if (!device) {
        return nullptr;
    }
    // The texts follow the caller's extraBytes, in the order name, path, node. Every pointer
    // points into the same block, so one free() releases all of them.
    char* cursor = reinterpret_cast<char*>(device) + sizeof(ORVEL_DEVICE) + extraBytes;
    device->Name = copyText(cursor, name);
    device->Path = copyText(cursor, path);
    device->DevNode = copyText(cursor, devNode);
    return device;
}

void appendNewOrvelDevicesToFullList(ORVEL_DEVICE* batch) {
    if (!batch) {
        return;
    }
    // Next takes NextInBatch's value, so the batch's last record ends the full list.
    for (ORVEL_DEVICE* d = batch; d; d = d->NextInBatch) {
        d->Next = d->NextInBatch;
    }
    UdevEnumerator* log = UdevEnumerator::instance();
    if (log->logStream()) {
        log->logPrintf("appendNewOrvelDevicesToFullList:\n%s\n", "<<<<");
        log->printDevs(batch, false);
        log->logPrintf("%s\n", ">>>>");
    }
    // The full list is walked to its last link on every append. An empty list simply takes the
    // batch as its head.
    ORVEL_DEVICE** tail = &DeviceListFirst;
    while (*tail) {
        tail = &(*tail)->Next;
    }
    *tail = batch;
}

void removeLeftOrvelDevicesFromFullList(ORVEL_DEVICE* batch) {
    UdevEnumerator* log = UdevEnumerator::instance();
    if (log->logStream()) {
        log->logPrintf("removeLeftOrvelDevicesFromFullList:\n%s\n", "--[[");
        log->printDevs(batch, true);
        log->logPrintf("%s\n", "]]--");
    }
    // Each batch record is searched for in the whole list, and every occurrence is unlinked. The
    // record's own Next is left unchanged, and the scan stops once the list is empty.
    for (ORVEL_DEVICE* r = batch; r && DeviceListFirst; r = r->NextInBatch) {
        for (ORVEL_DEVICE** link = &DeviceListFirst; *link;) {
            if (*link == r) {
                *link = r->Next;
            } else {
                link = &(*link)->Next;
            }
        }
    }
}

ORVEL_DEVICE* locateOrvelDeviceInFullListByPath(const char* path) {
    if (!path) {
        return nullptr;
    }
    for (ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        if (d->Path && std::strcmp(d->Path, path) == 0) {
            return d;
        }
    }
    return nullptr;
}

void freeDeviceChain(ORVEL_DEVICE* first) {
    while (first) {
        // Next is read before the block is freed.
        ORVEL_DEVICE* next = first->Next;
        std::free(first);
        first = next;
    }
}
