#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "AutoLogin.hpp"
#include "SeatAssignment.hpp"

struct udev_device;

namespace com::tavolab {

class ConfigStore;

// Turns the stored configuration into logind seat assignments, once per
// change of the configuration (while the flag file exists). Called by the
// `reboot` method in the main thread and on logind's shutdown notification
// in another; the configuration store's lock keeps the two, and save_config,
// apart for the whole pass.
class SeatAttacher {
public:
    explicit SeatAttacher(ConfigStore& config);

    // Raises the service error when the settings can't be taken over or a
    // seat fails; the flag file then stays for the next attempt. `request`,
    // when given, runs after the attachment (also when there was nothing to
    // attach) under the same lock, and the flag file goes only once it has
    // succeeded too: a reboot that logind refused leaves the seats to be
    // attached at the next shutdown. Once the seats are attached, LightDM's
    // drop-in gets the workplaces' automatic login.
    void attachDevices(const std::function<void()>& request = {});

private:
    void buildSeatDeviceLists();
    void assignDeviceToSeat(udev_device* device);
    void attachSeat(std::size_t index);

    ConfigStore& config_;
    AutoLogin autoLogin_;
    WorkplaceSettings settings_;
    SeatDeviceLists seatDeviceLists_;
    // The workplaces beyond the first whose seat logind makes: each was given
    // a graphics card it accepts.
    std::set<std::int32_t> workplacesWithSeats_;
};

}  // namespace com::tavolab
