#pragma once

// What integration tests use to start real processes on the private bus and
// to read and steer the logind and polkit stand-ins.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class IProxy;
}  // namespace sdbus

namespace orvel::test {

using namespace std::chrono_literals;

// A child process with standard output and error captured to a file. It is
// killed (SIGKILL) and reaped on destruction when still running.
class ChildProcess {
public:
    // extraEnv entries "NAME=value" are added to (or replace in) the inherited environment.
    explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void signal(int sig);
    // The exit status (or 128 + signal number) once the process has ended
    // within the timeout, else nothing.
    std::optional<int> wait(std::chrono::milliseconds timeout = 10s);
    // Everything the process wrote so far.
    std::string output() const;
    // Waits until output() contains the text.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 10s) const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputFile_;
};

// A dbus-daemon configured as Debian's system bus (system-like-bus.conf.in),
// with the given policy files included, on a socket in a folder of the
// test's own. While it lives it is this process's system bus, and that of
// every child started meanwhile; the wrapper's bus is again afterwards.
class SystemLikeBus {
public:
    explicit SystemLikeBus(const std::vector<std::string>& policyFiles);
    ~SystemLikeBus();
    SystemLikeBus(const SystemLikeBus&) = delete;
    SystemLikeBus& operator=(const SystemLikeBus&) = delete;

private:
    std::string previousAddress_;
    std::unique_ptr<ChildProcess> daemon_;
};

// Polls the bus until the name has an owner.
bool waitForBusName(const std::string& name, std::chrono::milliseconds timeout = 10s);
bool busNameHasOwner(const std::string& name);
// The unique names of every bus connection the process holds.
std::vector<std::string> busNamesOfProcess(pid_t pid);
// The process that owns the bus name, or -1.
pid_t processOwning(const std::string& busName);

// Folder of the running test's temporary files (the wrapper's ORVEL_TEST_TMP).
std::string testTmp();

// Path of a helper program built beside the tests (set by CMake at build time).
std::string harnessProgram(const std::string& name);

// A copy of a program of the build, for running it as another user: the
// checkout may lie in a folder that only its owner can enter (root's home),
// the test's temporary folder never does. Made once per test program.
std::string copyForOtherUsers(const std::string& program);

struct RecordedCall {
    std::string member;
    std::string args;
    bool operator==(const RecordedCall& o) const { return member == o.member && args == o.args; }
};
// So that a failed comparison of call records shows the calls, not their bytes.
inline std::ostream& operator<<(std::ostream& os, const RecordedCall& c) {
    return os << c.member << "(" << c.args << ")";
}

// The control side of a stand-in (interface com.tavolab.test.Standin).
class StandinControl {
public:
    StandinControl(std::string busName, std::string objectPath);
    ~StandinControl();
    std::vector<RecordedCall> calls();
    // Only the calls of one member, in order.
    std::vector<RecordedCall> calls(const std::string& member);
    void clearCalls();
    // Every later call of member fails with this error; an empty name clears it.
    void failCall(const std::string& member, const std::string& errorName, const std::string& message);
    // logind only
    void emitPrepareForShutdown(bool start);
    unsigned inhibitorsHeld();
    unsigned releases();
    // AttachDevice's answers held back from now on (true), or given, every
    // one held and each later one at once (false).
    void holdAttachments(bool hold);
    // How many answers are held now, and the most held at once so far.
    struct Held {
        unsigned now;
        unsigned most;
    };
    Held attachmentsHeld();
    // A Reboot failed by failCall announces a shutdown just before its
    // refusal, as logind does for one started elsewhere a moment earlier.
    void announceShutdownWhenRefusingReboot(bool announce);
    // polkit only
    void setAllow(bool allow);

private:
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

// The stand-ins started as processes; each waits for its bus name.
// systemd's manager, which logind asks about a reboot's target and has
// start it.
class Systemd1Standin {
public:
    Systemd1Standin();
    StandinControl& control() { return *control_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<StandinControl> control_;
};

// logind's stand-in, beside a systemd stand-in of its own, as the real
// logind needs one.
class LogindStandin {
public:
    explicit LogindStandin(std::vector<std::string> extraArgs = {});
    StandinControl& control() { return *control_; }
    ChildProcess& process() { return *process_; }
    StandinControl& systemd() { return systemd_.control(); }

private:
    Systemd1Standin systemd_;
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<StandinControl> control_;
};

// Debian's own systemd-logind (tests/harness/real_logind.cpp) over the
// given umockdev beds, in a mount namespace whose covers keep it from the
// machine, beside a systemd stand-in. The constructor starts it; a machine
// that refuses the namespace throws with the line that says what is needed.
class RealLogind {
public:
    explicit RealLogind(std::vector<std::string> beds, std::vector<std::string> runnerOptions = {});
    ~RealLogind();
    RealLogind(const RealLogind&) = delete;
    RealLogind& operator=(const RealLogind&) = delete;

    void start();
    void stop();
    // logind stopped, its seat rules and state gone, udev's database as the
    // beds have it; then started again.
    void reset();
    // udev's work on the seat rules logind wrote (udevadm test).
    void applySeatRules();
    // The rule files logind wrote (name, text).
    std::map<std::string, std::string> seatRules();
    // Every device whose udev database entry names a seat (sysfs path, seat).
    std::map<std::string, std::string> deviceSeats();
    // Its log so far.
    std::string log() const;
    // Its seats folder (/run/systemd/seats in its namespace), as seen from
    // outside: where sd_get_seats would read this logind's seats.
    std::string seatsFolder() const;
    StandinControl& systemd() { return systemd_.control(); }

private:
    void call(const char* method);

    Systemd1Standin systemd_;
    std::string folder_;
    std::unique_ptr<ChildProcess> runner_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

class PolkitStandin {
public:
    explicit PolkitStandin(bool allow);
    StandinControl& control() { return *control_; }

private:
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<StandinControl> control_;
};

}  // namespace orvel::test
