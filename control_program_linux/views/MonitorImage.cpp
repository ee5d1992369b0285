/*
 * Gives a monitor the monitor class id and size type 3; its picture is null, so nothing is drawn.
 */
#include "views/MonitorImage.h"

#include "foundation/engine/DeviceClassIds.h"

MonitorImage::MonitorImage(QWidget* parent, bool flag) : DevImage(parent, flag) { setSizeType(3); }

QUuid MonitorImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MONITOR; }

QPixmap MonitorImage::getCleanPicture() { return QPixmap(); }
