#include "views/AudioImage.h"

#include "foundation/engine/DeviceClassIds.h"

AudioImage::AudioImage(QWidget* parent, bool flag) : DevImage(parent, flag) {}

QUuid AudioImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_RENDER; }
