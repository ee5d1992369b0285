/*
 * Helpers for the service tests: they pick the service's own log lines out of captured output,
 * read files, collect the service's error texts, run commands under another identity through
 * setpriv, and start the service, optionally under a descriptor limit, then wait until it serves.
 * HeldPolkit stands in for polkit on the system bus and keeps every CheckAuthorization call
 * unanswered in a mutex-guarded list until answer() replies to all of them at once. StderrCapture
 * sends descriptor 2 to a file for its lifetime and puts the old target back on destruction.
 */
#include "ServiceTestSupport.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "morvsvc/WireNames.hpp"

namespace orvel::test {

// Only lines that start with "morvsvc[" count, and each keeps the text after the first "]: ". For
// example, "morvsvc[12]: Started" gives "Started". Such a line without "]: " is dropped.
std::vector<std::string> serviceLogLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("morvsvc[", 0) != 0) {
            continue;
        }
        const auto colon = line.find("]: ");
        if (colon != std::string::npos) {
            lines.push_back(line.substr(colon + 3));
        }
    }
    return lines;
}

std::size_t countLines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool containsLine(const std::vector<std::string>& lines, const std::string& line) {
    return countLines(lines, line) > 0;
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A thrown sdbus::Error of another name still returns its message but records a test failure. If
// no error is thrown the result is empty, so comparing it with an expected text fails. Other
// exception types propagate.
std::string serviceErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.tavolab.MorvSvc") << e.getMessage();
        return e.getMessage();
    }
    return "";
}

const std::vector<std::string> kNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};

// With an empty identity the command runs as given. Otherwise setpriv and the identity arguments
// come first.
std::unique_ptr<ChildProcess> startAs(const std::vector<std::string>& identity, const std::vector<std::string>& argv) {
    std::vector<std::string> command;
    if (!identity.empty()) {
        command.push_back("/usr/bin/setpriv");
        command.insert(command.end(), identity.begin(), identity.end());
    }
    command.insert(command.end(), argv.begin(), argv.end());
    // The system's own programs are open to everyone; the build's may not be.
    const std::string& program = argv.front();
    // The program sits at identity.size() + 1 because setpriv takes index 0. With kNobody's three
    // entries, command[4] is replaced.
    if (!identity.empty() && program.rfind("/usr/", 0) != 0 && program.rfind("/bin/", 0) != 0) {
        command[identity.size() + 1] = copyForOtherUsers(program);
    }
    return std::make_unique<ChildProcess>(command);
}

// Output is returned even when the child has not ended within 240 seconds.
std::string runAs(const std::vector<std::string>& identity, const std::vector<std::string>& argv) {
    const auto child = startAs(identity, argv);
    child->wait(240s);
    return child->output();
}

// Polls every 10 ms for at most 5 seconds and returns the last count seen, which may be below
// count.
unsigned waitForReleases(StandinControl& logind, unsigned count) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    unsigned released = logind.releases();
    while (released < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        released = logind.releases();
    }
    return released;
}

std::string shmPath() { return std::string(std::getenv("MORVSVC_RUNTIME_DIR")) + "/" + std::getenv("MORVSVC_SHM_NAME"); }

bool shmExists() {
    struct stat st {};
    return ::stat(shmPath().c_str(), &st) == 0;
}

unsigned unitDescriptorLimit() {
    const std::string unit = readWholeFile(MORVSVC_UNIT_TEMPLATE);
    std::smatch limit;
    // The line must have a newline on each side, so a LimitNOFILE on the file's very first line is
    // not found.
    if (!std::regex_search(unit, limit, std::regex(R"(\nLimitNOFILE=(\d+)\n)"))) {
        throw std::runtime_error(std::string("no LimitNOFILE in ") + MORVSVC_UNIT_TEMPLATE);
    }
    return static_cast<unsigned>(std::stoul(limit[1]));
}

namespace {

std::vector<std::string> serviceCommand(std::optional<unsigned> descriptorLimit) {
    if (!descriptorLimit) {
        return {MORVSVC_BINARY};
    }
    const std::string limit = std::to_string(*descriptorLimit);
    // prlimit executes the service in its own place: same process, same pid.
    return {"/usr/bin/prlimit", "--nofile=" + limit + ":" + limit, "--", MORVSVC_BINARY};
}

constexpr const char* kPolkitPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* kHeldPolkitControl = "com.tavolab.test.HeldPolkit";

}  // namespace

ServiceProcess::ServiceProcess(std::vector<std::string> extraEnv, std::optional<unsigned> descriptorLimit)
    : process_(std::make_unique<ChildProcess>(serviceCommand(descriptorLimit), std::move(extraEnv))) {}

bool ServiceProcess::waitUntilServing(std::chrono::milliseconds timeout) {
    // The bus name is awaited only after the log line has appeared. Each wait gets the full
    // timeout, so this can take up to twice that long.
    return process_->waitForOutput("Enterind event loop", timeout) && waitForBusName(com::tavolab::kServiceBusName, timeout);
}

HeldPolkit::HeldPolkit()
    : connection_(sdbus::createSystemBusConnection("org.freedesktop.PolicyKit1")),
      object_(sdbus::createObject(*connection_, kPolkitPath)) {
    using Subject = sdbus::Struct<std::string, std::map<std::string, sdbus::Variant>>;
    // The handler never replies; it keeps the Result so that the caller stays blocked until
    // Answer. The mutex is needed because the handler runs on the connection's event-loop thread.
    object_->registerMethod("CheckAuthorization")
        .onInterface("org.freedesktop.PolicyKit1.Authority")
        .implementedAs([this](sdbus::Result<AuthResult>&& result, const Subject&, const std::string&,
                              const std::map<std::string, std::string>&, uint32_t, const std::string&) {
            std::lock_guard<std::mutex> hold(mutex_);
            held_.push_back(std::move(result));
            changed_.notify_all();
        });
    // Every held call gets the same verdict, with no challenge and no details. The list is then
    // cleared, so later checks are held again.
    object_->registerMethod("Answer").onInterface(kHeldPolkitControl).implementedAs([this](bool allow) {
        std::lock_guard<std::mutex> hold(mutex_);
        for (const auto& result : held_) {
            result.returnResults(AuthResult(allow, false, std::map<std::string, std::string>{}));
        }
        held_.clear();
    });
    object_->finishRegistration();
    connection_->enterEventLoopAsync();
}

HeldPolkit::~HeldPolkit() { connection_->leaveEventLoop(); }

// Returns false if fewer than calls are held after 10 seconds.
bool HeldPolkit::waitUntilHolding(std::size_t calls) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, 10s, [&] { return held_.size() >= calls; });
}

std::size_t HeldPolkit::holding() {
    std::lock_guard<std::mutex> hold(mutex_);
    return held_.size();
}

// Static: the verdict travels over the bus to the Answer method, so it reaches whichever
// HeldPolkit owns the name.
void HeldPolkit::answer(bool allow) {
    auto proxy = sdbus::createProxy("org.freedesktop.PolicyKit1", kPolkitPath);
    proxy->callMethod("Answer").onInterface(kHeldPolkitControl).withArguments(allow);
}

// stderr is flushed first so that buffered text still goes to the old target. The original
// descriptor stays open in savedFd_ until destruction.
StderrCapture::StderrCapture() : file_(testTmp() + "/stderr-" + std::to_string(getpid()) + ".txt") {
    fflush(stderr);
    savedFd_ = dup(2);
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    ::close(fd);
}

// Flushing before the restore puts the last captured writes into the file.
StderrCapture::~StderrCapture() {
    fflush(stderr);
    dup2(savedFd_, 2);
    ::close(savedFd_);
}

// Reads the file as it stands, so this also works while capture is still active.
std::string StderrCapture::text() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace orvel::test
