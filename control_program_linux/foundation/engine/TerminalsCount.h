#pragma once

#include <cstdint>

// A set of workplaces: bit n-1 stands for workplace n; 0 means none.
using StationMask = std::uint32_t;

// The number of workplaces: 12 until the workplace objects load the engine's
// records.
void setTerminalsCount(int count);
int terminalsCount();
int maxTerminalsCount();

// The mask of the first `count` workplaces; a mask has 32 bits, so 32 or more
// workplaces give all of them and none or fewer give 0.
StationMask stationsMaskOfCount(int count);
// The mask of every workplace there is now.
StationMask allStationsMask();

// The bit of workplace `number` in a mask; 0 for the System (-1) and
// Inventory (0) pseudo-workplaces and for numbers a mask cannot hold.
StationMask stationBitOf(int number);
