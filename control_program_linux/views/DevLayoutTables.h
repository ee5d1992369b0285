#pragma once

#include "foundation/engine/DeviceClassIds.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>

// The fixed tables the device layout and the workplace views read; built
// before main.
namespace DevLayoutTables {

// Device kinds no other part of the program produces, and the shared-devices area.
inline constexpr QUuid kOther1 = DevClassIds::detail::fromText("deebe6ad-9e01-47e2-a3b2-a66aa2c036c9");
inline constexpr QUuid kOther2 = DevClassIds::detail::fromText("cac88484-7515-4c03-82e6-71a87abac361");
inline constexpr QUuid kSharedDevicesHideout = DevClassIds::detail::fromText("bc4ceabc-ed57-4a58-896f-cf0e6af4bd53");

struct KindKey {
    QUuid classGuid;
    int flag = 0;
    bool operator==(const KindKey& o) const { return classGuid == o.classGuid && flag == o.flag; }
};
// The exclusive-or of the identifier's parts and the flag.
uint qHash(const KindKey& key, uint seed = 0);

struct KindOrder {
    int first = 0;
    int second = 0;
    int third = 0;
    bool operator==(const KindOrder& o) const { return first == o.first && second == o.second && third == o.third; }
};

const QHash<KindKey, KindOrder>& kindOrderTable();

// The workplace view's three class tables, by device-class identifier.
const QMap<QUuid, int>& workplaceClassTable(int which);
// Workplace state (-1 off, 0 not usable, 1 partly usable, 2 ok) to picture.
const QMap<int, QString>& workplaceStatePictures();
const QVector<int>& devImageSizes();
const QStringList& hubLevelPictures();

}  // namespace DevLayoutTables
