// The class registry behind DevIfc::createDevice. The built-in classes are
// listed here rather than registered from static initialisers in their own
// files: those files sit in a static library, and the linker would drop a
// file that nothing else refers to, and its class with it.

#include "model/DevIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/AudioIfc.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/HidIfc.h"
#include "model/KeyboardIfc.h"
#include "model/MicIfc.h"
#include "model/MonitorIfc.h"
#include "model/MouseIfc.h"

#include <QHash>

using namespace DevClassIds;

namespace {

QHash<QUuid, DevIfcCreator>& classRegistry() {
    static QHash<QUuid, DevIfcCreator> registry = {
        {UUID_DEVINTERFACE_AUDIO_RENDER, &AudioIfc::create},
        {UUID_DEVINTERFACE_USB_HUB, &DevNodeIfc::create},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, &DisplayIfc::create},
        {UUID_DEVINTERFACE_HID, &HidIfc::create},
        {UUID_DEVINTERFACE_KEYBOARD, &KeyboardIfc::create},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, &MicIfc::create},
        {UUID_DEVINTERFACE_MONITOR, &MonitorIfc::create},
        {UUID_DEVINTERFACE_MOUSE, &MouseIfc::create},
    };
    return registry;
}

}  // namespace

void DevIfc::registerClass(const QUuid& classGuid, DevIfcCreator creator) { classRegistry().insert(classGuid, creator); }

DevIfcPtr DevIfc::createDevice(const QUuid& classGuid, const QString& key) {
    const DevIfcCreator creator = classRegistry().value(classGuid);
    return creator ? DevIfcPtr(creator(key)) : DevIfcPtr();
}
