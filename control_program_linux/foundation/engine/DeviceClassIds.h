#pragma once

#include <morvqv/orvel_abi.h>

#include <QUuid>

// The engine's device-class identifiers as QUuid values, taken at compile time
// from the table in the engine's binary-interface header, so both sides can
// never disagree. Constant-initialised: safe to use from other static
// initialisers.
namespace DevClassIds {
namespace detail {

constexpr unsigned hexDigit(char c) {
    return (c >= '0' && c <= '9')   ? unsigned(c - '0')
           : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
           : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                    : 0u;
}

constexpr unsigned hexField(const char* text, int pos, int len) {
    unsigned value = 0;
    for (int i = 0; i < len; ++i)
        value = value * 16 + hexDigit(text[pos + i]);
    return value;
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
constexpr QUuid fromText(const char* t) {
    return QUuid(hexField(t, 0, 8), ushort(hexField(t, 9, 4)), ushort(hexField(t, 14, 4)),
                 uchar(hexField(t, 19, 2)), uchar(hexField(t, 21, 2)), uchar(hexField(t, 24, 2)),
                 uchar(hexField(t, 26, 2)), uchar(hexField(t, 28, 2)), uchar(hexField(t, 30, 2)),
                 uchar(hexField(t, 32, 2)), uchar(hexField(t, 34, 2)));
}

constexpr bool sameText(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr QUuid byExportName(const char* exportName) {
    for (const auto& id : orvel::kClassIdentifiers) {
        if (sameText(id.exportName, exportName))
            return fromText(id.text);
    }
    return QUuid();
}

}  // namespace detail

inline constexpr QUuid UUID_DEVINTERFACE_USB_HUB = detail::byExportName("UUID_DEVINTERFACE_USB_HUB");
inline constexpr QUuid UUID_DEVINTERFACE_VIDEO_CAPTURE = detail::byExportName("UUID_DEVINTERFACE_VIDEO_CAPTURE");
inline constexpr QUuid UUID_DEVINTERFACE_AUDIO_CAPTURE = detail::byExportName("UUID_DEVINTERFACE_AUDIO_CAPTURE");
inline constexpr QUuid UUID_DEVINTERFACE_AUDIO_RENDER = detail::byExportName("UUID_DEVINTERFACE_AUDIO_RENDER");
inline constexpr QUuid UUID_DEVINTERFACE_MONITOR = detail::byExportName("UUID_DEVINTERFACE_MONITOR");
inline constexpr QUuid UUID_DEVINTERFACE_DISPLAY_ADAPTER = detail::byExportName("UUID_DEVINTERFACE_DISPLAY_ADAPTER");
inline constexpr QUuid UUID_DEVINTERFACE_HID = detail::byExportName("UUID_DEVINTERFACE_HID");
inline constexpr QUuid UUID_DEVINTERFACE_MOUSE = detail::byExportName("UUID_DEVINTERFACE_MOUSE");
inline constexpr QUuid UUID_DEVINTERFACE_KEYBOARD = detail::byExportName("UUID_DEVINTERFACE_KEYBOARD");

// The control program's own class for the computer itself; the engine has no
// records of it.
inline constexpr QUuid COMPUTER_CLASS = detail::fromText("bc4ceabc-ed57-4a58-896f-cf0e6af4bd53");

// Conversions between the engine's 16 bytes (in the order of the identifier's
// text) and QUuid.
QUuid toQUuid(const ORVEL_GUID& guid);
ORVEL_GUID toOrvelGuid(const QUuid& uuid);

}  // namespace DevClassIds
