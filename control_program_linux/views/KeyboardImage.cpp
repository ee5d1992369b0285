#include "views/KeyboardImage.h"

#include "foundation/engine/DeviceClassIds.h"

KeyboardImage::KeyboardImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid KeyboardImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_KEYBOARD; }
