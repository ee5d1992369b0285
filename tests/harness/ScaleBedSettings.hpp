#pragma once

// Stored workplaces for the fixtures' generated scale machines: their further
// graphics cards and USB controllers, each behind a PCIe root port of its
// own, spread over workplaces 2 to 4 with multiseat on. Paths of cards or
// controllers a smaller machine lacks cover nothing.

#include <map>
#include <string>
#include <vector>

namespace orvel::test {

// The morvqv_settings.json text: `extraDevices` (Devices entries, as JSON)
// first, then the first `cards` further cards and `controllers` further
// controllers.
std::string scaleBedSettings(int cards, int controllers, const std::vector<std::string>& extraDevices = {});

// The umockdev files of a generated machine in `folder`, in the order they
// are loaded.
std::vector<std::string> bedParts(const std::string& folder);

// The beds' devices that udev's seat rules give an ID_FOR_SEAT, with it:
// those logind can attach, and whose seat their children take.
std::map<std::string, std::string> bedIdsForSeat(const std::vector<std::string>& files);

}  // namespace orvel::test
