#include "SeatAttacher.hpp"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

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

void flushIgnoringFailure(Clock::time_point deadline) {
    try {
        LoginCtl::instance().flushDevices(timeLeft(deadline));
    } catch (const std::exception&) {
        // A failed flush leaves logind's older assignments; attaching goes on.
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
                 UserDatabase(ServiceSettings::current().passwdFile, ServiceSettings::current().loginDefs)) {}

SeatAttacher::~SeatAttacher() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stopWatching_.get(), &one, sizeof one);
        watcher_.join();
    }
}

void SeatAttacher::planAhead() {
    std::lock_guard<std::mutex> guard(config_.mutex());
    plan(config_.readSettingsFile());
}

void SeatAttacher::plan(const std::string& settingsText) {
    plannedText_ = settingsText;
    planned_ = true;
    settingsUsable_ = loadWorkplaceSettings(settingsText, settings_);
    seatDeviceLists_.clear();
    seatRuleIds_.clear();
    workplacesWithSeats_.clear();
    if (settingsUsable_ && settings_.serviceEnabled != 0 && settings_.maxTerminals > 0) {
        buildSeatDeviceLists();
    }
}

void SeatAttacher::attachDevices(const std::function<void()>& request, Clock::time_point deadline) {
    std::lock_guard<std::mutex> guard(config_.mutex());
    if (!config_.isSeatInfoUpdated()) {
        if (request) {
            request();
        }
        return;
    }
    // The text is read again, which costs little: only a text that differs
    // from the planned one (changed by other means than a save) is planned
    // again here, at the cost of listing the devices now.
    const std::string text = config_.readSettingsFile();
    if (!planned_ || text != plannedText_ || !settingsUsable_) {
        plan(text);
    }
    // Checked before flushing: flushing first and then finding the settings
    // unreadable would leave every seat empty.
    if (!settingsUsable_) {
        logLine(LOG_ERR, "tpl attachDevices:Can't take over the workplaces settings");
        throwServiceError("Attach devices error: can't take over the workplaces settings");
    }
    const std::vector<LoginCtl::SeatDevice> calls = changedAttachments(deadline);
    if (!calls.empty()) {
        try {
            LoginCtl::instance().attachDevices(calls, deadline);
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
    config_.setSeatInfoUpdated(false);
}

std::vector<SeatAttachment> SeatAttacher::attachments() const {
    std::vector<SeatAttachment> calls;
    for (std::size_t i = 1; i < seatDeviceLists_.size(); ++i) {
        if (seatDeviceLists_[i].empty()) {
            continue;
        }
        const std::string seat = "seat" + std::to_string(i - 1);
        logLine(LOG_INFO, "tpl attachDevices:Attaching devices to seat '%s'", seat.c_str());
        for (const auto& path : seatDeviceLists_[i]) {
            if (seat == "seat0" && path.find("/drm/card") == std::string::npos) {
                logLine(LOG_INFO, "tpl attachDevices:seat %s skiping '%s'", seat.c_str(), path.c_str());
            } else {
                calls.push_back({seat, path});
            }
        }
    }
    return calls;
}

std::vector<LoginCtl::SeatDevice> SeatAttacher::changedAttachments(Clock::time_point deadline) const {
    const std::vector<SeatAttachment> full = attachments();
    for (const auto& call : full) {
        // logind refuses it; only seat0 has such a device, whatever it is given.
        if (call.seat != "seat0" && seatRuleIds_.count(call.path) == 0) {
            logLine(LOG_WARNING, "Can't attach device '%s' to seat '%s': it has no ID_FOR_SEAT", call.path.c_str(),
                    call.seat.c_str());
        }
    }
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
    std::vector<LoginCtl::SeatDevice> calls;
    calls.reserve(changes->size());
    for (auto& change : *changes) {
        calls.push_back({std::move(change.seat), std::move(change.path)});
    }
    return calls;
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
    if (const char* id = udev_device_get_property_value(device, "ID_FOR_SEAT"); id != nullptr && *id != '\0') {
        seatRuleIds_[path] = id;
    }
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

void SeatAttacher::watchDevices() {
    stopWatching_.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!stopWatching_.valid()) {
        logLine(LOG_WARNING, "Can't follow udev: %s; the seats are listed at each save only", std::strerror(errno));
        return;
    }
    watcher_ = std::thread([this] { watchLoop(); });
}

void SeatAttacher::watchLoop() {
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    std::unique_ptr<udev_monitor, UdevUnref> monitor(
        context ? udev_monitor_new_from_netlink(context.get(), "udev") : nullptr);
    if (!monitor) {
        logLine(LOG_WARNING, "Can't follow udev; the seats are listed at each save only");
        return;
    }
    for (const char* subsystem : kWatchedSubsystems) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem, nullptr);
    }
    if (udev_monitor_enable_receiving(monitor.get()) < 0) {
        logLine(LOG_WARNING, "Can't follow udev; the seats are listed at each save only");
        return;
    }
    const int monitorFd = udev_monitor_get_fd(monitor.get());
    for (;;) {
        pollfd fds[2] = {{monitorFd, POLLIN, 0}, {stopWatching_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            logLine(LOG_WARNING, "Can't follow udev: %s", std::strerror(errno));
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        // A burst of events (a hub with its devices) makes one new plan.
        bool seatChange = false;
        while (std::unique_ptr<udev_device, UdevUnref> device{udev_monitor_receive_device(monitor.get())}) {
            const char* action = udev_device_get_action(device.get());
            if (action != nullptr && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
                seatChange = true;
            }
        }
        if (seatChange) {
            try {
                planAhead();
            } catch (const std::exception& e) {
                logLine(LOG_WARNING, "Can't list the seats' devices: %s", e.what());
            }
        }
    }
}

}  // namespace com::tavolab
