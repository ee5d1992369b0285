#include "views/HidImage.h"

#include "foundation/engine/DeviceClassIds.h"

HidImage::HidImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid HidImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_HID; }
