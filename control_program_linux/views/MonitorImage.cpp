#include "views/MonitorImage.h"

#include "foundation/engine/DeviceClassIds.h"

MonitorImage::MonitorImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid MonitorImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MONITOR; }
