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

TermState TermState::compute(const DevIfcList& devices) {
    TermState result;
    for (const QUuid& id : {UUID_DEVINTERFACE_DISPLAY_ADAPTER, UUID_DEVINTERFACE_KEYBOARD, UUID_DEVINTERFACE_MOUSE,
                            UUID_DEVINTERFACE_HID})
        result.levels.insert(id, 0);
    for (const DevIfcPtr& dev : devices) {
        const QUuid id = dev->classGuid();
        auto it = result.levels.find(id);
        if (it == result.levels.end())
            continue;
        if (id == UUID_DEVINTERFACE_DISPLAY_ADAPTER) {
            const auto* display = qobject_cast<const DisplayIfc*>(dev.data());
            *it = std::max(*it, display && display->hasMonitors(false) ? 2 : 1);
        } else {
            *it = 2;
        }
    }
    if (reaches(result.levels, rulesMouse()) || reaches(result.levels, rulesHid()))
        result.state = 2;
    else
        result.state = reaches(result.levels, rulesPartial()) ? 1 : 0;
    return result;
}
