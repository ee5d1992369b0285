#pragma once

#include "model/TerminalsCount.h"

// One workplace of the model.
class Terminal {
public:
    // The mask of all workplaces of the current count.
    static StationMask allStationsMask();
};
