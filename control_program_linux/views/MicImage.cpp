#include "views/MicImage.h"

#include "foundation/engine/DeviceClassIds.h"

MicImage::MicImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid MicImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_CAPTURE; }
