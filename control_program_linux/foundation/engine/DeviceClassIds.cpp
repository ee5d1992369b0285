/*
 * Converts between the engine's 16-byte identifiers and QUuid, and checks at compile time the
 * header's text parsing.
 */
#include "foundation/engine/DeviceClassIds.h"

#include <cstring>

namespace DevClassIds {

// Wrong field offsets in fromText would make the table-derived value differ from this literal and
// stop the build.
static_assert(UUID_DEVINTERFACE_USB_HUB == QUuid(0xf18a0e88, 0xc30c, 0x11d0, 0x88, 0x15, 0x00, 0xa0, 0xc9, 0x06, 0xbe, 0xd8),
              "the identifier text is parsed field by field");

QUuid toQUuid(const ORVEL_GUID& guid) {
    return QUuid::fromRfc4122(QByteArray::fromRawData(reinterpret_cast<const char*>(guid.Bytes), sizeof guid.Bytes));
}

ORVEL_GUID toOrvelGuid(const QUuid& uuid) {
    ORVEL_GUID guid{};
    const QByteArray bytes = uuid.toRfc4122();
    std::memcpy(guid.Bytes, bytes.constData(), sizeof guid.Bytes);
    return guid;
}

}  // namespace DevClassIds
