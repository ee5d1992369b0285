#include "SeatAttacher.hpp"

#include <libudev.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "ConfigStore.hpp"
#include "LoginCtl.hpp"
#include "ServiceError.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "UdevDevices.hpp"

namespace com::tavolab {
namespace {

// Devices a seat is made of that have no node of their own: a keyboard's or
// mouse's input device (its event node lacks the tag), a sound card, and
// hidraw nodes that udev's seat rules tag. Listed so that a configured USB
// interface, which covers none of the USB devices, still brings its device.
constexpr const char kSeatTaggedSubsystems[] = "input sound hidraw";

void flushIgnoringFailure() {
    try {
        LoginCtl::instance().flushDevices();
    } catch (const std::exception&) {
        // A failed flush leaves logind's older assignments; attaching goes on.
    }
}

}  // namespace

SeatAttacher::SeatAttacher(ConfigStore& config)
    : config_(config),
      autoLogin_(ServiceSettings::current().lightdmDropInDir,
                 UserDatabase(ServiceSettings::current().passwdFile, ServiceSettings::current().loginDefs)) {}

void SeatAttacher::attachDevices(const std::function<void()>& request) {
    std::lock_guard<std::mutex> guard(config_.mutex());
    if (!config_.isSeatInfoUpdated()) {
        if (request) {
            request();
        }
        return;
    }
    // Read before flushing: flushing first and then finding the settings
    // unreadable would leave every seat empty.
    if (!loadWorkplaceSettings(config_.readSettingsFile(), settings_)) {
        logLine(LOG_ERR, "tpl attachDevices:Can't take over the workplaces settings");
        throwServiceError("Attach devices error: can't take over the workplaces settings");
    }
    flushIgnoringFailure();
    workplacesWithSeats_.clear();
    // Without a workplace there is no seat to give anything to.
    if (settings_.serviceEnabled != 0 && settings_.maxTerminals > 0) {
        buildSeatDeviceLists();
        for (std::size_t i = 1; i < seatDeviceLists_.size(); ++i) {
            if (seatDeviceLists_[i].empty()) {
                continue;
            }
            try {
                attachSeat(i);
            } catch (const std::exception& e) {
                flushIgnoringFailure();
                throwServiceError(std::string("Attach devices error: ") + e.what());
            }
        }
    }
    autoLogin_.update(settings_.accounts, settings_.maxTerminals, workplacesWithSeats_, settings_.serviceEnabled != 0);
    if (request) {
        request();
    }
    config_.setSeatInfoUpdated(false);
}

void SeatAttacher::attachSeat(std::size_t index) {
    const std::string seat = "seat" + std::to_string(index - 1);
    logLine(LOG_INFO, "tpl attachDevices:Attaching devices to seat '%s'", seat.c_str());
    for (const auto& path : seatDeviceLists_[index]) {
        if (seat == "seat0" && path.find("/drm/card") == std::string::npos) {
            logLine(LOG_INFO, "tpl attachDevices:seat %s skiping '%s'", seat.c_str(), path.c_str());
        } else {
            LoginCtl::instance().attachDevice(seat, path);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void SeatAttacher::buildSeatDeviceLists() {
    seatDeviceLists_.assign(static_cast<std::size_t>(settings_.maxTerminals) + 1, {});
    for (const auto& configured : settings_.configuredDevices) {
        if (isUsbHub(configured.first)) {
            settings_.usbHubs.insert(configured.first);
        }
    }
    const auto assign = [this](udev_device* device) { assignDeviceToSeat(device); };
    enumerateUdevDevices("usb drm graphics", UdevListing::SeatTaggedWithNode, assign);
    enumerateUdevDevices(kSeatTaggedSubsystems, UdevListing::SeatTagged, assign);
    sortSeatDeviceLists(seatDeviceLists_);
}

void SeatAttacher::assignDeviceToSeat(udev_device* device) {
    const std::string path = udev_device_get_syspath(device);
    const std::size_t index = seatListIndex(settings_, path);
    if (index >= seatDeviceLists_.size()) {
        logLine(LOG_WARNING, "tpl attachDevices:'%s' belongs to workplace %zu, beyond the %d workplaces: not attached",
                path.c_str(), index, settings_.maxTerminals);
        return;
    }
    seatDeviceLists_[index].push_back(path);
    if (canMakeASeat(device)) {
        workplacesWithSeats_.insert(static_cast<std::int32_t>(index));
    }
}

}  // namespace com::tavolab
