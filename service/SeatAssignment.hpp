#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "AutoLogin.hpp"

namespace com::tavolab {

// Configured device paths with their workplace masks, ordered byte-wise.
using ConfiguredDevices = std::map<std::string, std::int32_t>;
// Index 0: devices of no workplace (never attached); index k >= 1: devices of
// seat "seat" + (k - 1).
using SeatDeviceLists = std::vector<std::vector<std::string>>;

inline constexpr std::int32_t kDefaultMaxTerminals = 12;
// logind's seats beyond this are never configured; a larger "MaxTerminals"
// would only make the service allocate lists by the billion.
inline constexpr std::int32_t kMostTerminals = 32;

// What the seat attachment takes from the configuration JSON.
struct WorkplaceSettings {
    ConfiguredDevices configuredDevices;
    // The number of workplaces, 0..32 (0 attaches nothing): workplaceCount.
    std::int32_t maxTerminals = kDefaultMaxTerminals;
    std::int32_t serviceEnabled = 0;
    // The configured paths that are USB hubs: sysfs tells, not the text, so
    // the attacher fills this after each load (which empties it).
    std::set<std::string> usbHubs;
    // The accounts of the "Terminals" entries 1 to 32, workplaces or not.
    WorkplaceAccounts accounts;
};

// A whole number from 0 to 2^64 - 1 (integer, or floating without fraction)
// as its low 32 bits read signed; anything else gives the default.
std::int32_t jsonIntOr(const boost::json::value& value, std::string_view key, std::int32_t fallback);

// The workplaces the engine makes of a configuration, and the window shows:
// "MaxTerminals" of them (at most 32; none for 0), more when a "Terminals"
// entry has a higher index, counted up to the first number that is none of
// them; a file that gives no workplace 1 that way gets the default 12, its
// entries on top. "MaxTerminals" alone would differ from the window for a
// file with more entries than it says, or with 0 and entries, until the next
// save writes the engine's count back.
std::int32_t workplaceCount(const boost::json::value& root);

// Takes "Devices", the workplace count, the workplaces' accounts and
// "ServiceEnabled" over from the configuration text; false (settings
// unchanged) when the text is empty, no valid JSON, or its root is neither an
// object nor null.
bool loadWorkplaceSettings(const std::string& text, WorkplaceSettings& settings);

// The longest configured path that covers the device path: equal to it, or
// followed in it by "/". A path ending in /1-1 thus covers /1-1/1-1.2 but not
// /1-10. Empty when none covers it.
std::string findConfiguredPath(const ConfiguredDevices& configured, const std::string& path);

// 0 for mask 0, else 1 + the lowest set bit's position.
std::size_t seatIndexFromMask(std::uint32_t mask);

// The mask a device counts with, as the window shows it. Below configured USB
// hubs it is the mask of the top-most of them that is not shared by all
// workplaces: such a hub takes its whole subtree to its workplace, whatever a
// file stored by an older drop or by hand says of a device in it. Otherwise,
// and always for a display output, which the window keeps apart from its hub,
// the mask of the device's covering path; 1 when no path covers it. A USB
// device that is not stored itself goes with its own interfaces (as the
// engine keeps keyboards and mice) when they are stored and agree.
std::uint32_t effectiveStationMask(const WorkplaceSettings& settings, const std::string& path);

// The list a device belongs to: the seat of its effective mask.
std::size_t seatListIndex(const WorkplaceSettings& settings, const std::string& path);

// DRM cards first, then render nodes, then DRM graphics, then the rest;
// byte order within each group.
bool compareAttachOrder(const std::string& a, const std::string& b);
void sortSeatDeviceLists(SeatDeviceLists& lists);

// A call that gives a device to a seat. logind keeps one rule per
// ID_FOR_SEAT (72-seat-*.rules) naming the seat, "seat0" too, and drops them
// only all at once, by a flush.
struct SeatAttachment {
    std::string seat;
    std::string path;
    bool operator==(const SeatAttachment& other) const { return seat == other.seat && path == other.path; }
};
// logind's seat rules as they stand: ID_FOR_SEAT to seat.
using SeatRules = std::map<std::string, std::string>;
// The listed devices' ID_FOR_SEAT by sysfs path; a device without one (a
// keyboard a program made through uinput) is not here: logind refuses it.
using SeatRuleIds = std::map<std::string, std::string>;

// The calls that turn the rules `current` into rules that seat every device
// as `full`, each listed device's attachment sent after a flush, would. udev
// gives a device whose ID_FOR_SEAT no rule names its parent's seat
// (73-seat-late.rules imports the parent's ID_SEAT), so a device that would
// inherit the seat its rule names needs no rule: the calls name only the
// top-most devices of each seat, and of those only the ones whose rule
// differs from `current`. A rule of `current` stays where it names the seat
// its devices get anyway; one that does not is sent the seat they must get.
// The calls keep the order of `full`. Nothing (a flush is needed) when
// `current` has a rule for an ID_FOR_SEAT that none of the devices has (a
// rule this service did not make), or one whose devices must go to
// different seats: only a flush drops a rule.
std::optional<std::vector<SeatAttachment>> seatRuleChanges(const std::vector<SeatAttachment>& full,
                                                            const SeatRuleIds& ids, const SeatRules& current);

}  // namespace com::tavolab
