#pragma once

#include <string>

namespace orvel::test {

// Why a test may not run, or an empty text when its environment is private:
// a private system bus, a configuration folder, data root, LightDM drop-in
// folder and shared-memory name that a real install never uses.
std::string unsafeEnvironmentReason();

// Aborts the test program with the reason when the environment is not private.
void requireSafeEnvironment();

}  // namespace orvel::test
