/*
 * Builds, before main, the fixed tables the device layout and the workplace views read, and hands
 * out read-only references to them. The kind table maps a class identifier and an
 * on-every-workplace flag to an order, a line group and layout flags; qHash lets KindKey key the
 * QHash. The other tables map class identifiers to per-workplace values, workplace states to
 * resource pictures, and list picture sizes and the six hub-depth signs.
 */
#include "views/DevLayoutTables.h"

#include "foundation/engine/DeviceClassIds.h"

namespace DevLayoutTables {
namespace {

using namespace DevClassIds;

struct KindRow {
    QUuid classGuid;
    int flag;
    KindOrder order;
};

// Inserted in this order; the first row of a key wins.
QHash<KindKey, KindOrder> buildKindOrder() {
    // The columns are order, group and flags, which DevLayout::orderInfo reads as first, second
    // and third. Every flag-1 row has a higher order (120 or more) than every flag-0 row (110 at
    // most), so kinds present on every workplace sort after all per-workplace kinds.
    const KindRow rows[] = {
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, 0, {5, 10, 9}},
        {UUID_DEVINTERFACE_MONITOR, 0, {10, 10, 5}},
        {UUID_DEVINTERFACE_KEYBOARD, 0, {20, 20, 10}},
        {UUID_DEVINTERFACE_MOUSE, 0, {30, 20, 6}},
        {UUID_DEVINTERFACE_AUDIO_RENDER, 0, {40, 30, 10}},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, 0, {50, 30, 6}},
        {UUID_DEVINTERFACE_VIDEO_CAPTURE, 0, {60, 30, 6}},
        {UUID_DEVINTERFACE_HID, 0, {70, 30, 6}},
        {kOther1, 0, {80, 30, 6}},
        {kOther2, 0, {90, 30, 6}},
        {UUID_DEVINTERFACE_USB_HUB, 0, {100, 35, 10}},
        {kSharedDevicesHideout, 0, {110, 37, 15}},
        {kSharedDevicesHideout, 1, {120, 39, 15}},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, 1, {130, 40, 9}},
        {UUID_DEVINTERFACE_MONITOR, 1, {135, 40, 5}},
        {UUID_DEVINTERFACE_KEYBOARD, 1, {140, 50, 10}},
        {UUID_DEVINTERFACE_MOUSE, 1, {150, 50, 5}},
        {UUID_DEVINTERFACE_AUDIO_RENDER, 1, {160, 60, 10}},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, 1, {170, 60, 6}},
        {UUID_DEVINTERFACE_VIDEO_CAPTURE, 1, {180, 60, 6}},
        {UUID_DEVINTERFACE_HID, 1, {190, 60, 6}},
        {kOther1, 1, {200, 60, 6}},
        {kOther2, 1, {220, 60, 5}},
        {UUID_DEVINTERFACE_USB_HUB, 1, {230, 70, 10}},
    };
    QHash<KindKey, KindOrder> table;
    for (const KindRow& row : rows) {
        const KindKey key{row.classGuid, row.flag};
        // The contains check makes the first row of a key win; QHash::insert alone would let a
        // later row overwrite it.
        if (!table.contains(key)) {
            table.insert(key, row.order);
        }
    }
    return table;
}

// Built once during static initialization; kindOrderTable returns this same object.
const QHash<KindKey, KindOrder> kKindOrder = buildKindOrder();

const QMap<QUuid, int> kWorkplaceClassTables[3] = {
    {{UUID_DEVINTERFACE_DISPLAY_ADAPTER, 2}, {UUID_DEVINTERFACE_KEYBOARD, 2}, {UUID_DEVINTERFACE_MOUSE, 0}, {UUID_DEVINTERFACE_HID, 2}},
    {{UUID_DEVINTERFACE_DISPLAY_ADAPTER, 2}, {UUID_DEVINTERFACE_KEYBOARD, 2}, {UUID_DEVINTERFACE_MOUSE, 2}, {UUID_DEVINTERFACE_HID, 0}},
    {{UUID_DEVINTERFACE_DISPLAY_ADAPTER, 1}, {UUID_DEVINTERFACE_KEYBOARD, 0}, {UUID_DEVINTERFACE_MOUSE, 0}, {UUID_DEVINTERFACE_HID, 0}},
};

const QMap<int, QString> kStatePictures = {
    {0, QStringLiteral(":/images/TERMINAL_STATE_NOTUSABLE")},
    {1, QStringLiteral(":/images/TERMINAL_STATE_PARTIALLY_USABLE")},
    {2, QStringLiteral(":/images/TERMINAL_STATE_OK")},
    {-1, QStringLiteral(":/images/TERMINAL_STATE_OFF")},
};

const QVector<int> kImageSizes = {6, 6, 18, 6, 24, 12, 2, 2, 24, 3};

// Six signs indexed by connection level; DevNodeImage clamps deeper levels to the last one.
const QStringList kHubLevelPictures = {
    QStringLiteral(":images/sign/1lev.png"), QStringLiteral(":images/sign/2lev.png"),
    QStringLiteral(":images/sign/3lev.png"), QStringLiteral(":images/sign/4lev.png"),
    QStringLiteral(":images/sign/5lev.png"), QStringLiteral(":images/sign/6lev.png"),
};

}  // namespace

uint qHash(const KindKey& key, uint seed) {
    const QUuid& id = key.classGuid;
    // data2 and data3 are 16-bit parts and are widened before the exclusive-or; the flag is folded
    // in so both columns of one class hash apart.
    uint hash = id.data1 ^ id.data2 ^ id.data3 ^ static_cast<uint>(key.flag);
    for (int i = 0; i < 8; i += 4) {
        // The eight data4 bytes are packed as two 32-bit words, first byte highest, each xored
        // into the hash.
        hash ^= static_cast<uint>(id.data4[i]) << 24 | static_cast<uint>(id.data4[i + 1]) << 16 |
                static_cast<uint>(id.data4[i + 2]) << 8 | static_cast<uint>(id.data4[i + 3]);
    }
    // Equal keys give equal hashes, which matches operator== over the identifier and the flag.
    return hash ^ seed;
}

const QHash<KindKey, KindOrder>& kindOrderTable() { return kKindOrder; }

// which must be 0, 1 or 2: the array holds three tables and the index is used as given.
const QMap<QUuid, int>& workplaceClassTable(int which) { return kWorkplaceClassTables[which]; }

const QMap<int, QString>& workplaceStatePictures() { return kStatePictures; }

const QVector<int>& devImageSizes() { return kImageSizes; }

const QStringList& hubLevelPictures() { return kHubLevelPictures; }

}  // namespace DevLayoutTables
