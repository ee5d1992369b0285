#include "views/DisplayImage.h"

#include "foundation/engine/DeviceClassIds.h"

DisplayImage::DisplayImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid DisplayImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER; }
