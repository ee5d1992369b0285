#include "views/TermState.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DisplayIfc.h"
#include "views/DevLayoutTables.h"

using namespace DevClassIds;

namespace {

// The three rule tables, by the level each class must reach.
const QMap<QUuid, int>& rulesHid() { return DevLayoutTables::workplaceClassTable(0); }
const QMap<QUuid, int>& rulesMouse() { return DevLayoutTables::workplaceClassTable(1); }
const QMap<QUuid, int>& rulesPartial() { return DevLayoutTables::workplaceClassTable(2); }

bool reaches(const QMap<QUuid, int>& levels, const QMap<QUuid, int>& rules) {
    for (auto it = rules.constBegin(); it != rules.constEnd(); ++it) {
        if (levels.value(it.key()) < it.value())
            return false;
    }
    return true;
}

}  // namespace

// Called at every insertion, over all the container's devices: each device
// is only compared with the four deciding classes, and an output is asked
// for its monitors only while no output with one was found.
TermState TermState::compute(const DevIfcList& devices) {
    int display = 0;
    bool keyboard = false;
    bool mouse = false;
    bool hid = false;
    for (const DevIfcPtr& dev : devices) {
        const QUuid id = dev->classGuid();
        if (id == UUID_DEVINTERFACE_DISPLAY_ADAPTER) {
            if (display < 2) {
                const auto* output = qobject_cast<const DisplayIfc*>(dev.data());
                display = std::max(display, output && output->hasMonitors(false) ? 2 : 1);
            }
        } else if (id == UUID_DEVINTERFACE_KEYBOARD) {
            keyboard = true;
        } else if (id == UUID_DEVINTERFACE_MOUSE) {
            mouse = true;
        } else if (id == UUID_DEVINTERFACE_HID) {
            hid = true;
        }
    }
    TermState result;
    result.levels = {{UUID_DEVINTERFACE_DISPLAY_ADAPTER, display},
                     {UUID_DEVINTERFACE_KEYBOARD, keyboard ? 2 : 0},
                     {UUID_DEVINTERFACE_MOUSE, mouse ? 2 : 0},
                     {UUID_DEVINTERFACE_HID, hid ? 2 : 0}};
    if (reaches(result.levels, rulesMouse()) || reaches(result.levels, rulesHid()))
        result.state = 2;
    else
        result.state = reaches(result.levels, rulesPartial()) ? 1 : 0;
    return result;
}
