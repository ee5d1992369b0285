#pragma once

// Stored workplaces for the fixtures' generated scale machines: their further
// graphics cards and USB controllers, each behind a PCIe root port of its
// own, spread over workplaces 2 to 4 with multiseat on. Paths of cards or
// controllers a smaller machine lacks cover nothing.

#include <string>
#include <vector>

namespace orvel::test {

// The morvqv_settings.json text: `extraDevices` (Devices entries, as JSON)
// first, then the first `cards` further cards and `controllers` further
// controllers.
std::string scaleBedSettings(int cards, int controllers, const std::vector<std::string>& extraDevices = {});

}  // namespace orvel::test
