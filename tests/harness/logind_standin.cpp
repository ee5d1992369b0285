// A stand-in for systemd-logind's manager object on the private test bus.
// It answers the calls the service makes as Debian 12's logind (systemd 252)
// answers them, with its error names and texts, asking the polkit on the bus
// about a caller other than root as logind asks about one without the call's
// capability, records them in order, and lets a test fail a call or send
// PrepareForShutdown. The same table of
// cases runs against it and against the real logind
// (tests/harness/logind_answers_test.cpp).
//
//   logind_standin [--no-shutdown-on-reboot] [--inhibit-delay-usec N]
//
// The first option leaves a Reboot at its answer: no shutdown follows, so
// the service that asked goes on running. The second sets
// InhibitDelayMaxUSec, and how long a Reboot waits for the delay locks,
// instead of Debian's 5 s.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libudev.h>

#include <sdbus-c++/sdbus-c++.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "StandinRecorder.hpp"

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kNoDevice = "System.Error.ENODEV";
constexpr const char* kSystemd = "org.freedesktop.systemd1";
// logind.conf's InhibitDelayMaxSec, which Debian leaves at its default.
constexpr auto kInhibitDelayMax = std::chrono::seconds(5);
std::chrono::microseconds inhibitDelayMax = kInhibitDelayMax;

bool isValidSeatName(const std::string& seat) {
    static const std::regex pattern("seat[A-Za-z0-9_-]+");
    return seat.size() <= 255 && std::regex_match(seat, pattern);
}

// No "." or ".." component and no "//"; one slash at the end is fine.
bool isNormalizedPath(const std::string& path) {
    if (path.empty() || path.find("//") != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        if (component == "." || component == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// "/sys" or below it, by whole components.
bool isInSys(const std::string& path) {
    return path.rfind("/sys", 0) == 0 && (path.size() == 4 || path[4] == '/');
}

struct UdevUnref {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
};

bool hasTag(udev_device* device, const char* tag) {
    const char* tags = device == nullptr ? nullptr : udev_device_get_property_value(device, "TAGS");
    return tags != nullptr && std::strstr(tags, (std::string(":") + tag + ":").c_str()) != nullptr;
}

using PolkitSubject = sdbus::Struct<std::string, std::map<std::string, sdbus::Variant>>;
using PolkitResult = sdbus::Struct<bool, bool, std::map<std::string, std::string>>;

// logind asks polkit about a caller that lacks the call's capability (the
// tests' callers other than root lack them all), the caller's bus name as
// the subject. A "no", or no polkit on the bus, is AccessDenied.
void checkAuthorized(const sdbus::Message& call, const std::string& action, bool interactive) {
    if (call.getCredsEuid() == 0) {
        return;
    }
    PolkitResult result;
    try {
        auto connection = sdbus::createSystemBusConnection();
        auto polkit =
            sdbus::createProxy(*connection, "org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority");
        polkit->callMethod("CheckAuthorization").onInterface("org.freedesktop.PolicyKit1.Authority")
            .withArguments(PolkitSubject("system-bus-name", {{"name", sdbus::Variant(call.getSender())}}), action,
                           std::map<std::string, std::string>{}, static_cast<std::uint32_t>(interactive ? 1 : 0),
                           std::string())
            .storeResultsTo(result);
    } catch (const sdbus::Error& e) {
        const std::string name = e.getName();
        if (name != "org.freedesktop.DBus.Error.ServiceUnknown" && name != "org.freedesktop.DBus.Error.NameHasNoOwner") {
            throw;
        }
    }
    if (result.get<0>()) {
        return;
    }
    if (result.get<1>()) {
        throw sdbus::Error("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                           "Interactive authentication required.");
    }
    throw sdbus::Error("org.freedesktop.DBus.Error.AccessDenied", "Permission denied");
}

// The action logind asks polkit about for an inhibitor: its one what and
// mode, and for several whats at once the lid switch's, as logind 252 does.
std::string inhibitAction(const std::vector<std::string>& whats, const std::string& mode) {
    const std::string prefix = "org.freedesktop.login1.";
    if (whats.size() == 1) {
        const std::string& what = whats.front();
        if (what == "shutdown" || what == "sleep") {
            return prefix + "inhibit-" + (mode == "block" ? "block-" : "delay-") + what;
        }
        if (what == "idle") {
            return prefix + "inhibit-block-idle";
        }
        return prefix + "inhibit-" + what;
    }
    return prefix + "inhibit-handle-lid-switch";
}

// What logind refuses of the device itself. Only under umockdev: the
// stand-in never looks at the machine's own /sys.
void checkDevice(const std::string& path) {
    if (!std::getenv("UMOCKDEV_DIR")) {
        return;
    }
    const auto failedToOpen = [&] {
        return sdbus::Error(kNoDevice, "Failed to open device '" + path + "': No such device");
    };
    // /sys itself is no device; anything below it that exists is opened,
    // links resolved, a slash at the end dropped.
    // A device is a folder with a uevent file: /sys/devices itself, a
    // folder that is none, and a device's files are not.
    char resolved[PATH_MAX];
    struct stat uevent {};
    if (path == "/sys" || path == "/sys/" || realpath(path.c_str(), resolved) == nullptr ||
        ::stat((std::string(resolved) + "/uevent").c_str(), &uevent) != 0 || !S_ISREG(uevent.st_mode)) {
        throw failedToOpen();
    }
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    std::unique_ptr<udev_device, UdevUnref> device(
        context ? udev_device_new_from_syspath(context.get(), resolved) : nullptr);
    // umockdev does not mock udev's tag database: the beds' TAGS property
    // carries the tags.
    if (!hasTag(device.get(), "seat")) {
        throw sdbus::Error(kNoDevice, "Device '" + path + "' lacks 'seat' udev tag.");
    }
    if (udev_device_get_property_value(device.get(), "ID_FOR_SEAT") == nullptr) {
        throw sdbus::Error(kNoDevice, "Device '" + path + "' lacks 'ID_FOR_SEAT' udev property.");
    }
}

// seat0, and every seat a graphics card of the bed names (ID_SEAT on a
// master-of-seat device), as logind finds them when it starts.
std::vector<std::string> seatsOfTheMachine() {
    std::set<std::string> seats{"seat0"};
    if (!std::getenv("UMOCKDEV_DIR")) {
        return {seats.begin(), seats.end()};
    }
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    std::unique_ptr<udev_enumerate, UdevUnref> listing(context ? udev_enumerate_new(context.get()) : nullptr);
    if (!listing) {
        return {seats.begin(), seats.end()};
    }
    udev_enumerate_add_match_property(listing.get(), "ID_SEAT", "*");
    udev_enumerate_scan_devices(listing.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing.get())) {
        std::unique_ptr<udev_device, UdevUnref> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        const char* seat = device ? udev_device_get_property_value(device.get(), "ID_SEAT") : nullptr;
        if (seat != nullptr && hasTag(device.get(), "master-of-seat") && isValidSeatName(seat)) {
            seats.insert(seat);
        }
    }
    return {seats.begin(), seats.end()};
}

// Inhibit's whats in logind's order, which is also how it lists them.
const std::vector<std::string> kInhibitWhats{"shutdown",           "sleep",           "idle",
                                             "handle-power-key",   "handle-suspend-key", "handle-hibernate-key",
                                             "handle-lid-switch",  "handle-reboot-key"};

// logind's checks of Inhibit's what and mode, in its order; the whats named,
// each once, in logind's order.
std::vector<std::string> checkInhibit(const std::string& what, const std::string& mode) {
    const std::set<std::string> known(kInhibitWhats.begin(), kInhibitWhats.end());
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = what.find(':', start);
        parts.push_back(what.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    for (const auto& part : parts) {
        if (!known.count(part)) {
            throw sdbus::Error(kInvalidArgs, "Invalid what specification " + what);
        }
    }
    if (mode != "block" && mode != "delay") {
        throw sdbus::Error(kInvalidArgs, "Invalid mode specification " + mode);
    }
    if (mode == "delay" && std::any_of(parts.begin(), parts.end(),
                                       [](const std::string& p) { return p != "shutdown" && p != "sleep"; })) {
        throw sdbus::Error(kInvalidArgs, "Delay inhibitors only supported for shutdown and sleep");
    }
    std::vector<std::string> named;
    for (const auto& known : kInhibitWhats) {
        if (std::find(parts.begin(), parts.end(), known) != parts.end()) {
            named.push_back(known);
        }
    }
    return named;
}

// How logind lists a set of whats: by name, in its order, ":" between.
std::string whatText(const std::vector<std::string>& whats) {
    std::string text;
    for (const auto& what : whats) {
        text += (text.empty() ? "" : ":") + what;
    }
    return text;
}

struct Inhibitor {
    int fd;  // the read end: the lock goes when the holder's end closes
    std::string what, who, why, mode;
    std::uint32_t uid, pid;
};

// The locks handed out by Inhibit, watched for their holders closing them.
class InhibitorWatch {
public:
    explicit InhibitorWatch(orvel::test::StandinRecorder& recorder) : recorder_(recorder) {
        thread_ = std::thread([this] { run(); });
    }
    ~InhibitorWatch() {
        stop_ = true;
        thread_.join();
        for (const auto& i : held_) close(i.fd);
    }
    void add(Inhibitor inhibitor) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back(std::move(inhibitor));
    }
    std::vector<Inhibitor> held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    bool holdsShutdownDelay() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(held_.begin(), held_.end(), [](const Inhibitor& i) {
            return i.mode == "delay" && (":" + i.what + ":").find(":shutdown:") != std::string::npos;
        });
    }
    unsigned releases() const { return releases_; }

private:
    void run() {
        while (!stop_) {
            std::vector<pollfd> pfds;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (const auto& i : held_) pfds.push_back({i.fd, POLLIN, 0});
            }
            if (pfds.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (poll(pfds.data(), pfds.size(), 10) <= 0)
                continue;
            for (const pollfd& p : pfds) {
                if (!(p.revents & (POLLHUP | POLLIN | POLLERR)))
                    continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    held_.erase(std::remove_if(held_.begin(), held_.end(),
                                               [&](const Inhibitor& i) { return i.fd == p.fd; }),
                                held_.end());
                }
                close(p.fd);
                ++releases_;
                recorder_.note("InhibitReleased", "");
            }
        }
    }

    orvel::test::StandinRecorder& recorder_;
    std::mutex mutex_;
    std::vector<Inhibitor> held_;
    std::atomic<unsigned> releases_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The bus error logind answers with when systemd's manager failed it: the
// error number sd-bus makes of the error's name, as "System.Error.E...".
sdbus::Error systemdFailure(const sdbus::Error& e) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_error_set(&error, e.getName().c_str(), e.getMessage().c_str());
    const int number = sd_bus_error_get_errno(&error);
    sd_bus_error_free(&error);
    sd_bus_error answer = SD_BUS_ERROR_NULL;
    sd_bus_error_set_errno(&answer, number);
    sdbus::Error result(answer.name, answer.message);
    sd_bus_error_free(&answer);
    return result;
}

// What logind does after announcing a reboot, in a thread of its own so
// that the stand-in goes on answering: it waits for the delay locks (at
// most InhibitDelayMaxSec), has systemd start reboot.target, waits for the
// job's end, then announces that the shutdown is over. The announcement
// goes out through the stand-in's own connection (FinishShutdown), so that
// it comes from logind's name.
void finishReboot(InhibitorWatch& watch) {
    const auto deadline = std::chrono::steady_clock::now() + inhibitDelayMax;
    while (watch.holdsShutdownDelay() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    try {
        auto connection = sdbus::createSystemBusConnection();
        auto systemd = sdbus::createProxy(*connection, kSystemd, "/org/freedesktop/systemd1");
        std::mutex mutex;
        std::set<std::string> removed;
        systemd->uponSignal("JobRemoved").onInterface("org.freedesktop.systemd1.Manager")
            .call([&](std::uint32_t, const sdbus::ObjectPath& job, const std::string&, const std::string&) {
                std::lock_guard<std::mutex> lock(mutex);
                removed.insert(job);
            });
        systemd->finishRegistration();
        connection->enterEventLoopAsync();
        sdbus::ObjectPath job;
        systemd->callMethod("StartUnit").onInterface("org.freedesktop.systemd1.Manager")
            .withArguments(std::string("reboot.target"), std::string("replace-irreversibly")).storeResultsTo(job);
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (removed.count(job)) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto self = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
        self->callMethod("FinishShutdown").onInterface(orvel::test::kStandinControlInterface);
        connection->leaveEventLoop();
    } catch (const sdbus::Error& e) {
        std::fprintf(stderr, "logind_standin: the reboot did not go on: %s\n", e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool shutdownOnReboot = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-shutdown-on-reboot") == 0) shutdownOnReboot = false;
        if (std::strcmp(argv[i], "--inhibit-delay-usec") == 0 && i + 1 < argc)
            inhibitDelayMax = std::chrono::microseconds(std::strtoull(argv[++i], nullptr, 10));
    }
    // AttachDevice answers a test holds back (HoldAttachments), so that it
    // sees how many the caller keeps waiting at once. Used in the event
    // loop's thread only.
    bool holdingAttachments = false;
    std::vector<sdbus::Result<>> heldAttachments;
    std::size_t mostAttachmentsHeld = 0;
    // A Reboot failed by FailCall announces a shutdown before its refusal.
    bool announceWhenRefusingReboot = false;

    using orvel::test::boolText;
    orvel::test::StandinRecorder recorder;
    InhibitorWatch watch(recorder);
    std::vector<std::thread> reboots;

    auto connection = sdbus::createSystemBusConnection("org.freedesktop.login1");
    auto object = sdbus::createObject(*connection, "/org/freedesktop/login1");
    sdbus::IObject* obj = object.get();

    object->registerMethod("Inhibit").onInterface(kManager)
        .withInputParamNames("what", "who", "why", "mode").withOutputParamNames("pipe_fd")
        .implementedAs([&](const std::string& what, const std::string& who, const std::string& why,
                           const std::string& mode) {
            recorder.enter("Inhibit", what + "|" + who + "|" + why + "|" + mode);
            const std::vector<std::string> whats = checkInhibit(what, mode);
            const sdbus::Message& call = *obj->getCurrentlyProcessedMessage();
            checkAuthorized(call, inhibitAction(whats, mode), false);
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) < 0)
                throw sdbus::Error("System.Error.EMFILE", "pipe failed");
            watch.add({fds[0], whatText(whats), who, why, mode, static_cast<std::uint32_t>(call.getCredsUid()),
                       static_cast<std::uint32_t>(call.getCredsPid())});
            return sdbus::UnixFd(fds[1], sdbus::adopt_fd);
        });
    object->registerMethod("ListInhibitors").onInterface(kManager).withOutputParamNames("inhibitors")
        .implementedAs([&] {
            std::vector<sdbus::Struct<std::string, std::string, std::string, std::string, std::uint32_t, std::uint32_t>>
                list;
            for (const auto& i : watch.held()) list.emplace_back(i.what, i.who, i.why, i.mode, i.uid, i.pid);
            return list;
        });
    object->registerMethod("ListSeats").onInterface(kManager).withOutputParamNames("seats").implementedAs([] {
        std::vector<sdbus::Struct<std::string, sdbus::ObjectPath>> list;
        for (const auto& seat : seatsOfTheMachine())
            list.emplace_back(seat, sdbus::ObjectPath("/org/freedesktop/login1/seat/" + seat));
        return list;
    });
    object->registerMethod("FlushDevices").onInterface(kManager).withInputParamNames("interactive")
        .implementedAs([&](bool interactive) {
            recorder.enter("FlushDevices", boolText(interactive));
            checkAuthorized(*obj->getCurrentlyProcessedMessage(), "org.freedesktop.login1.flush-devices", interactive);
        });
    object->registerMethod("AttachDevice").onInterface(kManager)
        .withInputParamNames("seat_id", "sysfs_path", "interactive")
        .implementedAs([&](sdbus::Result<>&& result, const std::string& seat, const std::string& path,
                           bool interactive) {
            try {
                recorder.enter("AttachDevice", seat + " " + path + " " + boolText(interactive));
                if (!isNormalizedPath(path))
                    throw sdbus::Error(kInvalidArgs, "Path " + path + " is not normalized");
                if (!isInSys(path))
                    throw sdbus::Error(kInvalidArgs, "Path " + path + " is not in /sys");
                // The seat of the caller's session: the service has none.
                if (seat.empty() || seat == "self" || seat == "auto")
                    throw sdbus::Error("org.freedesktop.DBus.Error.FileNotFound", "No such file or directory");
                if (!isValidSeatName(seat))
                    throw sdbus::Error(kInvalidArgs, "Seat name " + seat + " is not valid");
                checkAuthorized(*obj->getCurrentlyProcessedMessage(), "org.freedesktop.login1.attach-device",
                                interactive);
                checkDevice(path);
            } catch (const sdbus::Error& e) {
                result.returnError(e);
                return;
            }
            if (!holdingAttachments) {
                result.returnResults();
                return;
            }
            heldAttachments.push_back(std::move(result));
            mostAttachmentsHeld = std::max(mostAttachmentsHeld, heldAttachments.size());
        });
    // Like logind, a reboot announces the shutdown right after the reply,
    // once systemd knows reboot.target.
    object->registerMethod("Reboot").onInterface(kManager).withInputParamNames("interactive")
        .implementedAs([&](sdbus::Result<>&& result, bool interactive) {
            try {
                recorder.enter("Reboot", boolText(interactive));
            } catch (const sdbus::Error& e) {
                // As logind refuses a reboot that comes just after a shutdown
                // started elsewhere: the announcement goes out first.
                if (announceWhenRefusingReboot) {
                    recorder.note("PrepareForShutdown", "true");
                    obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(true);
                }
                result.returnError(e);
                return;
            }
            // No other session and no inhibitor in the tests: the plain action.
            try {
                checkAuthorized(*obj->getCurrentlyProcessedMessage(), "org.freedesktop.login1.reboot", interactive);
            } catch (const sdbus::Error& e) {
                result.returnError(e);
                return;
            }
            if (!shutdownOnReboot) {
                result.returnResults();
                return;
            }
            try {
                auto ask = sdbus::createSystemBusConnection();
                auto unit = sdbus::createProxy(*ask, kSystemd, "/org/freedesktop/systemd1/unit/reboot_2etarget");
                unit->getProperty("LoadState").onInterface("org.freedesktop.systemd1.Unit");
            } catch (const sdbus::Error& e) {
                result.returnError(systemdFailure(e));
                return;
            }
            result.returnResults();
            recorder.note("PrepareForShutdown", "true");
            obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(true);
            reboots.emplace_back([&watch] { finishReboot(watch); });
        });
    object->registerSignal("PrepareForShutdown").onInterface(kManager).withParameters<bool>("start");
    object->registerProperty("InhibitDelayMaxUSec").onInterface(kManager).withGetter([] {
        return static_cast<std::uint64_t>(inhibitDelayMax.count());
    });

    recorder.registerControl(*object);
    object->registerMethod("EmitPrepareForShutdown").onInterface(orvel::test::kStandinControlInterface)
        .withInputParamNames("start").implementedAs([&](bool start) {
            recorder.note("PrepareForShutdown", boolText(start));
            obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(start);
        });
    // The notice, and then the stand-in stops itself (SIGSTOP) before it
    // reads anything else: whatever the service sends it after the notice
    // waits, unanswered, until the test continues the process. The call's
    // own answer comes then too.
    object->registerMethod("EmitPrepareForShutdownAndStop").onInterface(orvel::test::kStandinControlInterface)
        .implementedAs([&] {
            recorder.note("PrepareForShutdown", "true");
            obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(true);
            raise(SIGSTOP);
        });
    object->registerMethod("FinishShutdown").onInterface(orvel::test::kStandinControlInterface).implementedAs([&] {
        recorder.note("PrepareForShutdown", "false");
        obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(false);
    });
    // true: AttachDevice answers wait from now on; false: every one that
    // waits is answered, and later ones at once.
    object->registerMethod("HoldAttachments").onInterface(orvel::test::kStandinControlInterface)
        .withInputParamNames("hold").implementedAs([&](bool hold) {
            holdingAttachments = hold;
            if (!hold) {
                for (auto& held : heldAttachments) held.returnResults();
                heldAttachments.clear();
            }
        });
    object->registerMethod("AnnounceShutdownWhenRefusingReboot").onInterface(orvel::test::kStandinControlInterface)
        .withInputParamNames("announce").implementedAs([&](bool announce) { announceWhenRefusingReboot = announce; });
    object->registerMethod("AttachmentsHeld").onInterface(orvel::test::kStandinControlInterface)
        .withOutputParamNames("now", "most").implementedAs([&]() {
            return std::make_tuple(static_cast<std::uint32_t>(heldAttachments.size()),
                                   static_cast<std::uint32_t>(mostAttachmentsHeld));
        });
    object->registerMethod("InhibitorsHeld").onInterface(orvel::test::kStandinControlInterface)
        .withOutputParamNames("count").implementedAs([&]() { return static_cast<std::uint32_t>(watch.held().size()); });
    object->registerMethod("Releases").onInterface(orvel::test::kStandinControlInterface)
        .withOutputParamNames("count").implementedAs([&]() { return watch.releases(); });
    object->finishRegistration();

    connection->enterEventLoop();
    for (auto& t : reboots) t.join();
    return 0;
}
