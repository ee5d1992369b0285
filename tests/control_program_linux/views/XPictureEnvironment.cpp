#include "XPictureEnvironment.h"

namespace {

// One X server and one application for the whole test program.
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new XPictureEnvironment);

}  // namespace
