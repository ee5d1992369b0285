/* The engine's header as a program in C includes it: it compiles as C, its
 * checks hold there too, and these figures let the C++ test compare the two
 * layouts. */
#include "morvqv/orvel_abi.h"

const size_t orvelAbiFiguresFromC[] = {
    sizeof(ORVEL_DEVICE),        offsetof(ORVEL_DEVICE, DevNode),  offsetof(ORVEL_DEVICE, u),
    sizeof(ORVEL_TERMINAL),      offsetof(ORVEL_TERMINAL, Affinity), sizeof(OQV_STATUS),
    offsetof(OQV_STATUS, AllCpusMask), sizeof(ORVEL_HUB_PART),       sizeof(PFN_EnableServices),
};
const size_t orvelAbiFigureCountFromC = sizeof orvelAbiFiguresFromC / sizeof orvelAbiFiguresFromC[0];
