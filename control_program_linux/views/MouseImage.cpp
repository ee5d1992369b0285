#include "views/MouseImage.h"

#include "foundation/engine/DeviceClassIds.h"

MouseImage::MouseImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid MouseImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MOUSE; }
