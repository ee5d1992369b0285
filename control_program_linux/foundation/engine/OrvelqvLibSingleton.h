#pragma once

#include "foundation/engine/OrvelqvLib.h"

// Hands out the process-wide engine binding. A replacement can be set in its
// place (the real one is kept aside) and the real one restored.
class OrvelqvLibSingleton {
public:
    // The first call creates the real binding, not yet bound: initialize()
    // must succeed before any engine operation.
    static OrvelqvLib* getInstance();
    static void releaseInstance();
    static void setInstance(OrvelqvLib* replacement);
    static void restoreInstance();

    // Whether the workplaces can be started: the multiseat mode is on and
    // the engine is in state 0 or 3.
    static bool canStartStations();
};

// The workplace number of the status block; the data store names its
// settings file after it.
int currentTerminalNumber();
