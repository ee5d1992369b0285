#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AutoLogin.hpp"
#include "LoginCtl.hpp"
#include "SeatAssignment.hpp"
#include "UniqueFd.hpp"

struct udev;
struct udev_device;
struct udev_monitor;

namespace com::tavolab {

class ConfigStore;

// Turns the stored configuration into logind seat assignments, once per
// change of the configuration (while the flag file exists). Called by the
// `reboot` method in the main thread and on logind's shutdown notification
// in another; the configuration store's lock keeps the two, and save_config,
// apart for the whole pass.
//
// The seat lists are made ahead (planAhead): at start, after each save and
// after udev adds or removes a seat device, so that a pass, which runs while
// logind holds a shutdown back for at most a few seconds, only reads
// logind's seat rules and sends what they lack. They are made under a lock
// of their own, not the store's: udev is read while saves and reads of the
// settings go on, and a pass that comes while they are made waits for them.
class SeatAttacher {
public:
    using Clock = std::chrono::steady_clock;

    explicit SeatAttacher(ConfigStore& config);
    ~SeatAttacher();

    // Reads the settings and lists the devices into the seat lists now.
    // Takes the store's lock only to read the settings.
    void planAhead();
    // Plans again whenever udev adds or removes a device of the subsystems
    // seats are made of, in a thread of its own, until destruction. udev is
    // listened to once this returns: call it before the first planAhead, so
    // that a device that comes in between is not missed.
    void watchDevices();

    // Raises the service error when the settings can't be taken over, a
    // seat fails, or logind has not answered by the deadline; the flag file
    // then stays for the next attempt. `request`, when given, runs after the
    // attachment (also when there was nothing to attach) under the same
    // lock, and the flag file goes only once it has succeeded too: a reboot
    // that logind refused leaves the seats to be attached at the next
    // shutdown. Once the seats are attached, LightDM's drop-in gets the
    // workplaces' automatic login. `wanted`, when given, is asked first,
    // under the same lock: false leaves everything as it is.
    void attachDevices(const std::function<void()>& request = {}, Clock::time_point deadline = Clock::time_point::max(),
                       const std::function<bool()>& wanted = {});

    SeatAttacher(const SeatAttacher&) = delete;
    SeatAttacher& operator=(const SeatAttacher&) = delete;

private:
    // With planMutex_ held.
    void plan(const std::string& settingsText);
    void buildSeatDeviceLists();
    void assignDeviceToSeat(udev_device* device);
    void logConfiguredDevicesLeftOut() const;
    // The calls of every seat in attach order, as a flush would need them;
    // logs each seat and each device that seat0 skips.
    std::vector<SeatAttachment> attachments() const;
    // Of those, what logind's rules lack; flushes first when they can't be
    // told (unreadable, or not all logind's own).
    std::vector<LoginCtl::SeatDevice> changedAttachments(Clock::time_point deadline) const;
    void watchLoop(udev_monitor* monitor);

    ConfigStore& config_;
    AutoLogin autoLogin_;
    // Taken before the store's lock wherever both are.
    std::mutex planMutex_;
    // Set by the watcher when udev told of a change the lists do not show
    // yet: a pass that comes before the watcher has listed them lists now.
    std::atomic<bool> listsStale_{false};
    // The plan, under planMutex_: the text it was made from, whether
    // that text could be taken over, and what it gave.
    std::string plannedText_;
    bool planned_ = false;
    bool settingsUsable_ = false;
    WorkplaceSettings settings_;
    SeatDeviceLists seatDeviceLists_;
    SeatRuleIds seatRuleIds_;
    // The workplaces beyond the first whose seat logind makes: each was given
    // a graphics card it accepts.
    std::set<std::int32_t> workplacesWithSeats_;

    UniqueFd stopWatching_;
    std::thread watcher_;
};

}  // namespace com::tavolab
