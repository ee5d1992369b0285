#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "morvqv/orvel_abi.h"
#include "morvsvc/MorvSvcProxy.hpp"

// The path without a last component that names a HID device (such as
// "0003:413C:2113.0004"); any other path unchanged.
std::string withoutHidNode(std::string_view path);

// (1 << count) - 1, with every bit set from 32 on.
inline std::uint32_t lowBitsMask(unsigned count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

// The engine's settings: the stored station mask of every device and the
// workplace records, loaded from and saved through the service.
class MorvqvSettings {
public:
    using orvel_terminal = ORVEL_TERMINAL;

    // Station masks are 32 bits wide, so there are never more workplaces.
    static constexpr unsigned kMaxWorkplaces = 32;
    static constexpr unsigned kDefaultWorkplaces = 12;
    static constexpr const char* kSettingsSaveError = "Settings Save Errror";

    static MorvqvSettings* instance();

    MorvqvSettings(const MorvqvSettings&) = delete;
    MorvqvSettings& operator=(const MorvqvSettings&) = delete;

    // Loads the configuration through the service; on failure the previous
    // contents stay and OqvStatus.SettingsState becomes 4.
    bool init(unsigned maxTerms);
    bool parseFromJson(const boost::json::value& value, unsigned maxTerms);
    // Takes the edits back from the engine's lists and stores the configuration.
    bool save();
    // Switch the multiseat mode; empty text on success. A switch the service
    // refused leaves the mode as it was; one whose reboot got no answer in
    // time is left as the service stored it.
    std::string startService(bool reboot);
    std::string stopService(bool reboot);

    // The mask stored for the device. Without one, the mask stored for the
    // device it goes with (`followedPath`, a stored path: the graphics card
    // a sound card belongs to), else all workplaces for a hub and the first
    // for anything else.
    std::uint32_t getStationsMask(const ORVEL_DEVICE* device, const std::string& followedPath = {}) const;
    bool setStationsMask(const ORVEL_DEVICE* device, std::uint32_t mask);
    void refreshStationsMasks();
    void getTerminal(unsigned index, ORVEL_TERMINAL* record) const;
    bool updateTerminal(const ORVEL_TERMINAL* record);
    void refreshTerminals();
    void createDefaultTerms(unsigned count);
    // The workplaces the engine lists in TerminalsList, and so the window
    // shows: the slots up to the first empty one (12 before any load). A
    // slot behind a gap is kept and saved, but no device may go there, and
    // "all workplaces" means those before it; the service counts the same way.
    std::uint32_t maxTerminalNo() const;
    static std::string canonicalPath(const ORVEL_DEVICE* device);

    // The configuration as the service stores it, from the current contents.
    std::string configText() const;
    std::uint32_t serviceEnabled() const { return ServiceEnabled_; }
    const std::map<std::string, std::uint32_t>& stationMasks() const { return stationMasks_; }
    const std::vector<orvel_terminal>& terminals() const { return terminals_; }

private:
    MorvqvSettings() = default;
    ~MorvqvSettings() = default;

    std::string switchService(std::uint32_t enabled, bool reboot);
    // After a `reboot` call got no answer in time: the service's stored mode
    // and flag say whether it asked for the reboot. Stores nothing; empty
    // text when the reboot is under way.
    std::string askWhatTheServiceDid(std::uint32_t enabled, const std::string& noAnswer);
    void readTerminals(const boost::json::value& value);

    std::map<std::string, std::uint32_t> stationMasks_;
    std::vector<orvel_terminal> terminals_;
    std::unique_ptr<com::tavolab::MorvSvcProxy> proxy_;
    std::uint32_t ServiceEnabled_ = 0;
};
