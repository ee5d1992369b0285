/*
 * Keeps the process-wide binding in g_current and, while a replacement is in use, the real one in
 * g_keptAside. setInstance takes ownership of the replacement. restoreInstance deletes it and
 * brings back the kept binding. releaseInstance deletes both.
 */
#include "foundation/engine/OrvelqvLibSingleton.h"

#include "foundation/engine/OrvelqvLibRealImplementation.h"

namespace {

OrvelqvLib* g_current = nullptr;
OrvelqvLib* g_keptAside = nullptr;

}  // namespace

OrvelqvLib* OrvelqvLibSingleton::getInstance() {
    if (!g_current)
        g_current = new OrvelqvLibRealImplementation();
    return g_current;
}

void OrvelqvLibSingleton::releaseInstance() {
    delete g_current;
    g_current = nullptr;
    delete g_keptAside;
    g_keptAside = nullptr;
}

void OrvelqvLibSingleton::setInstance(OrvelqvLib* replacement) {
    // A second setInstance deletes the first replacement but leaves the original aside, so
    // restoreInstance returns to the binding from before the first replacement.
    if (g_keptAside) {
        // The one set aside earlier is the real binding; what is current now is
        // an earlier replacement.
        delete g_current;
    } else {
        g_keptAside = getInstance();
    }
    g_current = replacement;
}

void OrvelqvLibSingleton::restoreInstance() {
    if (!g_keptAside)
        return;
    delete g_current;
    g_current = g_keptAside;
    g_keptAside = nullptr;
}

bool OrvelqvLibSingleton::canStartStations() {
    const OQV_STATUS* status = getInstance()->OqvStatus();
    // Reads the status block directly, so the binding must be initialized. E.g. ServiceEnabled 1
    // with EngineState 3 gives true, and EngineState 1 gives false.
    return status->ServiceEnabled != 0 && (status->EngineState == 0 || status->EngineState == 3);
}

int currentTerminalNumber() { return OrvelqvLibSingleton::getInstance()->OqvStatus()->TerminalNumber; }
