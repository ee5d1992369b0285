/*
 * The binary interface between libmorvqv and the programs that load it.
 *
 * The engine exports these records, the status block, the two list heads and
 * nine class identifiers by name; the control program resolves them at run
 * time (the exports have C linkage, so a program in C can do the same) and
 * reads and writes the records in place. Every offset and size below is fixed
 * for x86-64 Linux and checked at compile time, in C as in C++, so every side
 * includes this one header and nothing copies it.
 */
#ifndef MORVQV_ORVEL_ABI_H
#define MORVQV_ORVEL_ABI_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
extern "C" {
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

/* A device-class identifier: the 16 bytes of a UUID in the order of its text. */
typedef struct ORVEL_GUID {
    uint8_t Bytes[16];
} ORVEL_GUID;

typedef struct ORVEL_DEVICE ORVEL_DEVICE;

typedef struct ORVEL_HUB_PART {
    uint32_t NumberOfPorts;
    uint16_t UsbVersion;
    uint8_t HubGuid[16];
    uint16_t VendorId;
    uint16_t ProductId;
    uint8_t Reserved[6];
} __attribute__((packed)) ORVEL_HUB_PART;

typedef struct ORVEL_DISPLAY_PART {
    char* OpenName;
    char* CurrentOpenName;
    uint16_t OutputIndex;
    uint16_t AdapterIndex;
    uint32_t Flags;
    uint8_t Reserved[8];
} ORVEL_DISPLAY_PART;

/* Bit of ORVEL_DISPLAY_PART.Flags: the output's card is the boot VGA device. */
#define ORVEL_DISPLAY_FLAG_BOOT_VGA 0x80000000u

typedef struct ORVEL_MONITOR_PART {
    char* CurrentName;
    uint16_t CurrentOutput;
    uint16_t ForcedOutput;
    uint16_t OutputIndex;
    uint16_t AdapterIndex;
    uint32_t MonitorOrder; /* the control program's order key; the engine leaves it 0 */
    uint8_t Reserved[12];
} ORVEL_MONITOR_PART;

/* HID devices other than keyboards and mice: game controllers, tablets and
 * touch devices, by their HID usage page and usage. */
typedef struct ORVEL_HID_PART {
    uint16_t Usage;
    uint16_t UsagePage;
    uint8_t Reserved[28];
} ORVEL_HID_PART;

typedef struct ORVEL_AUDIO_PART {
    uint32_t AcknowledgedStatus; /* audio outputs: the State the control program last took note of */
    uint32_t State; /* audio outputs: bit 0 active, bit 1 disabled, higher bits unplugged */
    /* The sound of a graphics card (its HDMI or DisplayPort audio, another
     * function of the card's PCI device): the card's AdapterIndex, as its
     * display records carry it, and its name inside the record's block; 0
     * and NULL for any other sound card. */
    uint16_t AdapterIndex;
    uint8_t Reserved1[2];
    uint32_t Level; /* audio inputs: current input level */
    const char* GraphicsCardName;
    uint8_t Reserved2[8];
} ORVEL_AUDIO_PART;

#define ORVEL_AUDIO_STATE_ACTIVE 0x1u
#define ORVEL_AUDIO_STATE_DISABLED 0x2u

struct ORVEL_DEVICE {
    ORVEL_DEVICE* Next;
    ORVEL_DEVICE* NextInBatch;
    uint8_t Reserved[16];
    ORVEL_GUID ClassGuid;
    char* Name;
    char* Path;
    uint32_t StationsMask;
    uint32_t LastActivityTick;
    ORVEL_DEVICE* Parent;
    uint32_t Address;
    uint32_t Flags; /* ORVEL_DEVICE_FLAG_ bits */
    char* DevNode;
    union {
        ORVEL_HUB_PART Hub;
        ORVEL_DISPLAY_PART Display;
        ORVEL_MONITOR_PART Monitor;
        ORVEL_HID_PART Hid;
        ORVEL_AUDIO_PART Audio;
        uint8_t Raw[32];
    } u;
};

/* Bit of ORVEL_DEVICE.Flags: logind can't give the device a seat of its own
 * (udev gave the input device, or the graphics card of a display output, no
 * ID_FOR_SEAT, as a device a program made through uinput or a virtual card
 * lies on no bus), so it stays with workplace 1 whatever its mask says. */
#define ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0 0x1u

#define ORVEL_TEXT_FIELD_SIZE 256

typedef struct ORVEL_TERMINAL ORVEL_TERMINAL;
struct ORVEL_TERMINAL {
    ORVEL_TERMINAL* Next;
    uint32_t index;
    char DefaultUserName[ORVEL_TEXT_FIELD_SIZE];
    char DefaultDomainName[ORVEL_TEXT_FIELD_SIZE];
    char DefaultPassword[ORVEL_TEXT_FIELD_SIZE];
    uint8_t IPAddress[4];
    uint8_t IPv6Address[16];
    uint32_t Affinity;
    uint32_t Reserved;
};

typedef struct OQV_STATUS {
    uint8_t ServiceEnabled;
    uint8_t AutoStart;
    uint8_t Reserved0[6];
    const char* VersionText;
    int32_t TerminalNumber;
    int32_t EngineState;
    const char* ErrorText;
    uint64_t SettingsState;
    uint8_t RebootPending;
    uint8_t StationsStarted;
    uint8_t Reserved1[2];
    int32_t CapabilityFlags;
    uint8_t Reserved2[8];
    uint32_t AllCpusMask;
    uint32_t Reserved3;
} OQV_STATUS;

/* OQV_STATUS.CapabilityFlags: what an engine can do beyond the basics. This
 * engine offers none of them. */
#define OQV_CAPABILITY_VIDEO_OUTPUTS 0x1    /* monitors can be forced onto other outputs */
#define OQV_CAPABILITY_WORKPLACE_START 0x2  /* a single workplace can be started or logged in again */
#define OQV_CAPABILITY_DISPLAY_CLONING 0x4  /* outputs can show the same picture */

/* OQV_STATUS.SettingsState */
#define OQV_SETTINGS_LOADING 1u
#define OQV_SETTINGS_LOADED 3u
#define OQV_SETTINGS_FAILED 4u

/* The admin callback handed to OqvInitialize and reached through OqvCallAdmin. */
typedef int64_t (*OqvAdminCallback)(uint32_t context, void* data, uint64_t size);

/* Prototypes of the exported functions, and pointer types for run-time binding.
 * They may be called from any thread and take their turns: one waits while
 * another runs. The records and lists they hand out are not locked; a host
 * that reads them on several threads keeps its own order. ValidateSettings'
 * rejected record is a copy of the calling thread's own. */
typedef int (*PFN_OqvInitialize)(OqvAdminCallback callback);
typedef void (*PFN_OqvUninitialize)(void);
typedef bool (*PFN_QueryDeviceListUpdates)(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
typedef const ORVEL_DEVICE* (*PFN_ValidateSettings)(const ORVEL_DEVICE* device, uint32_t stationsMask,
                                                    bool* out);
typedef int (*PFN_ApplySettings)(bool* out);
typedef bool (*PFN_EnableServices)(bool enable, bool reboot);
typedef int64_t (*PFN_OqvCallAdmin)(uint32_t context, void* data, uint64_t size);
typedef void (*PFN_OqvLocalFree)(void* pointer);
typedef uint32_t (*PFN_OqvGetTickCount)(void);
typedef int (*PFN_IndicateDevice)(const ORVEL_DEVICE* device, bool on);
typedef void* (*PFN_GetSuppInfoBuffer)(void);
typedef int (*PFN_OqvGetSetPathCaps)(void* data);

#ifdef __cplusplus
}  /* extern "C" */
#endif

/* The layout is the contract: a change here breaks every deployed pair. */
#ifdef __cplusplus
#define ORVEL_ABI_CHECK(cond) static_assert(cond, #cond)
#else
#define ORVEL_ABI_CHECK(cond) _Static_assert(cond, #cond)
#endif

ORVEL_ABI_CHECK(sizeof(void*) == 8);
ORVEL_ABI_CHECK(sizeof(ORVEL_GUID) == 16);

ORVEL_ABI_CHECK(sizeof(ORVEL_DEVICE) == 128);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Next) == 0);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, NextInBatch) == 8);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Reserved) == 16);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, ClassGuid) == 32);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Name) == 48);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Path) == 56);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, StationsMask) == 64);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, LastActivityTick) == 68);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Parent) == 72);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Address) == 80);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, Flags) == 84);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, DevNode) == 88);
ORVEL_ABI_CHECK(offsetof(ORVEL_DEVICE, u) == 96);

ORVEL_ABI_CHECK(sizeof(ORVEL_HUB_PART) == 32);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, NumberOfPorts) == 96);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, UsbVersion) == 100);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, HubGuid) == 102);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, VendorId) == 118);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, ProductId) == 120);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HUB_PART, Reserved) == 122);

ORVEL_ABI_CHECK(sizeof(ORVEL_DISPLAY_PART) == 32);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, OpenName) == 96);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, CurrentOpenName) == 104);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, OutputIndex) == 112);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, AdapterIndex) == 114);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, Flags) == 116);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_DISPLAY_PART, Reserved) == 120);

ORVEL_ABI_CHECK(sizeof(ORVEL_MONITOR_PART) == 32);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, CurrentName) == 96);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, CurrentOutput) == 104);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, ForcedOutput) == 106);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, OutputIndex) == 108);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, AdapterIndex) == 110);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, MonitorOrder) == 112);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_MONITOR_PART, Reserved) == 116);

ORVEL_ABI_CHECK(sizeof(ORVEL_HID_PART) == 32);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HID_PART, Usage) == 96);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HID_PART, UsagePage) == 98);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_HID_PART, Reserved) == 100);

ORVEL_ABI_CHECK(sizeof(ORVEL_AUDIO_PART) == 32);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_AUDIO_PART, AcknowledgedStatus) == 96);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_AUDIO_PART, State) == 100);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_AUDIO_PART, AdapterIndex) == 104);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_AUDIO_PART, Level) == 108);
ORVEL_ABI_CHECK(96 + offsetof(ORVEL_AUDIO_PART, GraphicsCardName) == 112);

ORVEL_ABI_CHECK(sizeof(ORVEL_TERMINAL) == 808);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, Next) == 0);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, index) == 8);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, DefaultUserName) == 12);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, DefaultDomainName) == 268);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, DefaultPassword) == 524);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, IPAddress) == 780);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, IPv6Address) == 784);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, Affinity) == 800);
ORVEL_ABI_CHECK(offsetof(ORVEL_TERMINAL, Reserved) == 804);

ORVEL_ABI_CHECK(sizeof(OQV_STATUS) == 64);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, ServiceEnabled) == 0);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, AutoStart) == 1);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, Reserved0) == 2);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, VersionText) == 8);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, TerminalNumber) == 16);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, EngineState) == 20);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, ErrorText) == 24);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, SettingsState) == 32);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, RebootPending) == 40);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, StationsStarted) == 41);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, Reserved1) == 42);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, CapabilityFlags) == 44);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, Reserved2) == 48);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, AllCpusMask) == 56);
ORVEL_ABI_CHECK(offsetof(OQV_STATUS, Reserved3) == 60);

#ifdef __cplusplus
/* The nine class identifiers, as the engine exports them. */
namespace orvel {
struct ClassIdentifier {
    const char* exportName;
    const char* text;
};
inline constexpr ClassIdentifier kClassIdentifiers[] = {
    {"UUID_DEVINTERFACE_USB_HUB", "f18a0e88-c30c-11d0-8815-00a0c906bed8"},
    {"UUID_DEVINTERFACE_VIDEO_CAPTURE", "eaca086a-320a-4b0e-850f-6ed61be1b612"},
    {"UUID_DEVINTERFACE_AUDIO_CAPTURE", "f3f459b9-597a-4f0a-9e46-71642eff8048"},
    {"UUID_DEVINTERFACE_AUDIO_RENDER", "b5b6dcec-79e1-483e-a46d-1e1f85eedf2f"},
    {"UUID_DEVINTERFACE_MONITOR", "e6f07b5f-ee97-4a90-b076-33f57bf4eaa7"},
    {"UUID_DEVINTERFACE_DISPLAY_ADAPTER", "5b45201d-f2f2-4f3b-85bb-30ff1f953599"},
    {"UUID_DEVINTERFACE_HID", "4d1e55b2-f16f-11cf-88cb-001111000030"},
    {"UUID_DEVINTERFACE_MOUSE", "378de44c-56ef-11d1-bc8c-00a0c91405dd"},
    {"UUID_DEVINTERFACE_KEYBOARD", "884b96c3-56ef-11d1-bc8c-00a0c91405dd"},
};
}  // namespace orvel
#endif

#endif /* MORVQV_ORVEL_ABI_H */
