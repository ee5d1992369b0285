#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AutoLogin.hpp"
#include "FolderChanges.hpp"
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
// apart for the whole pass, but for a shutdown's calls sent ahead, which go
// out before it is taken (see sendPlannedAttachments).
//
// The seat lists are made ahead (planAhead): at start, after each save and
// after udev adds or removes a seat device, and with them the calls that
// logind's seat rules lack, so that a shutdown's pass, which runs while
// logind holds the shutdown back for at most a few seconds, only sends
// them. They are made under a lock of their own, not the store's: udev is
// read while saves and reads of the settings go on, and a pass that comes
// while they are made waits for them.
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

    // A shutdown's pass, begun in the thread that heard the notice
    // (logind's) with nothing to wait for: when no pass runs, no plan is
    // being made, `wanted` holds, the flag is set and the plan is still
    // good (the settings, logind's rules and udev's devices unchanged since
    // it was made), the planned calls are sent there and then. Returns
    // whether they were; the pass then ends with finishSentAttachments,
    // and every other pass, plan and save waits until it has. False leaves
    // the whole pass to attachDevices.
    bool sendPlannedAttachments(const std::function<bool()>& wanted, Clock::time_point deadline);
    // Waits for the answers to what sendPlannedAttachments sent and ends its
    // pass as attachDevices ends one; the flag goes unless a save came
    // in meanwhile, whose settings then wait for the next shutdown.
    void finishSentAttachments(Clock::time_point deadline);
    // Ends the pass sendPlannedAttachments began, with the flag left, for
    // when nothing can finish it.
    void dropSentAttachments();

    SeatAttacher(const SeatAttacher&) = delete;
    SeatAttacher& operator=(const SeatAttacher&) = delete;

private:
    // With planMutex_ held.
    void plan(const std::string& settingsText);
    void buildSeatDeviceLists();
    void assignDeviceToSeat(udev_device* device);
    void logConfiguredDevicesLeftOut() const;
    // The calls of every seat in attach order, as a flush would need them;
    // `logged`: each seat and each device that seat0 skips are logged.
    std::vector<SeatAttachment> attachments(bool logged) const;
    // Of those, what logind's rules lack; flushes first when they can't be
    // told (unreadable, or not all logind's own).
    std::vector<LoginCtl::SeatDevice> changedAttachments(Clock::time_point deadline) const;
    // What `full` needs beyond the rules in the folder as it is now; nothing
    // when only a flush can tell (see seatRuleChanges).
    std::optional<std::vector<LoginCtl::SeatDevice>> callsBeyondRules(const std::vector<SeatAttachment>& full) const;
    // Waits for the attachment's answers and ends the pass; `text` is what
    // was attached, `request` as attachDevices takes it.
    void endPass(const std::shared_ptr<LoginCtl::PendingAttachments>& pending, Clock::time_point deadline,
                 const std::string& text, const std::function<void()>& request);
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
    // Whether the flag file was there when the text was read.
    bool plannedFlag_ = false;
    bool planned_ = false;
    bool listedOnce_ = false;
    bool settingsUsable_ = false;
    WorkplaceSettings settings_;
    SeatDeviceLists seatDeviceLists_;
    SeatRuleIds seatRuleIds_;
    // The workplaces beyond the first whose seat logind makes: each was given
    // a graphics card it accepts.
    std::set<std::int32_t> workplacesWithSeats_;
    // The calls of every seat, and those logind's rules lacked when the plan
    // was made; nothing when only a flush could tell.
    std::vector<SeatAttachment> plannedFull_;
    std::optional<std::vector<LoginCtl::SeatDevice>> plannedCalls_;
    // Changes of the settings' folder and logind's rules folder since the
    // plan began to read them.
    FolderChanges plannedFolders_;
    // A shutdown's calls sent by sendPlannedAttachments, and the settings
    // text they attach, until finishSentAttachments ends their pass.
    struct SentAhead {
        std::shared_ptr<LoginCtl::PendingAttachments> pending;
        std::vector<LoginCtl::SeatDevice> calls;
        std::string text;
    };
    std::optional<SentAhead> sentAhead_;
    std::condition_variable passEnded_;

    UniqueFd stopWatching_;
    std::thread watcher_;
};

}  // namespace com::tavolab
