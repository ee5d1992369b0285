#pragma once

#include "morvqv/orvel_abi.h"

// Keeps the Parent links of the device list (chained through Next) right
// after a poll changed it.
//
// First every Parent that points at a record of the removed batch (chained
// through NextInBatch) is cleared: the caller frees those records. Then every
// record under a USB controller gets the nearest hub of the list above it when
// it has no Parent or that hub is nearer than its Parent (a hub that came back,
// or one handed over after its children). A hub is above a record when the
// record's Path continues with "/" right after the hub's Path, so a hub at
// .../1-1 is not the parent of a device at .../1-10. Of two hubs with the same
// Path the earlier in the list wins.
void relinkUsbParents(ORVEL_DEVICE* list, const ORVEL_DEVICE* removedBatch);
