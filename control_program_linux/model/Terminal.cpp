#include "model/Terminal.h"

StationMask Terminal::allStationsMask() { return stationsMaskOfCount(terminalsCount()); }
