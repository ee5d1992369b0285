#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "morvsvc/AutoLoginAccounts.hpp"
#include "morvsvc/UserDatabase.hpp"

namespace com::tavolab {

// By workplace number, 1 for seat0.
using WorkplaceAccounts = std::map<std::int32_t, WorkplaceAccount>;

// The accounts of the "Terminals" entries of workplaces 1 to `workplaces`;
// an entry without a user name names none. A later entry of the same index
// replaces an earlier one. The names are taken whole, a NUL included, so
// that nothing the file holds escapes the checks.
WorkplaceAccounts workplaceAccounts(const boost::json::value& root, std::int32_t workplaces);

// LightDM's drop-in of the service, while the multiseat mode is on: LightDM
// starts each seat only once logind says it can be graphical (else seat0's
// X server, started before seat0's card is there, takes another seat's
// card), and one [Seat:seatN] section per workplace that logs on by itself.
// Only this one file of the folder is ever written or removed.
class AutoLogin {
public:
    static constexpr const char* kFileName = "60-morvsvc-seats.conf";

    // `dropInDir`: LightDM's drop-in folder, whose parent is LightDM's own
    // configuration folder.
    AutoLogin(std::string dropInDir, UserDatabase users);

    // With the multiseat mode on, writes the file with a section for each
    // of the `workplaces` whose account is safe to name and can log in and
    // whose seat comes (workplace 1's always does, another's when it is in
    // `workplacesWithSeats`), logging one line for each other account; with
    // the mode off, removes the file. Failures are logged, never raised: the
    // seats and the reboot go on.
    void update(const WorkplaceAccounts& accounts, std::int32_t workplaces,
                const std::set<std::int32_t>& workplacesWithSeats, bool multiseatOn) const;

private:
    // The name LightDM is to log the workplace on with, or nothing (the
    // reason logged).
    std::optional<std::string> loginName(std::int32_t workplace, const WorkplaceAccount& account) const;
    void remove() const;

    std::string dropInDir_;
    std::string configDir_;
    UserDatabase users_;
};

}  // namespace com::tavolab
