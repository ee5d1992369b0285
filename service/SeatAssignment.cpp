#include "SeatAssignment.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "JsonText.hpp"
#include "morvsvc/SoundCardKeys.hpp"

namespace com::tavolab {
namespace {

int attachClass(const std::string& path) {
    if (path.find("/drm/card") != std::string::npos) {
        return 0;
    }
    if (path.find("/drm/render") != std::string::npos) {
        return 1;
    }
    if (path.find("/drm/graphics/") != std::string::npos) {
        return 2;
    }
    return 3;
}

// A "Path" text up to its first NUL; empty for anything but a string.
std::string pathOf(const boost::json::value& element) {
    const auto* object = element.if_object();
    const boost::json::value* path = object == nullptr ? nullptr : object->if_contains("Path");
    if (path == nullptr || !path->is_string()) {
        return {};
    }
    const boost::json::string& text = path->get_string();
    return std::string(text.c_str(), std::min(text.size(), std::char_traits<char>::length(text.c_str())));
}

}  // namespace

std::int32_t jsonIntOr(const boost::json::value& value, std::string_view key, std::int32_t fallback) {
    const auto* object = value.if_object();
    const boost::json::value* member = object == nullptr ? nullptr : object->if_contains(key);
    if (member == nullptr) {
        return fallback;
    }
    std::uint64_t whole = 0;
    if (const auto* i = member->if_int64()) {
        if (*i < 0) {
            return fallback;
        }
        whole = static_cast<std::uint64_t>(*i);
    } else if (const auto* u = member->if_uint64()) {
        whole = *u;
    } else if (const auto* d = member->if_double()) {
        if (!(*d >= 0.0 && *d < 18446744073709551616.0) || std::trunc(*d) != *d) {
            return fallback;
        }
        whole = static_cast<std::uint64_t>(*d);
    } else {
        return fallback;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(whole));
}

namespace {

// The workplaces counted from "MaxTerminals" = maxTerminals and the entries.
std::int32_t workplacesBeforeAGap(const boost::json::value& root, std::uint32_t maxTerminals) {
    const auto most = static_cast<std::uint32_t>(kMostTerminals);
    // One flag per workplace number: whether a workplace has it.
    std::vector<bool> numbered(std::min(maxTerminals, most), true);
    const auto* object = root.if_object();
    const boost::json::value* terminals = object == nullptr ? nullptr : object->if_contains("Terminals");
    if (terminals != nullptr && terminals->is_array()) {
        for (const auto& element : terminals->get_array()) {
            const auto index = static_cast<std::uint32_t>(jsonIntOr(element, "index", 0));
            if (index == 0 || index > most) {
                continue;
            }
            if (index > numbered.size()) {
                numbered.resize(index, false);
            }
            numbered[index - 1] = true;
        }
    }
    return static_cast<std::int32_t>(std::find(numbered.begin(), numbered.end(), false) - numbered.begin());
}

}  // namespace

std::int32_t workplaceCount(const boost::json::value& root) {
    const auto maxTerminals = static_cast<std::uint32_t>(jsonIntOr(root, "MaxTerminals", kDefaultMaxTerminals));
    const std::int32_t count = workplacesBeforeAGap(root, maxTerminals);
    // A file without workplace 1 gets the default ones, its entries on top.
    return count > 0 ? count : workplacesBeforeAGap(root, static_cast<std::uint32_t>(kDefaultMaxTerminals));
}

bool loadWorkplaceSettings(const std::string& text, WorkplaceSettings& settings) {
    if (text.empty()) {
        return false;
    }
    boost::json::value root;
    try {
        root = parseStrictJson(text);
    } catch (const std::runtime_error&) {
        return false;
    }
    if (root.is_null()) {
        settings.configuredDevices.clear();
        settings.usbHubs.clear();
        settings.accounts.clear();
        settings.maxTerminals = kDefaultMaxTerminals;
        return true;
    }
    if (!root.is_object()) {
        return false;
    }
    settings.configuredDevices.clear();
    settings.usbHubs.clear();
    if (const auto* devices = root.get_object().if_contains("Devices"); devices != nullptr && devices->is_array()) {
        for (const auto& element : devices->get_array()) {
            std::string path = pathOf(element);
            if (!path.empty()) {
                settings.configuredDevices[std::move(path)] = jsonIntOr(element, "StationsMask", 1);
            }
        }
    }
    settings.maxTerminals = workplaceCount(root);
    // Also those beyond the workplaces: the drop-in logs why they get no login.
    settings.accounts = workplaceAccounts(root, kMostTerminals);
    settings.serviceEnabled = jsonIntOr(root, "ServiceEnabled", 0);
    return true;
}

std::string findConfiguredPath(const ConfiguredDevices& configured, const std::string& path) {
    // Candidates from the longest down: the path itself, then every prefix
    // that ends right before a "/".
    std::size_t end = path.size();
    while (true) {
        const std::string candidate = path.substr(0, end);
        auto found = configured.find(candidate);
        if (found == configured.end()) {
            found = findRenumberedSoundCard(configured, candidate);
        }
        if (found != configured.end()) {
            return found->first;
        }
        if (end == 0) {
            return {};
        }
        end = path.rfind('/', end - 1);
        if (end == std::string::npos) {
            return {};
        }
    }
}

std::size_t seatIndexFromMask(std::uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    std::size_t bit = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit + 1;
}

namespace {

// The mask of a USB device's own interfaces (".../1-2/1-2:1.0" below
// ".../1-2"), under which the engine keeps a keyboard or a mouse, when they
// are stored and all agree. Without it the USB device of a keyboard given to
// a workplace would stay on seat0, as the devices of the root hub above it do.
bool maskOfOwnInterfaces(const ConfiguredDevices& configured, const std::string& path, std::uint32_t& mask) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string interfaces = path + "/" + path.substr(slash + 1) + ":";
    bool found = false;
    for (auto it = configured.lower_bound(interfaces);
         it != configured.end() && it->first.compare(0, interfaces.size(), interfaces) == 0; ++it) {
        const auto own = static_cast<std::uint32_t>(it->second);
        if (found && mask != own) {
            return false;
        }
        mask = own;
        found = true;
    }
    return found;
}

}  // namespace

std::uint32_t effectiveStationMask(const WorkplaceSettings& settings, const std::string& path) {
    const std::string prefix = findConfiguredPath(settings.configuredDevices, path);
    std::uint32_t interfacesMask = 0;
    const bool byInterfaces = prefix != path && maskOfOwnInterfaces(settings.configuredDevices, path, interfacesMask);
    if (prefix.empty()) {
        return byInterfaces ? interfacesMask : 1;
    }
    const auto ownMask = static_cast<std::uint32_t>(settings.configuredDevices.at(prefix));
    // A DRM card or render node: the device of display outputs.
    if (path.find("/drm/") != std::string::npos) {
        return ownMask;
    }
    const std::uint32_t all =
        settings.maxTerminals >= 32 ? 0xffffffffu : (std::uint32_t{1} << settings.maxTerminals) - 1;
    // Byte order puts a hub before the hubs below it: the first that counts is the top-most.
    for (const auto& hub : settings.usbHubs) {
        const bool above = path.size() > hub.size() && path.compare(0, hub.size(), hub) == 0 && path[hub.size()] == '/';
        const auto configured = settings.configuredDevices.find(hub);
        if (!above || configured == settings.configuredDevices.end()) {
            continue;
        }
        const auto hubMask = static_cast<std::uint32_t>(configured->second);
        // The window cuts a stored mask to the workplaces there are.
        if ((hubMask & all) != all) {
            return hubMask;
        }
    }
    return byInterfaces ? interfacesMask : ownMask;
}

std::size_t seatListIndex(const WorkplaceSettings& settings, const std::string& path) {
    return seatIndexFromMask(effectiveStationMask(settings, path));
}

bool compareAttachOrder(const std::string& a, const std::string& b) {
    const int classA = attachClass(a);
    const int classB = attachClass(b);
    return classA != classB ? classA < classB : a < b;
}

void sortSeatDeviceLists(SeatDeviceLists& lists) {
    for (auto& list : lists) {
        std::sort(list.begin(), list.end(), compareAttachOrder);
    }
}

namespace {

// The nearest device above `path` that `ids` holds; ids.end() when none.
SeatRuleIds::const_iterator nearestListedParent(const SeatRuleIds& ids, const std::string& path) {
    for (std::size_t end = path.rfind('/'); end != std::string::npos && end > 0; end = path.rfind('/', end - 1)) {
        const auto found = ids.find(path.substr(0, end));
        if (found != ids.end()) {
            return found;
        }
    }
    return ids.end();
}

}  // namespace

std::optional<std::vector<SeatAttachment>> seatRuleChanges(const std::vector<SeatAttachment>& full,
                                                            const SeatRuleIds& ids, const SeatRules& current) {
    // The rules the whole list leaves after a flush: the last call of an
    // ID_FOR_SEAT decides.
    SeatRules fullRules;
    for (const auto& call : full) {
        if (const auto id = ids.find(call.path); id != ids.end()) {
            fullRules[id->second] = call.seat;
        }
    }
    // Each device's seat under them, parents first (a parent's path sorts
    // before its children's); seat0 where no rule above says otherwise.
    // Devices that are not listed have no rule: udev passes their parent's
    // seat through them.
    std::map<std::string, std::string> seatOf;
    SeatRules needed;
    for (const auto& [path, id] : ids) {
        const auto parent = nearestListedParent(ids, path);
        const std::string inherited = parent == ids.end() ? std::string("seat0") : seatOf.at(parent->first);
        const auto rule = fullRules.find(id);
        seatOf[path] = rule == fullRules.end() ? inherited : rule->second;
        if (rule != fullRules.end() && rule->second != inherited) {
            needed[id] = rule->second;
        }
    }
    std::map<std::string, std::set<std::string>> seatsOfId;
    for (const auto& [path, id] : ids) {
        seatsOfId[id].insert(seatOf.at(path));
    }
    // logind removes no rule but by a flush, not even for seat0: a rule that
    // names the seat each device of its ID_FOR_SEAT gets anyway stays, one
    // that does not is made to name it.
    for (const auto& [id, seat] : current) {
        const auto seats = seatsOfId.find(id);
        if (seats == seatsOfId.end() || seats->second.size() != 1) {
            return std::nullopt;
        }
        if (needed.count(id) == 0 && *seats->second.begin() != seat) {
            needed[id] = *seats->second.begin();
        }
    }
    std::vector<SeatAttachment> calls;
    std::set<std::string> sent;
    for (const auto& [id, seat] : current) {
        if (needed.count(id) != 0 && needed.at(id) == seat) {
            sent.insert(id);
        }
    }
    // The device whose own call names the rule's seat: logind sets the seat
    // anew below it.
    for (const auto& call : full) {
        const auto id = ids.find(call.path);
        if (id != ids.end() && needed.count(id->second) != 0 && needed.at(id->second) == call.seat &&
            sent.insert(id->second).second) {
            calls.push_back(call);
        }
    }
    // A rule of a device that the whole list gives no seat of its own.
    for (const auto& [path, id] : ids) {
        if (needed.count(id) != 0 && sent.insert(id).second) {
            calls.push_back({needed.at(id), path});
        }
    }
    return calls;
}

}  // namespace com::tavolab
