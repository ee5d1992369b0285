// Runs Debian's own systemd-logind for a test, on the test's private bus,
// over umockdev test beds, in a mount namespace of its own where nothing it
// writes reaches the machine:
//
//   real_logind FOLDER BED... [--leave-out MOUNT_POINT]
//
// FOLDER (in the test's folder) takes the overlay's upper layer over /etc,
// logind's log and the copies of udev's seat rules. The program makes the
// namespace and its covers, writes udev's database from the beds (logind
// reads properties and tags from it, which umockdev does not mock), and
// serves com.tavolab.test.RealLogind on the bus: Start and Stop logind,
// ApplySeatRules (udevadm test, as udev would apply the rules AttachDevice
// wrote), Reset, SeatRules and DeviceSeats. A guard refuses to start logind
// unless every cover is in place (LogindCovers); --leave-out, for the
// guard's own test, leaves one cover out.
//
// A machine that refuses the namespace or a mount (no CAP_SYS_ADMIN) ends
// it with one line that says what is needed, exit status 3.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LogindCovers.hpp"
#include "SafeEnvironment.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using orvel::test::kLogindDropIn;

constexpr const char* kLogind = "/lib/systemd/systemd-logind";
constexpr const char* kDropIn = "/etc/systemd/logind.conf.d/50-orvel-test.conf";
constexpr const char* kControl = "com.tavolab.test.RealLogind";
// udev's rules that make seats of ID_FOR_SEAT and ID_SEAT, beside those
// logind writes; udevadm reads only these in the namespace.
const char* const kSeatRules[] = {"70-uaccess.rules", "71-seat.rules", "73-seat-late.rules"};

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "the real-logind tests need root with CAP_SYS_ADMIN (a private mount namespace, "
                         "overlayfs and tmpfs): %s\n", what.c_str());
    std::fflush(stderr);
    _exit(3);
}

void mountOrRefuse(const char* source, const std::string& target, const char* type, unsigned long flags,
                   const std::string& options, const std::string& what) {
    if (mount(source, target.c_str(), type, flags, options.empty() ? nullptr : options.c_str()) != 0) {
        refuse(what + " was refused: " + std::strerror(errno));
    }
}

// One device of a bed, as much as the database needs.
struct BedDevice {
    std::string syspath;  // "/sys/devices/..."
    std::string id;       // its name in udev's database
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<std::string> tags;
    std::vector<std::string> currentTags;
};

std::vector<std::string> splitTags(const std::string& tags) {
    std::vector<std::string> out;
    std::stringstream in(tags);
    std::string tag;
    while (std::getline(in, tag, ':'))
        if (!tag.empty()) out.push_back(tag);
    return out;
}

std::vector<BedDevice> readBeds(const std::vector<std::string>& beds) {
    std::vector<BedDevice> devices;
    for (const auto& bed : beds) {
        std::ifstream in(bed);
        std::string line;
        BedDevice device;
        bool node = false;
        const auto finish = [&] {
            if (device.syspath.empty()) return;
            std::map<std::string, std::string> p(device.properties.begin(), device.properties.end());
            const std::string sysname = device.syspath.substr(device.syspath.rfind('/') + 1);
            // A device with a node is named by its number, any other by subsystem and name.
            device.id = (node || p.count("DEVNAME")) && p.count("MAJOR") && p.count("MINOR")
                            ? "c" + p["MAJOR"] + ":" + p["MINOR"]
                            : "+" + p["SUBSYSTEM"] + ":" + sysname;
            device.tags = splitTags(p["TAGS"]);
            device.currentTags = splitTags(p["CURRENT_TAGS"]);
            devices.push_back(device);
            device = BedDevice{};
            node = false;
        };
        while (std::getline(in, line)) {
            if (line.empty()) {
                finish();
            } else if (line.rfind("P: ", 0) == 0) {
                device.syspath = "/sys" + line.substr(3);
            } else if (line.rfind("N: ", 0) == 0) {
                node = true;
            } else if (line.rfind("E: ", 0) == 0) {
                const auto eq = line.find('=');
                if (eq != std::string::npos) device.properties.emplace_back(line.substr(3, eq - 3), line.substr(eq + 1));
            }
        }
        finish();
    }
    return devices;
}

void writeDatabase(const std::vector<BedDevice>& devices) {
    fs::remove_all("/run/udev");
    fs::create_directories("/run/udev/data");
    for (const auto& device : devices) {
        std::ofstream data("/run/udev/data/" + device.id);
        data << "I:1\n";
        for (const auto& [key, value] : device.properties)
            if (key != "TAGS" && key != "CURRENT_TAGS") data << "E:" << key << "=" << value << "\n";
        for (const auto& tag : device.tags) {
            data << "G:" << tag << "\n";
            fs::create_directories("/run/udev/tags/" + tag);
            std::ofstream("/run/udev/tags/" + tag + "/" + device.id);
        }
        for (const auto& tag : device.currentTags) data << "Q:" << tag << "\n";
        data << "V:1\n";
    }
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The seat rules logind wrote: file name and text.
std::map<std::string, std::string> seatRules() {
    std::map<std::string, std::string> rules;
    for (const auto& entry : fs::directory_iterator("/etc/udev/rules.d")) {
        const std::string name = entry.path().filename();
        if (name.rfind("72-seat-", 0) == 0) rules[name] = readWhole(entry.path());
    }
    return rules;
}

// A database entry's value of the property, "" when it has none.
std::string databaseProperty(const std::string& id, const std::string& key) {
    std::ifstream in("/run/udev/data/" + id);
    std::string line;
    const std::string prefix = "E:" + key + "=";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Each logind and udevadm gets a umockdev of its own: logind writes
        // "change" over the start of every uevent file, which a umockdev
        // shared with the test would show the service.
        if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("UMOCKDEV_DIR=", 0) != 0) env.push_back(entry);
    }
    env.push_back("SYSTEMD_LOG_TARGET=console");
    std::vector<char*> cargv, cenv;
    std::vector<std::string> args = argv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: umockdev-run and the program below it go together.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, cargv[0], &actions, &attributes, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) throw sdbus::Error("com.tavolab.test.RealLogind.Error", argv[0] + ": " + std::strerror(rc));
    return pid;
}

class Runner {
public:
    Runner(std::string folder, std::vector<std::string> beds, std::string startedInNamespace)
        : folder_(std::move(folder)), beds_(std::move(beds)), devices_(readBeds(beds_)),
          startedInNamespace_(std::move(startedInNamespace)) {}

    // Before anything is written or started: every cover must be in place.
    void requireCovers() const {
        const std::string fault =
            orvel::test::missingCover(orvel::test::currentCoverView(kDropIn, startedInNamespace_));
        if (!fault.empty()) {
            std::fprintf(stderr, "real_logind: refusing to start logind: %s\n", fault.c_str());
            throw sdbus::Error("com.tavolab.test.RealLogind.Refused", "refusing to start logind: " + fault);
        }
    }

    void start() {
        requireCovers();
        stop();
        std::vector<std::string> argv{"/usr/bin/umockdev-run"};
        for (const auto& bed : beds_) {
            argv.push_back("-d");
            argv.push_back(bed);
        }
        argv.push_back("--");
        argv.push_back(kLogind);
        const std::string log = folder_ + "/logind.log";
        std::ofstream(log, std::ios::app) << "=== logind started\n";
        logind_ = spawn(argv, log);
        for (int i = 0; i < 3000; ++i) {
            if (nameOwned("org.freedesktop.login1")) return;
            int status = 0;
            if (waitpid(logind_, &status, WNOHANG) == logind_) {
                logind_ = -1;
                throw sdbus::Error("com.tavolab.test.RealLogind.Error", "logind ended at start: " + readWhole(log));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw sdbus::Error("com.tavolab.test.RealLogind.Error", "logind did not take its name in 30 s");
    }

    void stop() {
        if (logind_ <= 0) return;
        kill(-logind_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(logind_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(-logind_, SIGKILL);
        waitpid(logind_, &status, 0);
        logind_ = -1;
        // Its name goes with it; the next start waits for the new owner.
        for (int i = 0; i < 500 && nameOwned("org.freedesktop.login1"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The machine as the beds have it: no seat rules, no seat state, the
    // database written anew.
    void reset() {
        requireCovers();
        stop();
        for (const auto& [name, text] : seatRules()) fs::remove("/etc/udev/rules.d/" + name);
        applied_.clear();
        for (const char* folder : {"seats", "sessions", "users", "inhibit", "machines", "shutdown"}) {
            fs::remove_all(std::string("/run/systemd/") + folder);
            fs::create_directories(std::string("/run/systemd/") + folder);
        }
        writeDatabase(devices_);
    }

    // What udev does with the rules logind wrote once it hears the devices'
    // "change": udevadm test on each device a rule names, or named when the
    // rules were last applied (logind removed its rule), and on everything
    // below it, parents first, so that children import the seat.
    void applySeatRules() {
        requireCovers();
        std::set<std::string> namedNow;
        for (const auto& [name, text] : seatRules()) {
            const std::string key = "ENV{ID_FOR_SEAT}==\"";
            const auto at = text.find(key);
            if (at != std::string::npos) namedNow.insert(text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size()));
        }
        std::set<std::string> forSeat = applied_;
        forSeat.insert(namedNow.begin(), namedNow.end());
        applied_ = namedNow;
        std::set<std::string> named;
        for (const auto& device : devices_) {
            for (const auto& [key, value] : device.properties)
                if (key == "ID_FOR_SEAT" && forSeat.count(value)) named.insert(device.syspath);
        }
        std::set<std::string> run;  // sorted: a parent before its children
        for (const auto& device : devices_) {
            for (const auto& top : named) {
                if (device.syspath == top || device.syspath.rfind(top + "/", 0) == 0) run.insert(device.syspath);
            }
        }
        if (run.empty()) return;
        std::vector<std::string> argv{"/usr/bin/umockdev-run"};
        for (const auto& bed : beds_) {
            argv.push_back("-d");
            argv.push_back(bed);
        }
        argv.insert(argv.end(), {"--", "/bin/sh", "-c",
                                 "for p; do udevadm test \"$p\" >/dev/null 2>&1 || { echo \"udevadm test $p failed\"; "
                                 "exit 1; }; done",
                                 "sh"});
        argv.insert(argv.end(), run.begin(), run.end());
        const std::string log = folder_ + "/udevadm.log";
        const pid_t pid = spawn(argv, log);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw sdbus::Error("com.tavolab.test.RealLogind.Error", "applying the seat rules failed: " + readWhole(log));
    }

    // Every device of the beds whose database entry names a seat.
    std::map<std::string, std::string> deviceSeats() const {
        std::map<std::string, std::string> seats;
        for (const auto& device : devices_) {
            const std::string seat = databaseProperty(device.id, "ID_SEAT");
            if (!seat.empty()) seats[device.syspath] = seat;
        }
        return seats;
    }

private:
    bool nameOwned(const std::string& name) {
        if (!bus_) bus_ = sdbus::createSystemBusConnection();
        auto daemon = sdbus::createProxy(*bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        bool owned = false;
        daemon->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
        return owned;
    }

    std::string folder_;
    std::vector<std::string> beds_;
    std::vector<BedDevice> devices_;
    std::string startedInNamespace_;
    pid_t logind_ = -1;
    std::unique_ptr<sdbus::IConnection> bus_;
    // The ID_FOR_SEAT the rules named when they were last applied.
    std::set<std::string> applied_;
};

// The covers, in the namespace this process has just made its own. Nothing
// is written outside the folder until every mount is checked: a cover left
// out by a fault would otherwise let the drop-in reach the machine's /etc.
void cover(const std::string& folder, const std::string& leaveOut, const std::string& startedInNamespace) {
    if (unshare(CLONE_NEWNS) != 0) refuse(std::string("a mount namespace of its own was refused: ") + std::strerror(errno));
    mountOrRefuse(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, "", "making every mount private");
    const auto covered = [&](const std::string& point) { return point != leaveOut; };
    fs::create_directories(folder + "/etc-upper");
    fs::create_directories(folder + "/etc-work");
    if (covered("/etc"))
        mountOrRefuse("overlay", "/etc", "overlay", 0,
                      "lowerdir=/etc,upperdir=" + folder + "/etc-upper,workdir=" + folder + "/etc-work",
                      "an overlay on /etc");
    for (const char* point : {"/run", "/sys", "/var/lib/systemd"})
        if (covered(point)) mountOrRefuse("tmpfs", point, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755", std::string("a tmpfs on ") + point);
    if (covered("/dev")) {
        // A /dev of its own: the few nodes everyone needs, a fresh devpts for
        // umockdev's nodes, and no terminal.
        const std::string dev = folder + "/dev";
        fs::create_directories(dev);
        mountOrRefuse("tmpfs", dev, "tmpfs", MS_NOSUID, "mode=0755", "a tmpfs for /dev");
        for (const char* node : {"null", "zero", "full", "random", "urandom"}) {
            std::ofstream(dev + "/" + node);
            mountOrRefuse(("/dev/" + std::string(node)).c_str(), dev + "/" + node, nullptr, MS_BIND, "",
                          std::string("binding /dev/") + node);
        }
        fs::create_directories(dev + "/shm");
        fs::create_directories(dev + "/pts");
        mountOrRefuse("tmpfs", dev + "/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777", "a tmpfs on /dev/shm");
        mountOrRefuse("devpts", dev + "/pts", "devpts", MS_NOSUID | MS_NOEXEC, "newinstance,ptmxmode=0666,mode=0620",
                      "a devpts of its own");
        fs::create_symlink("pts/ptmx", dev + "/ptmx");
        fs::create_symlink("/proc/self/fd", dev + "/fd");
        mountOrRefuse(dev.c_str(), "/dev", nullptr, MS_MOVE, "", "moving the new /dev into place");
    }
    // udevadm reads the seat rules alone.
    const std::string rules = folder + "/udev-rules";
    fs::create_directories(rules);
    for (const char* rule : kSeatRules) {
        const std::string installed = std::string("/lib/udev/rules.d/") + rule;
        if (!fs::exists(installed)) refuse(installed + " is missing: install systemd and udev");
        fs::copy_file(installed, rules + "/" + rule, fs::copy_options::overwrite_existing);
    }
    mountOrRefuse(rules.c_str(), "/lib/udev/rules.d", nullptr, MS_BIND, "", "binding the seat rules");

    // The mounts as the guard sees them, the drop-in as it will be: a cover
    // missing leaves /etc untouched, and every call then says what is missing.
    orvel::test::CoverView view = orvel::test::currentCoverView(kDropIn, startedInNamespace);
    view.logindDropIn = kLogindDropIn;
    const std::string fault = orvel::test::missingCover(view);
    if (!fault.empty()) {
        std::fprintf(stderr, "real_logind: writing nothing: %s\n", fault.c_str());
        return;
    }
    fs::create_directories(fs::path(kDropIn).parent_path());
    std::ofstream(kDropIn) << kLogindDropIn;
    fs::create_directories("/etc/udev/rules.d");
}

// The folder lies in the test's own (ORVEL_TEST_TMP): everything the runner
// makes before its covers are checked goes there.
bool inTestFolder(const std::string& folder) {
    const char* test = std::getenv("ORVEL_TEST_TMP");
    if (test == nullptr || test[0] != '/') return false;
    const fs::path own = fs::path(test).lexically_normal();
    const fs::path given = fs::path(folder).lexically_normal();
    const auto [end, rest] = std::mismatch(own.begin(), own.end(), given.begin(), given.end());
    return end == own.end() && rest != given.end();
}

}  // namespace

int main(int argc, char** argv) {
    orvel::test::requireSafeEnvironment();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string leaveOut;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--leave-out") {
            leaveOut = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: real_logind FOLDER BED... [--leave-out MOUNT_POINT]\n");
        return 2;
    }
    const std::string folder = fs::absolute(args[0]);
    std::vector<std::string> beds;
    for (std::size_t i = 1; i < args.size(); ++i) beds.push_back(fs::absolute(args[i]));
    if (!inTestFolder(folder)) {
        std::fprintf(stderr, "real_logind: %s is not below the test's folder (ORVEL_TEST_TMP)\n", folder.c_str());
        return 2;
    }
    if (geteuid() != 0) refuse("run as root");
    if (access(kLogind, X_OK) != 0) refuse(std::string(kLogind) + " is missing: install systemd");
    // Whatever is mounted in the namespace goes with its last process; the
    // mount tools' own notes never reach the machine's /run.
    setenv("LIBMOUNT_UTAB", (folder + "/utab").c_str(), 1);
    fs::create_directories(folder);
    const std::string startedIn = orvel::test::currentMountNamespace();
    cover(folder, leaveOut, startedIn);

    Runner runner(folder, beds, startedIn);
    try {
        runner.reset();
    } catch (const sdbus::Error&) {
        // A cover is missing: every call says so, and nothing is written.
    }

    auto connection = sdbus::createSystemBusConnection(kControl);
    auto object = sdbus::createObject(*connection, "/com/tavolab/test/RealLogind");
    object->registerMethod("Start").onInterface(kControl).implementedAs([&] { runner.start(); });
    object->registerMethod("Stop").onInterface(kControl).implementedAs([&] { runner.stop(); });
    object->registerMethod("Reset").onInterface(kControl).implementedAs([&] { runner.reset(); });
    object->registerMethod("ApplySeatRules").onInterface(kControl).implementedAs([&] { runner.applySeatRules(); });
    object->registerMethod("SeatRules").onInterface(kControl).withOutputParamNames("rules").implementedAs([] {
        return seatRules();
    });
    object->registerMethod("DeviceSeats").onInterface(kControl).withOutputParamNames("seats").implementedAs([&] {
        return runner.deviceSeats();
    });
    object->finishRegistration();

    // Ended by the test: logind goes first.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    connection->enterEventLoopAsync();
    int signal = 0;
    sigwait(&ending, &signal);
    connection->leaveEventLoop();
    runner.stop();
    return 0;
}
