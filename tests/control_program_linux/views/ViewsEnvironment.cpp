#include "ViewsEnvironment.h"

namespace {

// One service and one engine binding for the whole test program.
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ViewsEnvironment);

}  // namespace
