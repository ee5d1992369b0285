#include "SeatAttacher.hpp"

#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "ConfigStore.hpp"
#include "LogindSeatRules.hpp"
#include "ServiceError.hpp"
#include "ServiceLog.hpp"
#include "ServiceSettings.hpp"
#include "UdevDevices.hpp"
#include "morvsvc/SeatRules.hpp"

namespace com::tavolab {
namespace {

// Devices a seat is made of that have no node of their own: a keyboard's or
// mouse's input device (its event node lacks the tag), a sound card, and
// hidraw nodes that udev's seat rules tag. Listed so that a configured USB
// interface, which covers none of the USB devices, still brings its device.
constexpr const char kSeatTaggedSubsystems[] = "input sound hidraw";
constexpr const char* kWatchedSubsystems[] = {"usb", "drm", "graphics", "input", "sound", "hidraw"};

using Clock = SeatAttacher::Clock;

// How long the flush that drops a failed attachment's seats may take.
constexpr auto kFlushAfterAFailure = std::chrono::seconds(5);

// What is left of the time until the deadline, as a bus call's timeout;
// raises once nothing is left. A deadline of max leaves sd-bus's own.
std::chrono::microseconds timeLeft(Clock::time_point deadline) {
    if (deadline == Clock::time_point::max()) {
        return std::chrono::microseconds(0);
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
        throw sdbus::createError(ETIMEDOUT, "logind's answers took longer than the time given");
    }
    return left;
}

std::vector<LoginCtl::SeatDevice> seatDevices(std::vector<SeatAttachment> attachments) {
    std::vector<LoginCtl::SeatDevice> devices;
    devices.reserve(attachments.size());
    for (auto& attachment : attachments) {
        devices.push_back({std::move(attachment.seat), std::move(attachment.path)});
    }
    return devices;
}

void flushIgnoringFailure(Clock::time_point deadline) {
    try {
        LoginCtl::instance().flushDevices(timeLeft(deadline));
    } catch (const std::exception&) {
        // A failed flush leaves logind's older assignments; attaching goes on.
    }
}

// A device plugged in now is in none of the lists just read: only the
// watcher, listening from before, can tell of it. Tests hold the service
// here (MORVSVC_FIRST_LISTING_PAUSE) to plug one in.
void waitAtFirstListing() {
    const std::string& fifo = ServiceSettings::current().firstListingPause;
    if (fifo.empty()) {
        return;
    }
    // Opening waits for the writer, reading for its close.
    const UniqueFd held(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
    char byte = 0;
    for (ssize_t n = 1; held.valid() && n != 0;) {
        n = ::read(held.get(), &byte, 1);
        if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

}  // namespace

SeatAttacher::SeatAttacher(ConfigStore& config)
    : config_(config),
      autoLogin_(ServiceSettings::current().lightdmDropInDir,
                 UserDatabase(ServiceSettings::current().passwdFile, ServiceSettings::current().loginDefs)),
      plannedFolders_({ServiceSettings::current().configDir, ServiceSettings::current().seatRulesDir}) {}

SeatAttacher::~SeatAttacher() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopWatching_.get(), &one, sizeof one);
        watcher_.join();
    }
}

void SeatAttacher::planAhead() {
    std::unique_lock<std::mutex> planning(planMutex_);
    passEnded_.wait(planning, [this] { return !sentAhead_; });
    // Before anything is read: whatever changes from now on makes the plan stale.
    plannedFolders_.restart();
    std::string text;
    {
        std::lock_guard<std::mutex> guard(config_.mutex());
        text = config_.readSettingsFile();
        plannedFlag_ = config_.isSeatInfoUpdated();
    }
    plan(text);
}

void SeatAttacher::plan(const std::string& settingsText) {
    // Cleared first: a change udev tells of from now on is listed by the
    // next plan, one that came before by this one.
    listsStale_ = false;
    plannedText_ = settingsText;
    planned_ = true;
    settingsUsable_ = loadWorkplaceSettings(settingsText, settings_);
    seatDeviceLists_.clear();
    seatRuleIds_.clear();
    workplacesWithSeats_.clear();
    if (settingsUsable_ && settings_.serviceEnabled != 0 && settings_.maxTerminals > 0) {
        buildSeatDeviceLists();
    }
    std::size_t listed = 0;
    for (const auto& list : seatDeviceLists_) {
        listed += list.size();
    }
    plannedFull_ = attachments(false);
    plannedCalls_.reset();
    if (settingsUsable_) {
        plannedCalls_ = callsBeyondRules(plannedFull_);
    }
    logLine(LOG_INFO, "Listed the seat devices: %zu", listed);
}

void SeatAttacher::attachDevices(const std::function<void()>& request, Clock::time_point deadline,
                                 const std::function<bool()>& wanted) {
    // The lists being made (at start, say) are waited for, not made again.
    std::unique_lock<std::mutex> planning(planMutex_);
    passEnded_.wait(planning, [this] { return !sentAhead_; });
    std::lock_guard<std::mutex> guard(config_.mutex());
    if (wanted && !wanted()) {
        return;
    }
    if (!config_.isSeatInfoUpdated()) {
        if (request) {
            request();
        }
        return;
    }
    // The text is read again, which costs little: only a text that differs
    // from the planned one (changed by other means than a save), or a
    // change of the devices the watcher has not listed yet, is planned again
    // here, at the cost of listing the devices now.
    std::string text = config_.readSettingsFile();
    if (!planned_ || text != plannedText_ || !settingsUsable_ || listsStale_) {
        plannedFolders_.restart();
        text = config_.readSettingsFile();
        plannedFlag_ = true;
        plan(text);
    }
    // Checked before flushing: flushing first and then finding the settings
    // unreadable would leave every seat empty.
    if (!settingsUsable_) {
        logLine(LOG_ERR, "tpl attachDevices:Can't take over the workplaces settings");
        throwServiceError("Attach devices error: can't take over the workplaces settings");
    }
    const std::vector<LoginCtl::SeatDevice> calls = changedAttachments(deadline);
    std::shared_ptr<LoginCtl::PendingAttachments> pending;
    if (!calls.empty()) {
        for (const auto& call : calls) {
            logLine(LOG_INFO, "Attaching device '%s' to seat '%s'", call.path.c_str(), call.seat.c_str());
        }
        pending = LoginCtl::instance().sendAttachments(calls, deadline);
    }
    endPass(pending, deadline, text, request);
}

void SeatAttacher::endPass(const std::shared_ptr<LoginCtl::PendingAttachments>& pending, Clock::time_point deadline,
                           const std::string& text, const std::function<void()>& request) {
    if (pending) {
        try {
            pending->wait(deadline);
        } catch (const std::exception& e) {
            // Whatever logind took is dropped again: a half-made set of
            // seats is worse than none. The deadline may be over by now.
            flushIgnoringFailure(deadline == Clock::time_point::max() ? deadline
                                                                      : Clock::now() + kFlushAfterAFailure);
            throwServiceError(std::string("Attach devices error: ") + e.what());
        }
    }
    autoLogin_.update(settings_.accounts, settings_.maxTerminals, workplacesWithSeats_, settings_.serviceEnabled != 0);
    if (request) {
        request();
    }
    // Under the store's lock since the pass began, unless its calls went out
    // before it was taken: a save that came in between keeps its flag.
    if (config_.readSettingsFile() == text) {
        config_.setSeatInfoUpdated(false);
    } else {
        logLine(LOG_INFO, "tpl attachDevices:the settings were saved during the attachment: they are attached at the "
                          "next shutdown");
    }
}

bool SeatAttacher::sendPlannedAttachments(const std::function<bool()>& wanted, Clock::time_point deadline) {
    // Never waits: logind's thread, which runs this, delivers the answers a
    // pass holding these locks waits for.
    std::unique_lock<std::mutex> planning(planMutex_, std::try_to_lock);
    if (!planning.owns_lock() || sentAhead_ || !planned_ || !settingsUsable_ || listsStale_) {
        return false;
    }
    std::unique_lock<std::mutex> guard(config_.mutex(), std::try_to_lock);
    if (!guard.owns_lock() || (wanted && !wanted())) {
        return false;
    }
    // The flag file and the settings are in the folder watched: unchanged,
    // they are as the plan found them.
    const bool changed = plannedFolders_.changed();
    if (!(changed ? config_.isSeatInfoUpdated() : plannedFlag_)) {
        return false;
    }
    std::optional<std::vector<LoginCtl::SeatDevice>> calls;
    if (!changed) {
        calls = plannedCalls_;
    } else if (config_.readSettingsFile() == plannedText_) {
        // Something was written beside the settings, or a folder is not
        // watched: logind's rules are read now, which the plan did before.
        calls = callsBeyondRules(plannedFull_);
    }
    // A flush first, or settings to list anew: the pass is attachDevices'.
    if (!calls) {
        return false;
    }
    std::shared_ptr<LoginCtl::PendingAttachments> pending;
    if (!calls->empty()) {
        pending = LoginCtl::instance().sendAttachments(*calls, deadline);
    }
    sentAhead_ = SentAhead{std::move(pending), std::move(*calls), plannedText_};
    return true;
}

void SeatAttacher::finishSentAttachments(Clock::time_point deadline) {
    std::unique_lock<std::mutex> planning(planMutex_);
    std::lock_guard<std::mutex> guard(config_.mutex());
    struct PassEnd {
        SeatAttacher& attacher;
        ~PassEnd() {
            attacher.sentAhead_.reset();
            attacher.passEnded_.notify_all();
        }
    } passEnd{*this};
    if (!sentAhead_) {
        return;
    }
    // Logged now, once the calls are out: a log that waits (a busy journal)
    // must not hold them back.
    attachments(true);
    logLine(LOG_INFO, "tpl attachDevices:%zu of %zu attachments sent, the rest already in logind's rules or "
                      "carried down by udev", sentAhead_->calls.size(), plannedFull_.size());
    for (const auto& call : sentAhead_->calls) {
        logLine(LOG_INFO, "Attaching device '%s' to seat '%s'", call.path.c_str(), call.seat.c_str());
    }
    endPass(sentAhead_->pending, deadline, sentAhead_->text, {});
}

void SeatAttacher::dropSentAttachments() {
    std::lock_guard<std::mutex> planning(planMutex_);
    if (sentAhead_ && sentAhead_->pending) {
        sentAhead_->pending->abandon();
    }
    sentAhead_.reset();
    passEnded_.notify_all();
}

std::vector<SeatAttachment> SeatAttacher::attachments(bool logged) const {
    std::vector<SeatAttachment> calls;
    for (std::size_t i = 1; i < seatDeviceLists_.size(); ++i) {
        if (seatDeviceLists_[i].empty()) {
            continue;
        }
        const std::string seat = "seat" + std::to_string(i - 1);
        if (logged) {
            logLine(LOG_INFO, "tpl attachDevices:Attaching devices to seat '%s'", seat.c_str());
        }
        for (const auto& path : seatDeviceLists_[i]) {
            if (seat == "seat0" && path.find("/drm/card") == std::string::npos) {
                if (logged) {
                    logLine(LOG_INFO, "tpl attachDevices:seat %s skiping '%s'", seat.c_str(), path.c_str());
                }
            } else {
                calls.push_back({seat, path});
            }
        }
    }
    return calls;
}

std::vector<LoginCtl::SeatDevice> SeatAttacher::changedAttachments(Clock::time_point deadline) const {
    // A device without ID_FOR_SEAT is on no list but seat0's (assignDeviceToSeat
    // leaves it out and says so), and seat0's calls name only cards.
    const std::vector<SeatAttachment> full = attachments(true);
    const std::string& folder = ServiceSettings::current().seatRulesDir;
    const std::optional<SeatRules> rules = readLogindSeatRules(folder);
    std::optional<std::vector<SeatAttachment>> changes;
    if (rules) {
        changes = seatRuleChanges(full, seatRuleIds_, *rules);
    }
    if (!changes) {
        logLine(LOG_INFO, "tpl attachDevices:logind's seat rules in '%s' %s: all of them are made anew",
                folder.c_str(), rules ? "name devices of no workplace list" : "can't be read");
        flushIgnoringFailure(deadline);
        changes = seatRuleChanges(full, seatRuleIds_, {});
    }
    logLine(LOG_INFO, "tpl attachDevices:%zu of %zu attachments sent, the rest already in logind's rules or "
                      "carried down by udev", changes->size(), full.size());
    return seatDevices(std::move(*changes));
}

std::optional<std::vector<LoginCtl::SeatDevice>> SeatAttacher::callsBeyondRules(
    const std::vector<SeatAttachment>& full) const {
    const std::optional<SeatRules> rules = readLogindSeatRules(ServiceSettings::current().seatRulesDir);
    if (!rules) {
        return std::nullopt;
    }
    std::optional<std::vector<SeatAttachment>> changes = seatRuleChanges(full, seatRuleIds_, *rules);
    if (!changes) {
        return std::nullopt;
    }
    return seatDevices(std::move(*changes));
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
    if (!listedOnce_) {
        listedOnce_ = true;
        waitAtFirstListing();
    }
    sortSeatDeviceLists(seatDeviceLists_);
    logConfiguredDevicesLeftOut();
}

// A stored device counts as attached when its seat gets it, a device below
// it, or the device above it that takes it along (the USB device of a
// stored keyboard's interface). Whatever else is stored for another seat
// than seat0 stays behind, and the log says so.
void SeatAttacher::logConfiguredDevicesLeftOut() const {
    const auto within = [](const std::string& inner, const std::string& outer) {
        return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
    };
    for (const auto& configured : settings_.configuredDevices) {
        const std::string& stored = configured.first;
        const std::size_t index = seatListIndex(settings_, stored);
        if (index < 2 || index >= seatDeviceLists_.size()) {
            continue;
        }
        const auto& list = seatDeviceLists_[index];
        const bool taken = std::any_of(list.begin(), list.end(), [&](const std::string& path) {
            return path == stored || within(path, stored) || within(stored, path);
        });
        if (!taken) {
            logLine(LOG_WARNING,
                    "tpl attachDevices:'%s' of workplace %zu is not attached: no device there that logind takes",
                    stored.c_str(), index);
        }
    }
}

void SeatAttacher::assignDeviceToSeat(udev_device* device) {
    const std::string path = udev_device_get_syspath(device);
    if (seatrules::logindAttaches(device)) {
        seatRuleIds_[path] = udev_device_get_property_value(device, "ID_FOR_SEAT");
    }
    const std::size_t index = seatListIndex(settings_, path);
    if (index >= seatDeviceLists_.size()) {
        logLine(LOG_WARNING, "tpl attachDevices:'%s' belongs to workplace %zu, beyond the %d workplaces: not attached",
                path.c_str(), index, settings_.maxTerminals);
        return;
    }
    // Seat0 keeps whatever no other seat takes; only another seat needs
    // logind to take the device, which it never does without ID_FOR_SEAT.
    if (index >= 2 && !seatrules::logindAttaches(device)) {
        logLine(LOG_WARNING,
                "tpl attachDevices:'%s' of workplace %zu is not attached: udev gave it no ID_FOR_SEAT, "
                "so logind would refuse it",
                path.c_str(), index);
        return;
    }
    seatDeviceLists_[index].push_back(path);
    if (seatrules::makesASeat(device)) {
        workplacesWithSeats_.insert(static_cast<std::int32_t>(index));
    }
}

void SeatAttacher::watchDevices() {
    const auto cantFollow = [](const char* why) {
        logLine(LOG_WARNING, "Can't follow udev: %s; the seats are listed at each save only", why);
    };
    stopWatching_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopWatching_.valid()) {
        cantFollow(std::strerror(errno));
        return;
    }
    // Receiving before this returns, not once the thread gets to it: the
    // lists made next then miss nothing that udev tells of meanwhile.
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    std::unique_ptr<udev_monitor, UdevUnref> monitor(
        context ? udev_monitor_new_from_netlink(context.get(), "udev") : nullptr);
    if (!monitor) {
        cantFollow("no udev monitor");
        return;
    }
    for (const char* subsystem : kWatchedSubsystems) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem, nullptr);
    }
    if (udev_monitor_enable_receiving(monitor.get()) < 0) {
        cantFollow("the monitor does not receive");
        return;
    }
    watcher_ = std::thread([this, context = std::move(context), monitor = std::move(monitor)] {
        watchLoop(monitor.get());
    });
}

namespace {

// Takes every event that waits; whether one added or removed a device.
bool receiveSeatChanges(udev_monitor* monitor) {
    bool seatChange = false;
    while (std::unique_ptr<udev_device, UdevUnref> device{udev_monitor_receive_device(monitor)}) {
        const char* action = udev_device_get_action(device.get());
        if (action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
            seatChange = true;
        }
    }
    return seatChange;
}

}  // namespace

void SeatAttacher::watchLoop(udev_monitor* monitor) {
    // A hub brings its devices one event after the other, a few
    // milliseconds apart: they are listed together once udev has been quiet
    // this long, or once a steady stream has gone on for kLongestBurst.
    constexpr int kQuietMs = 100;
    constexpr auto kLongestBurst = std::chrono::seconds(2);
    const int monitorFd = udev_monitor_get_fd(monitor);
    bool seatChange = false;
    Clock::time_point burstStart{};
    for (;;) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {stopWatching_.get(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, seatChange ? kQuietMs : -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            logLine(LOG_WARNING, "Can't follow udev: %s", std::strerror(errno));
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents != 0 && receiveSeatChanges(monitor)) {
            listsStale_ = true;
            if (!seatChange) {
                seatChange = true;
                burstStart = Clock::now();
            }
        }
        if (seatChange && (ready == 0 || Clock::now() - burstStart >= kLongestBurst)) {
            seatChange = false;
            try {
                planAhead();
            } catch (const std::exception& e) {
                logLine(LOG_WARNING, "Can't list the seats' devices: %s", e.what());
            }
        }
    }
}

}  // namespace com::tavolab
