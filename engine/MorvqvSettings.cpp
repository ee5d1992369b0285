#include "MorvqvSettings.hpp"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <set>
#include <boost/json.hpp>
#include <cstring>
#include <exception>
#include <sstream>
#include <string_view>
#include <thread>
#include <chrono>
#include <cstdlib>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "OqvExports.hpp"
#include "morvsvc/SoundCardKeys.hpp"

namespace json = boost::json;

namespace {

void copyTextField(char (&field)[ORVEL_TEXT_FIELD_SIZE], const std::string& text) {
    // A cut inside a UTF-8 sequence would make every later save invalid.
    const std::string_view kept = utf8Prefix(text, ORVEL_TEXT_FIELD_SIZE - 1);
    std::memcpy(field, kept.data(), kept.size());
    field[kept.size()] = '\0';
}

// The control program writes these fields in place; never read past them.
std::string_view fieldText(const char (&field)[ORVEL_TEXT_FIELD_SIZE]) {
    return std::string_view(field, strnlen(field, ORVEL_TEXT_FIELD_SIZE));
}

bool isHexDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The kernel names a HID device "BBBB:VVVV:PPPP.NNNN" (bus, vendor, product,
// and an instance number it counts up at every plug).
bool isHidNodeName(std::string_view name) {
    return name.size() == 19 && name[4] == ':' && name[9] == ':' && name[14] == '.' && isHexDigits(name.substr(0, 4)) &&
           isHexDigits(name.substr(5, 4)) && isHexDigits(name.substr(10, 4)) && isHexDigits(name.substr(15, 4));
}

}  // namespace

std::string withoutHidNode(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && isHidNodeName(path.substr(slash + 1))) {
        path = path.substr(0, slash);
    }
    return std::string(path);
}

MorvqvSettings* MorvqvSettings::instance() {
    static MorvqvSettings settings;
    return &settings;
}

bool MorvqvSettings::init(unsigned maxTerms) {
    ServiceEnabled_ = 0;
    OqvStatus.SettingsState = OQV_SETTINGS_LOADING;
    // Known even when the service cannot be reached.
    const unsigned threads = std::thread::hardware_concurrency();
    OqvStatus.AllCpusMask = lowBitsMask(threads ? threads : 1);
    proxy_.reset();
    try {
        proxy_ = std::make_unique<com::tavolab::MorvSvcProxy>();
    } catch (const std::exception&) {
        // No system bus: the engine works on without settings.
        OqvStatus.SettingsState = OQV_SETTINGS_FAILED;
        return false;
    }

    std::string text;
    try {
        text = proxy_->read_config();
    } catch (const std::exception&) {
        OqvStatus.SettingsState = OQV_SETTINGS_FAILED;
        return false;
    }
    const std::optional<json::value> value = parseConfigText(text);
    if (!value) {
        OqvStatus.SettingsState = OQV_SETTINGS_FAILED;
        return false;
    }
    const bool parsed = parseFromJson(*value, maxTerms ? maxTerms : kDefaultWorkplaces);
    OqvStatus.SettingsState = parsed ? OQV_SETTINGS_LOADED : OQV_SETTINGS_FAILED;
    OqvStatus.ServiceEnabled = static_cast<std::uint8_t>(ServiceEnabled_);
    return parsed;
}

bool MorvqvSettings::parseFromJson(const json::value& value, unsigned maxTerms) {
    stationMasks_.clear();
    terminals_.clear();
    ServiceEnabled_ = 0;
    if (!value.is_object()) {
        createDefaultTerms(maxTerms);
        return true;
    }
    if (const json::value* devices = value.get_object().if_contains("Devices"); devices && devices->is_array()) {
        // Keys stored before keyboards and mice were kept under their USB
        // interface still end in the HID device, whose number changes at
        // every plug; a key stored in the new form wins over an old one.
        std::set<std::string> storedCanonical;
        for (const json::value& element : devices->get_array()) {
            const std::string stored = jsonStringOr(element, "Path", "");
            if (stored.empty()) {
                continue;
            }
            std::string path = withoutHidNode(stored);
            if (path != stored && storedCanonical.count(path)) {
                continue;
            }
            if (path == stored) {
                storedCanonical.insert(path);
            }
            stationMasks_[std::move(path)] = jsonUnsignedOr(element, "StationsMask", 1);
        }
    }
    ServiceEnabled_ = jsonUnsignedOr(value, "ServiceEnabled", 0);
    // An explicit 0 leaves the workplaces to the "Terminals" entries alone.
    if (const std::uint32_t maxTerminals = jsonUnsignedOr(value, "MaxTerminals", kDefaultWorkplaces)) {
        createDefaultTerms(std::min<std::uint32_t>(maxTerminals, kMaxWorkplaces));
    }
    readTerminals(value);
    // Without workplace 1 the file gives no workplace at all: no view to
    // show, no device to move, and a first Apply that would store none. It
    // gets the default workplaces, as a file that is no object does, with its
    // entries kept.
    if (terminals_.empty() || terminals_.front().index == 0) {
        createDefaultTerms(maxTerms);
        readTerminals(value);
    }
    return true;
}

void MorvqvSettings::readTerminals(const json::value& value) {
    const json::value* list = value.get_object().if_contains("Terminals");
    if (!list || !list->is_array()) {
        return;
    }
    for (const json::value& element : list->get_array()) {
        ORVEL_TERMINAL record{};
        record.index = jsonUnsignedOr(element, "index", 0);
        // Masks have 32 bits: a workplace beyond them could never get a device.
        if (record.index == 0 || record.index > kMaxWorkplaces) {
            continue;
        }
        if (record.index > terminals_.size()) {
            terminals_.resize(record.index, ORVEL_TERMINAL{});
        }
        copyTextField(record.DefaultUserName, jsonStringOr(element, "DefaultUserName", ""));
        copyTextField(record.DefaultDomainName, jsonStringOr(element, "DefaultDomainName", ""));
        const std::string ip4 = jsonStringOr(element, "IPAddress", "");
        if (!ip4.empty() && inet_pton(AF_INET, ip4.c_str(), record.IPAddress) != 1) {
            std::memset(record.IPAddress, 0, sizeof record.IPAddress);
        }
        const std::string ip6 = jsonStringOr(element, "IPv6Address", "");
        if (!ip6.empty() && inet_pton(AF_INET6, ip6.c_str(), record.IPv6Address) != 1) {
            std::memset(record.IPv6Address, 0, sizeof record.IPv6Address);
        }
        const std::uint32_t affinity = jsonUnsignedOr(element, "Affinity", 0);
        record.Affinity = affinity ? affinity & OqvStatus.AllCpusMask : OqvStatus.AllCpusMask;
        terminals_[record.index - 1] = record;
    }
}

std::string MorvqvSettings::configText() const {
    json::array devices;
    for (const auto& [path, mask] : stationMasks_) {
        devices.push_back(json::object{{"Path", path}, {"StationsMask", mask}});
    }
    json::array terminals;
    for (const ORVEL_TERMINAL& slot : terminals_) {
        if (slot.index == 0) {
            continue;  // an empty slot holds nothing to keep
        }
        json::object entry;
        entry["index"] = slot.index;
        entry["DefaultUserName"] = fieldText(slot.DefaultUserName);
        entry["DefaultDomainName"] = fieldText(slot.DefaultDomainName);
        // LightDM logs a workplace's account on without a password, so none
        // is kept: the key stays, empty, and a password stored before goes
        // with this save.
        entry["DefaultPassword"] = "";
        terminals.push_back(std::move(entry));
    }
    json::object config;
    config["Devices"] = std::move(devices);
    config["Terminals"] = std::move(terminals);
    // The workplaces end at the first empty slot, for the engine, the window
    // and the service alike; the number of slots would turn the empty one
    // into a workplace at the next read, and the masks of "every workplace"
    // into masks of some. The records behind the gap keep their own indexes.
    config["MaxTerminals"] = maxTerminalNo();
    config["ServiceEnabled"] = ServiceEnabled_;
    std::ostringstream out;
    printJsonPretty(out, config);
    return out.str();
}

bool MorvqvSettings::save() {
    refreshStationsMasks();
    refreshTerminals();
    if (!proxy_) {
        return false;
    }
    try {
        proxy_->save_config(configText());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string MorvqvSettings::startService(bool reboot) { return switchService(1, reboot); }

std::string MorvqvSettings::stopService(bool reboot) { return switchService(0, reboot); }

namespace {

// What a `reboot` call waits for: the service's bound, unless the
// environment gives another (in milliseconds), which tests do.
std::chrono::microseconds rebootAnswerBound() {
    static const std::chrono::microseconds bound = [] {
        const char* text = std::getenv("ORVEL_REBOOT_ANSWER_MS");
        char* end = nullptr;
        const unsigned long long ms = text != nullptr ? std::strtoull(text, &end, 10) : 0;
        if (text == nullptr || *text == '\0' || *end != '\0' || ms == 0 || ms > 3600000) {
            return std::chrono::microseconds(com::tavolab::kRebootAnswerBound);
        }
        return std::chrono::microseconds(std::chrono::milliseconds(ms));
    }();
    return bound;
}

// No answer came, as opposed to an error answer: the call may have been
// served all the same.
bool isNoAnswer(const sdbus::Error& error) {
    const std::string& name = error.getName();
    for (const char* kind : {"NoReply", "Timeout", "TimedOut", "ETIMEDOUT", "Disconnected"}) {
        if (name.find(kind) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The service's name has no owner: it has left the bus.
bool isServiceGone(const sdbus::Error& error) {
    const std::string& name = error.getName();
    return name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner";
}

}  // namespace

std::string MorvqvSettings::switchService(std::uint32_t enabled, bool reboot) {
    const std::uint32_t previous = ServiceEnabled_;
    ServiceEnabled_ = enabled;
    if (!save()) {
        ServiceEnabled_ = previous;
        return kSettingsSaveError;
    }
    if (!reboot) {
        return "";
    }
    try {
        proxy_->setCallTimeout(rebootAnswerBound());
        proxy_->reboot();
        proxy_->setCallTimeout(std::chrono::microseconds(0));
        return "";
    } catch (const sdbus::Error& error) {
        proxy_->setCallTimeout(std::chrono::microseconds(0));
        if (isNoAnswer(error)) {
            // The service may be attaching still, or have asked for the
            // reboot already: undoing the switch now would have the shutdown
            // flush every seat. Nothing is stored; what the service did decides.
            return askWhatTheServiceDid(enabled, error.what());
        }
        // The service refused: the caller reports the mode as unchanged, so
        // the stored one must be too.
        ServiceEnabled_ = previous;
        save();
        return error.what();
    } catch (const std::exception& error) {
        proxy_->setCallTimeout(std::chrono::microseconds(0));
        ServiceEnabled_ = previous;
        save();
        return error.what();
    }
}

std::string MorvqvSettings::askWhatTheServiceDid(std::uint32_t enabled, const std::string& noAnswer) {
    try {
        // Served after the reboot call, which the service answers first. The
        // flag goes only once the seats are attached and logind took the
        // reboot; the service may be gone right after, so that answer decides.
        if (!proxy_->seat_info_updated()) {
            ServiceEnabled_ = enabled;
            return "";
        }
        // No reboot was asked for, and the service runs on: the mode stays as
        // stored, which the switch's save made it unless someone saved since.
        if (const auto stored = parseConfigText(proxy_->read_config())) {
            ServiceEnabled_ = jsonUnsignedOr(*stored, "ServiceEnabled", 0);
        }
        return "The service did not answer in time (" + noAnswer + ") and has not asked for the reboot";
    } catch (const sdbus::Error& error) {
        if (isServiceGone(error)) {
            // It leaves the bus only when a shutdown is under way.
            return "";
        }
        return "The service did not answer in time (" + noAnswer + "), nor said what it did: " + error.what();
    }
}

std::uint32_t MorvqvSettings::getStationsMask(const ORVEL_DEVICE* device, const std::string& followedPath) const {
    const std::string path = canonicalPath(device);
    if (path.empty()) {
        return 1;
    }
    auto found = stationMasks_.find(path);
    if (found == stationMasks_.end()) {
        found = com::tavolab::findRenumberedSoundCard(stationMasks_, path);
    }
    if (found == stationMasks_.end()) {
        found = stationMasks_.find(followedPath);
    }
    if (found != stationMasks_.end()) {
        return found->second;
    }
    return isClass(device, UUID_DEVINTERFACE_USB_HUB) ? lowBitsMask(maxTerminalNo()) : 1;
}

bool MorvqvSettings::setStationsMask(const ORVEL_DEVICE* device, std::uint32_t mask) {
    if (isClass(device, UUID_DEVINTERFACE_MONITOR)) {
        return false;
    }
    std::string path = canonicalPath(device);
    if (path.empty()) {
        return false;
    }
    // The card's key from a boot that numbered it otherwise would stand for
    // it again at the next renumbering, with what it held then.
    if (const std::size_t number = com::tavolab::soundCardNumberStart(path)) {
        const std::string_view parent = std::string_view(path).substr(0, number);
        for (auto it = stationMasks_.lower_bound(std::string(parent));
             it != stationMasks_.end() && std::string_view(it->first).substr(0, number) == parent;) {
            const bool stale = it->first != path && com::tavolab::soundCardNumberStart(it->first) == number;
            it = stale ? stationMasks_.erase(it) : std::next(it);
        }
    }
    stationMasks_[std::move(path)] = mask;
    return true;
}

void MorvqvSettings::refreshStationsMasks() {
    for (const ORVEL_DEVICE* device = DeviceListFirst; device; device = device->Next) {
        setStationsMask(device, device->StationsMask);
    }
}

void MorvqvSettings::getTerminal(unsigned index, ORVEL_TERMINAL* record) const {
    if (index >= 1 && index <= terminals_.size()) {
        *record = terminals_[index - 1];
    } else {
        *record = ORVEL_TERMINAL{};
    }
}

bool MorvqvSettings::updateTerminal(const ORVEL_TERMINAL* record) {
    if (record->index == 0 || record->index > kMaxWorkplaces) {
        return false;
    }
    if (record->index > terminals_.size()) {
        terminals_.resize(record->index, ORVEL_TERMINAL{});
    }
    ORVEL_TERMINAL& slot = terminals_[record->index - 1];
    slot = *record;
    slot.Next = nullptr;  // a slot is not on any list
    return true;
}

void MorvqvSettings::refreshTerminals() {
    for (const ORVEL_TERMINAL* record = TerminalsList; record; record = record->Next) {
        updateTerminal(record);
    }
}

void MorvqvSettings::createDefaultTerms(unsigned count) {
    if (count == 0) {
        count = kDefaultWorkplaces;
    }
    count = std::min(count, kMaxWorkplaces);
    terminals_.assign(count, ORVEL_TERMINAL{});
    for (unsigned i = 0; i < count; ++i) {
        terminals_[i].index = i + 1;
    }
}

std::uint32_t MorvqvSettings::maxTerminalNo() const {
    if (terminals_.empty()) {
        return kDefaultWorkplaces;
    }
    const auto gap = std::find_if(terminals_.begin(), terminals_.end(),
                                  [](const ORVEL_TERMINAL& slot) { return slot.index == 0; });
    return static_cast<std::uint32_t>(gap - terminals_.begin());
}

std::string MorvqvSettings::canonicalPath(const ORVEL_DEVICE* device) {
    if (!device->Path) {
        return "";
    }
    const std::string_view path(device->Path);
    std::size_t end = std::string_view::npos;
    if (isClass(device, UUID_DEVINTERFACE_DISPLAY_ADAPTER) || isClass(device, UUID_DEVINTERFACE_MONITOR)) {
        end = path.rfind("/drm/");
    } else if (isClass(device, UUID_DEVINTERFACE_USB_HUB) || isClass(device, UUID_DEVINTERFACE_AUDIO_RENDER) ||
               isClass(device, UUID_DEVINTERFACE_AUDIO_CAPTURE)) {
        // A sound card is kept under its own path, which logind attaches.
        end = path.size();
    } else if (isClass(device, UUID_DEVINTERFACE_KEYBOARD) || isClass(device, UUID_DEVINTERFACE_MOUSE) ||
               isClass(device, UUID_DEVINTERFACE_HID)) {
        end = path.find("/input/");
        if (end != std::string_view::npos) {
            // Kept under the USB interface, which stays the same across plugs.
            return withoutHidNode(path.substr(0, end));
        }
    }
    return end == std::string_view::npos ? "" : std::string(path.substr(0, end));
}
