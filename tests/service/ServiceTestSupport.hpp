#pragma once

// Starting the real morvsvc on the private bus and reading what it logs.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"

namespace orvel::test {

// The service's log lines (LOG_PERROR copies), without the "morvsvc[pid]: " prefix.
std::vector<std::string> serviceLogLines(const std::string& output);
std::size_t countLines(const std::vector<std::string>& lines, const std::string& line);
bool containsLine(const std::vector<std::string>& lines, const std::string& line);

// A file's whole content ("" when it can't be read).
std::string readWholeFile(const std::string& path);

// The message of the service error (com.tavolab.MorvSvc) the call raises,
// or "" when it raises none; any other error fails the test.
std::string serviceErrorOf(const std::function<void()>& call);

// setpriv's options for a caller who is nobody, in no group.
extern const std::vector<std::string> kNobody;

// Starts the program as the identity (setpriv options; none: as this
// process) and leaves it running. As another user, a program of the build
// runs from copyForOtherUsers's copy.
std::unique_ptr<ChildProcess> startAs(const std::vector<std::string>& identity, const std::vector<std::string>& argv);

// Runs the program as startAs does and returns its output once it has ended.
std::string runAs(const std::vector<std::string>& identity, const std::vector<std::string>& argv);

// logind's count of released delay locks once it has reached `count` (or
// after 5 s): the stand-in notices a closed lock a moment after the service
// closed it, which may be after the service has ended.
unsigned waitForReleases(StandinControl& logind, unsigned count);

// The file of the test's segment, in the service's runtime folder.
std::string shmPath();
bool shmExists();

// The descriptor limit that the packaging's unit gives the service.
unsigned unitDescriptorLimit();

// One morvsvc process; the destructor kills it when it still runs.
class ServiceProcess {
public:
    // With a descriptor limit, the service runs under it (soft and hard).
    explicit ServiceProcess(std::vector<std::string> extraEnv = {},
                            std::optional<unsigned> descriptorLimit = std::nullopt);
    // Waits until the service serves its name on the bus.
    bool waitUntilServing(std::chrono::milliseconds timeout = 10s);
    ChildProcess& process() { return *process_; }
    std::vector<std::string> logLines() const { return serviceLogLines(process_->output()); }

private:
    std::unique_ptr<ChildProcess> process_;
};

// polkit's authority holding every CheckAuthorization unanswered until the
// test calls Answer on it, as a person typing a password holds it. Both are
// handled in its connection's thread.
class HeldPolkit {
public:
    HeldPolkit();
    ~HeldPolkit();

    bool waitUntilHolding(std::size_t calls);
    std::size_t holding();
    // From a connection of the caller's own, as any other client.
    static void answer(bool allow);

private:
    using AuthResult = sdbus::Struct<bool, bool, std::map<std::string, std::string>>;

    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> object_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<sdbus::Result<AuthResult>> held_;
};

// Redirects this process's standard error into a file while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string text() const;

private:
    int savedFd_ = -1;
    std::string file_;
};

}  // namespace orvel::test
