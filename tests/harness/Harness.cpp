/*
 * Gives integration tests real processes and a private bus. ChildProcess starts programs with
 * their output captured in a file under testTmp(). SystemLikeBus runs a dbus-daemon from a
 * template and points DBUS_SYSTEM_BUS_ADDRESS at it, so it must exist before anything connects.
 * The bus helpers each open a fresh system bus connection to ask the daemon about names and
 * owners. The standin and RealLogind wrappers start a helper program as a ChildProcess, poll until
 * its bus name has an owner, and then drive it through proxy calls on a control interface.
 */
#include "Harness.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace orvel::test {
namespace {

// Inherited entries whose name matches an extra entry are dropped, then every extra entry is
// appended. For example, extra "LD_PRELOAD=" replaces any inherited LD_PRELOAD with an empty
// value.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The pointers point into strings, which must outlive the returned vector. The trailing null ends
// the array, as posix_spawn expects.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// A normal exit gives its code. A signal gives 128 plus its number, so SIGKILL (9) becomes 137.
// Anything else gives -1.
int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::string testTmp() {
    const char* tmp = std::getenv("ORVEL_TEST_TMP");
    if (!tmp) throw std::runtime_error("ORVEL_TEST_TMP is not set: run through with-private-bus.sh");
    return tmp;
}

std::string harnessProgram(const std::string& name) {
    return std::string(ORVEL_HARNESS_BIN_DIR) + "/" + name;
}

// The mutex lets concurrent callers agree on one copy. A copy that already exists is reused, so a
// program rebuilt while the test runs is not copied again.
std::string copyForOtherUsers(const std::string& program) {
    namespace fs = std::filesystem;
    constexpr auto kOpenToAll = static_cast<fs::perms>(0755);
    const fs::path folder = fs::path(testTmp()) / ("for-other-users-" + std::to_string(getpid()));
    const fs::path copy = folder / fs::path(program).filename();
    static std::mutex mutex;
    std::lock_guard<std::mutex> hold(mutex);
    if (!fs::exists(copy)) {
        fs::create_directories(folder);
        fs::permissions(folder, kOpenToAll);
        fs::copy_file(program, copy);
        fs::permissions(copy, kOpenToAll);
    }
    return copy.string();
}

ChildProcess::ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv) {
    static std::atomic<int> counter{0};
    // The process id and a per-process counter give each child its own output file.
    outputFile_ = testTmp() + "/child-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".out";
    std::vector<std::string> env = mergedEnvironment(extraEnv);
    std::vector<char*> cargv = cStrings(argv);
    std::vector<char*> cenv = cStrings(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 opens the file truncated and appending, and 2 is duplicated from it. Both
    // streams land in one file in the order they were written. stdin reads from /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns an error number
    // instead of setting errno.
    const int rc = posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
}

ChildProcess::~ChildProcess() {
    // Only a child that has not been reaped is killed. Its status is then collected, so no zombie
    // is left behind.
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool ChildProcess::running() {
    if (status_) return false;
    int status = 0;
    // Reaps without blocking. The cached status_ keeps later calls from waiting on a pid that has
    // already been reaped.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = decodeStatus(status);
        return false;
    }
    return true;
}

// Nothing is sent once the child has been reaped, since its pid could belong to another process by
// then.
void ChildProcess::signal(int sig) {
    if (running()) ::kill(pid_, sig);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Polls every 5 ms. An already-ended child returns its status at once, even with a zero
    // timeout.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    return status_;
}

std::string ChildProcess::output() const {
    std::ifstream in(outputFile_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Re-reads the whole file every 10 ms and checks at least once before the deadline is tested.
bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Saves the previous address, or an empty string when none was set.
SystemLikeBus::SystemLikeBus(const std::vector<std::string>& policyFiles)
    : previousAddress_(std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "") {
    static std::atomic<int> counter{0};
    // Short: the socket's path must fit in sun_path.
    const std::string folder = testTmp() + "/sb" + std::to_string(counter++);
    std::filesystem::create_directories(folder);
    // Callers that drop to another user reach the socket too.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    // fill replaces only the first occurrence of each placeholder and throws when one is missing
    // from the template.
    std::ifstream in(ORVEL_SYSTEM_BUS_TEMPLATE);
    std::string config((std::istreambuf_iterator<char>(in)), {});
    std::string includes;
    for (const auto& file : policyFiles) includes += "  <include>" + file + "</include>\n";
    const auto fill = [&](const std::string& placeholder, const std::string& value) {
        const auto at = config.find(placeholder);
        if (at == std::string::npos) throw std::runtime_error("no " + placeholder + " in " ORVEL_SYSTEM_BUS_TEMPLATE);
        config.replace(at, placeholder.size(), value);
    };
    const std::string socket = folder + "/bus";
    fill("@SOCKET@", socket);
    fill("@INCLUDES@", includes);
    std::ofstream(folder + "/bus.conf") << config;
    // --print-address=1 writes the address to stdout, which goes to the output file. Seeing the
    // socket path there means the daemon is listening.
    daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/bin/dbus-daemon", "--config-file=" + folder + "/bus.conf", "--nofork", "--nosyslog", "--print-address=1"});
    if (!daemon_->waitForOutput(socket)) throw std::runtime_error("dbus-daemon did not start: " + daemon_->output());
    const std::string address = "unix:path=" + socket;
    // Set only after the daemon has started, so the daemon itself inherited the old environment.
    // Children started from now on get this bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
}

// The saved address is written back before daemon_ is destroyed, and destroying daemon_ then kills
// and reaps the daemon.
SystemLikeBus::~SystemLikeBus() { setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_.c_str(), 1); }

namespace {

std::unique_ptr<sdbus::IProxy> busDaemon(sdbus::IConnection& connection) {
    return sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
}

}  // namespace

bool busNameHasOwner(const std::string& name) {
    // A new connection per call means the answer always comes from the bus currently named in
    // DBUS_SYSTEM_BUS_ADDRESS.
    auto connection = sdbus::createSystemBusConnection();
    bool owned = false;
    busDaemon(*connection)->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owned);
    return owned;
}

bool waitForBusName(const std::string& name, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Asks at least once even when the timeout is zero, then every 5 ms.
        if (busNameHasOwner(name)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::vector<std::string> busNamesOfProcess(pid_t pid) {
    auto connection = sdbus::createSystemBusConnection();
    auto daemon = busDaemon(*connection);
    std::vector<std::string> names;
    daemon->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(names);
    std::vector<std::string> owned;
    for (const auto& name : names) {
        // Only unique names (those starting with ":") are asked about, because well-known names
        // would repeat their owner.
        if (name.rfind(":", 0) != 0) {
            continue;
        }
        try {
            std::uint32_t owner = 0;
            daemon->callMethod("GetConnectionUnixProcessID").onInterface("org.freedesktop.DBus").withArguments(name)
                .storeResultsTo(owner);
            if (static_cast<pid_t>(owner) == pid) {
                owned.push_back(name);
            }
        } catch (const sdbus::Error&) {
            // Gone since it was listed.
        }
    }
    return owned;
}

// Any error from the daemon, such as a name without an owner, gives -1.
pid_t processOwning(const std::string& busName) {
    auto connection = sdbus::createSystemBusConnection();
    try {
        std::uint32_t owner = 0;
        busDaemon(*connection)->callMethod("GetConnectionUnixProcessID").onInterface("org.freedesktop.DBus")
            .withArguments(busName).storeResultsTo(owner);
        return static_cast<pid_t>(owner);
    } catch (const sdbus::Error&) {
        return -1;
    }
}

namespace {
constexpr const char* kControl = "com.tavolab.test.Standin";
}

// Each method is one synchronous call on the control interface of the named peer, over a
// connection that this object owns.
StandinControl::StandinControl(std::string busName, std::string objectPath)
    : connection_(sdbus::createSystemBusConnection()),
      proxy_(sdbus::createProxy(*connection_, std::move(busName), std::move(objectPath))) {}

StandinControl::~StandinControl() = default;

std::vector<RecordedCall> StandinControl::calls() {
    std::vector<sdbus::Struct<std::string, std::string>> raw;
    proxy_->callMethod("Calls").onInterface(kControl).storeResultsTo(raw);
    std::vector<RecordedCall> out;
    for (const auto& r : raw) out.push_back({r.get<0>(), r.get<1>()});
    return out;
}

std::vector<RecordedCall> StandinControl::calls(const std::string& member) {
    std::vector<RecordedCall> out;
    for (auto& c : calls())
        if (c.member == member) out.push_back(c);
    return out;
}

// With no results to store, the call goes out when the invoker expression ends.
void StandinControl::clearCalls() { proxy_->callMethod("ClearCalls").onInterface(kControl); }

void StandinControl::failCall(const std::string& member, const std::string& errorName, const std::string& message) {
    proxy_->callMethod("FailCall").onInterface(kControl).withArguments(member, errorName, message);
}

void StandinControl::emitPrepareForShutdown(bool start) {
    proxy_->callMethod("EmitPrepareForShutdown").onInterface(kControl).withArguments(start);
}

unsigned StandinControl::inhibitorsHeld() {
    uint32_t n = 0;
    proxy_->callMethod("InhibitorsHeld").onInterface(kControl).storeResultsTo(n);
    return n;
}

unsigned StandinControl::releases() {
    uint32_t n = 0;
    proxy_->callMethod("Releases").onInterface(kControl).storeResultsTo(n);
    return n;
}

void StandinControl::holdAttachments(bool hold) {
    proxy_->callMethod("HoldAttachments").onInterface(kControl).withArguments(hold);
}

void StandinControl::announceShutdownWhenRefusingReboot(bool announce) {
    proxy_->callMethod("AnnounceShutdownWhenRefusingReboot").onInterface(kControl).withArguments(announce);
}

// The two u results arrive in order: the number held now, then the most held at once.
StandinControl::Held StandinControl::attachmentsHeld() {
    uint32_t now = 0;
    uint32_t most = 0;
    proxy_->callMethod("AttachmentsHeld").onInterface(kControl).storeResultsTo(now, most);
    return {now, most};
}

void StandinControl::setAllow(bool allow) {
    proxy_->callMethod("SetAllow").onInterface(kControl).withArguments(allow);
}

// If the name does not appear within the default 10 s, the thrown message carries the child's
// output. process_ is already set, so its destructor kills the child.
Systemd1Standin::Systemd1Standin() {
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{harnessProgram("systemd1_standin")});
    if (!waitForBusName("org.freedesktop.systemd1"))
        throw std::runtime_error("systemd stand-in did not start: " + process_->output());
    control_ = std::make_unique<StandinControl>("org.freedesktop.systemd1", "/org/freedesktop/systemd1");
}

// systemd_ is declared first and is therefore constructed first, so its name is on the bus before
// logind_standin starts.
LogindStandin::LogindStandin(std::vector<std::string> extraArgs) {
    std::vector<std::string> argv{harnessProgram("logind_standin")};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    process_ = std::make_unique<ChildProcess>(argv);
    if (!waitForBusName("org.freedesktop.login1"))
        throw std::runtime_error("logind stand-in did not start: " + process_->output());
    control_ = std::make_unique<StandinControl>("org.freedesktop.login1", "/org/freedesktop/login1");
}

namespace {
constexpr const char* kRealLogindControl = "com.tavolab.test.RealLogind";
}

// Each instance gets its own folder, passed first, followed by the beds and then the runner
// options. The loop waits up to 30 s for the control name. If the runner ends or time runs out, it
// waits up to 1 s more to reap and throws with the runner's output as the message.
RealLogind::RealLogind(std::vector<std::string> beds, std::vector<std::string> runnerOptions) {
    static std::atomic<int> counter{0};
    folder_ = testTmp() + "/real-logind-" + std::to_string(counter++);
    std::vector<std::string> argv{harnessProgram("real_logind"), folder_};
    argv.insert(argv.end(), beds.begin(), beds.end());
    argv.insert(argv.end(), runnerOptions.begin(), runnerOptions.end());
    // Not under the test's umockdev: its preload would show the runner, and
    // its guard, a mocked /sys, /dev and /proc. logind gets a umockdev of its own.
    runner_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{"LD_PRELOAD=", "UMOCKDEV_DIR="});
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!busNameHasOwner(kRealLogindControl)) {
        if (!runner_->running() || std::chrono::steady_clock::now() >= deadline) {
            runner_->wait(1s);
            throw std::runtime_error(runner_->output());
        }
        std::this_thread::sleep_for(10ms);
    }
    connection_ = sdbus::createSystemBusConnection();
    proxy_ = sdbus::createProxy(*connection_, kRealLogindControl, "/com/tavolab/test/RealLogind");
    // The service started next reads the rules this logind writes: its /etc
    // is an overlay whose upper layer holds whatever logind wrote there.
    setenv("MORVSVC_SEAT_RULES_DIR", (folder_ + "/etc-upper/udev/rules.d").c_str(), 1);
    // Construction therefore returns with logind already started.
    start();
}

RealLogind::~RealLogind() {
    // The runner stops logind before it ends; the namespace goes with it.
    runner_->signal(SIGTERM);
    runner_->wait(10s);
}

// The default method timeout is replaced by two minutes. No results are read.
void RealLogind::call(const char* method) {
    proxy_->callMethod(method).onInterface(kRealLogindControl).withTimeout(std::chrono::minutes(2));
}

void RealLogind::start() { call("Start"); }
void RealLogind::stop() { call("Stop"); }
// Reset leaves logind stopped, so it is started again straight away.
void RealLogind::reset() {
    call("Reset");
    call("Start");
}
void RealLogind::applySeatRules() { call("ApplySeatRules"); }

std::map<std::string, std::string> RealLogind::seatRules() {
    std::map<std::string, std::string> rules;
    proxy_->callMethod("SeatRules").onInterface(kRealLogindControl).storeResultsTo(rules);
    return rules;
}

std::map<std::string, std::string> RealLogind::deviceSeats() {
    std::map<std::string, std::string> seats;
    proxy_->callMethod("DeviceSeats").onInterface(kRealLogindControl).storeResultsTo(seats);
    return seats;
}

std::string RealLogind::log() const {
    std::ifstream in(folder_ + "/logind.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reached through /proc/<pid>/root of the runner, so the path is valid only while the runner is
// alive.
std::string RealLogind::seatsFolder() const {
    return "/proc/" + std::to_string(runner_->pid()) + "/root/run/systemd/seats";
}

// The flag picks --allow or --deny at start-up. setAllow on the control object can change it
// later.
PolkitStandin::PolkitStandin(bool allow) {
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{harnessProgram("polkit_standin"), allow ? "--allow" : "--deny"});
    if (!waitForBusName("org.freedesktop.PolicyKit1"))
        throw std::runtime_error("polkit stand-in did not start: " + process_->output());
    control_ = std::make_unique<StandinControl>("org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority");
}

}  // namespace orvel::test
