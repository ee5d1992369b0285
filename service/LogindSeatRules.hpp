#pragma once

#include <optional>
#include <string>

#include "SeatAssignment.hpp"

namespace com::tavolab {

// The seat rules logind keeps in `folder` (udev's /etc/udev/rules.d): each
// "72-seat-" ID_FOR_SEAT ".rules" file holds the one line logind writes,
//   TAG=="seat", ENV{ID_FOR_SEAT}=="<id>", ENV{ID_SEAT}="<seat>"
// A missing folder holds none. Nothing when the folder or a rule file can't
// be read, or a rule file says anything else: rules written by hand can't
// be told apart from logind's, and only a flush makes them known.
std::optional<SeatRules> readLogindSeatRules(const std::string& folder);

// The ID_FOR_SEAT and seat of one rule file's name and text; nothing when
// they are not logind's.
std::optional<std::pair<std::string, std::string>> parseLogindSeatRule(const std::string& fileName,
                                                                      const std::string& text);

}  // namespace com::tavolab
