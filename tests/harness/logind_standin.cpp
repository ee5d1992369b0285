// A stand-in for systemd-logind's manager object on the private test bus.
// It answers the calls the service makes, checks their arguments the way
// logind does, records them in order, and lets a test fail a call or send
// PrepareForShutdown.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <libudev.h>
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "StandinRecorder.hpp"

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";

bool isValidSeatName(const std::string& seat) {
    static const std::regex pattern("seat[A-Za-z0-9_-]+");
    return seat.size() <= 255 && std::regex_match(seat, pattern);
}

bool isNormalizedSysPath(const std::string& path) {
    if (path.rfind("/sys/", 0) != 0 || path.back() == '/')
        return false;
    return path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
           path.find("/../") == std::string::npos && path.compare(path.size() - 2, 2, "/.") != 0 &&
           path.compare(path.size() - 3, 3, "/..") != 0;
}

// Under umockdev the stand-in sees the mocked udev database, so it can refuse
// what logind refuses: a device that does not exist or carries no "seat" tag.
void checkDeviceLikeLogind(const std::string& path) {
    if (!std::getenv("UMOCKDEV_DIR"))
        return;
    udev* u = udev_new();
    udev_device* dev = u ? udev_device_new_from_syspath(u, path.c_str()) : nullptr;
    // umockdev does not mock udev's tag database, so the tags are read from
    // the TAGS property (":seat:uaccess:") that the test beds carry.
    bool tagged = false;
    if (dev) {
        const char* tags = udev_device_get_property_value(dev, "TAGS");
        tagged = tags && std::strstr(tags, ":seat:") != nullptr;
        udev_device_unref(dev);
    }
    if (u) udev_unref(u);
    if (!dev)
        throw sdbus::Error("System.Error.ENODEV", "No such device: " + path);
    if (!tagged)
        throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "Device " + path + " lacks the seat tag");
}

// The read ends of the pipes handed out by Inhibit: the lock is released when
// the holder closes its end, which the read end sees as end-of-file.
class InhibitorWatch {
public:
    explicit InhibitorWatch(orvel::test::StandinRecorder& recorder) : recorder_(recorder) {
        thread_ = std::thread([this] { run(); });
    }
    ~InhibitorWatch() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) close(fd);
    }
    void add(int fd) {
        std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(fd);
    }
    unsigned held() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<unsigned>(fds_.size());
    }
    unsigned releases() const { return releases_; }

private:
    void run() {
        while (!stop_) {
            std::vector<pollfd> pfds;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (int fd : fds_) pfds.push_back({fd, POLLIN, 0});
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
                    fds_.erase(std::remove(fds_.begin(), fds_.end(), p.fd), fds_.end());
                }
                close(p.fd);
                ++releases_;
                recorder_.note("InhibitReleased", "");
            }
        }
    }

    orvel::test::StandinRecorder& recorder_;
    std::mutex mutex_;
    std::vector<int> fds_;
    std::atomic<unsigned> releases_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    bool shutdownOnReboot = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-shutdown-on-reboot") == 0) shutdownOnReboot = false;

    using orvel::test::boolText;
    orvel::test::StandinRecorder recorder;
    InhibitorWatch watch(recorder);

    auto connection = sdbus::createSystemBusConnection("org.freedesktop.login1");
    auto object = sdbus::createObject(*connection, "/org/freedesktop/login1");
    sdbus::IObject* obj = object.get();

    object->registerMethod("Inhibit").onInterface(kManager)
        .withInputParamNames("what", "who", "why", "mode").withOutputParamNames("pipe_fd")
        .implementedAs([&](const std::string& what, const std::string& who, const std::string& why,
                           const std::string& mode) {
            recorder.enter("Inhibit", what + "|" + who + "|" + why + "|" + mode);
            if (mode != "block" && mode != "delay")
                throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "Invalid inhibit mode " + mode);
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) < 0)
                throw sdbus::Error("System.Error.EMFILE", "pipe failed");
            watch.add(fds[0]);
            return sdbus::UnixFd(fds[1], sdbus::adopt_fd);
        });
    object->registerMethod("FlushDevices").onInterface(kManager).withInputParamNames("interactive")
        .implementedAs([&](bool interactive) { recorder.enter("FlushDevices", boolText(interactive)); });
    object->registerMethod("AttachDevice").onInterface(kManager)
        .withInputParamNames("seat_id", "sysfs_path", "interactive")
        .implementedAs([&](const std::string& seat, const std::string& path, bool interactive) {
            recorder.enter("AttachDevice", seat + " " + path + " " + boolText(interactive));
            if (!isValidSeatName(seat))
                throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "Invalid seat name " + seat);
            if (!isNormalizedSysPath(path))
                throw sdbus::Error("org.freedesktop.DBus.Error.InvalidArgs", "Path " + path + " is not normalized");
            checkDeviceLikeLogind(path);
        });
    // Like logind, a reboot announces the shutdown right after the reply.
    object->registerMethod("Reboot").onInterface(kManager).withInputParamNames("interactive")
        .implementedAs([&](sdbus::Result<>&& result, bool interactive) {
            recorder.enter("Reboot", boolText(interactive));
            result.returnResults();
            if (shutdownOnReboot) {
                recorder.note("PrepareForShutdown", "true");
                obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(true);
            }
        });
    object->registerSignal("PrepareForShutdown").onInterface(kManager).withParameters<bool>("start");

    recorder.registerControl(*object);
    object->registerMethod("EmitPrepareForShutdown").onInterface(orvel::test::kStandinControlInterface)
        .withInputParamNames("start").implementedAs([&](bool start) {
            recorder.note("PrepareForShutdown", boolText(start));
            obj->emitSignal("PrepareForShutdown").onInterface(kManager).withArguments(start);
        });
    object->registerMethod("InhibitorsHeld").onInterface(orvel::test::kStandinControlInterface)
        .withOutputParamNames("count").implementedAs([&]() { return watch.held(); });
    object->registerMethod("Releases").onInterface(orvel::test::kStandinControlInterface)
        .withOutputParamNames("count").implementedAs([&]() { return watch.releases(); });
    object->finishRegistration();

    connection->enterEventLoop();
    return 0;
}
