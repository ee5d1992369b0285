// The logind client against the logind stand-in, in this process.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <sdbus-c++/Error.h>

#include "BusMonitor.hpp"
#include "Harness.hpp"
#include "LoginCtl.hpp"
#include "ServiceLog.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;
using com::tavolab::LoginCtl;

class LoginCtlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        com::tavolab::openServiceLog();
        logind_ = new LogindStandin({"--no-shutdown-on-reboot"});
    }
    static void TearDownTestSuite() {
        delete logind_;
        logind_ = nullptr;
    }
    void SetUp() override { logind_->control().clearCalls(); }
    StandinControl& control() { return logind_->control(); }

    static LogindStandin* logind_;
};
LogindStandin* LoginCtlTest::logind_ = nullptr;

TEST_F(LoginCtlTest, RepeatedConnectMakesOneProxy) {
    StderrCapture capture;
    LoginCtl::instance().connect();
    LoginCtl::instance().connect();
    LoginCtl::instance().flushDevices();
    const auto lines = serviceLogLines(capture.text());
    EXPECT_LE(countLines(lines, "LoginCtl: Creating proxy to /org/freedesktop/login1"), 1u);
    EXPECT_EQ(control().calls("FlushDevices").size(), 1u);
}

// The attachments go out without waiting for each answer, at most
// kAttachmentsInFlight unanswered: with logind stopped, the bus carries that
// many and no more. Once it runs again every one is answered, in the order
// sent, and the one it refuses is told apart from the rest.
TEST_F(LoginCtlTest, AttachmentsGoOutAheadOfTheirAnswersAndKeepTheirOrder) {
    LoginCtl::instance().connect();
    std::vector<LoginCtl::SeatDevice> devices;
    for (int i = 0; i < 100; ++i) {
        devices.push_back({"seat1", "/sys/devices/pci0000:00/usb1/1-" + std::to_string(i)});
    }
    devices[50].path = "/sys/devices/../x";  // logind refuses a path that is not normalized
    BusMonitor monitor({"org.freedesktop.login1"}, "org.freedesktop.login1.Manager");
    logind_->process().signal(SIGSTOP);
    StderrCapture capture;
    std::thread attaching([&] {
        LoginCtl::instance().attachDevices(devices, std::chrono::steady_clock::now() + std::chrono::minutes(5));
    });
    bool windowFull = false;
    for (int i = 0; i < 3000 && !windowFull; ++i) {
        windowFull = monitor.calls("AttachDevice").size() >= LoginCtl::kAttachmentsInFlight;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(windowFull);
    EXPECT_EQ(monitor.calls("AttachDevice").size(), LoginCtl::kAttachmentsInFlight);
    logind_->process().signal(SIGCONT);
    attaching.join();

    std::vector<RecordedCall> expected;
    for (const auto& device : devices) {
        expected.push_back({"AttachDevice", device.seat + " " + device.path + " false"});
    }
    EXPECT_EQ(control().calls(), expected);
    const auto lines = serviceLogLines(capture.text());
    EXPECT_EQ(countLines(lines, "Can't attach device '/sys/devices/../x' to seat 'seat1': "
                                "[org.freedesktop.DBus.Error.InvalidArgs] Path /sys/devices/../x is not normalized"),
              1u)
        << capture.text();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Can't attach device", 0) == 0; }),
              1);
}

// A logind that answers nothing can't hold the attachment past its deadline.
TEST_F(LoginCtlTest, AttachmentsUnansweredByTheDeadlineRaise) {
    LoginCtl::instance().connect();
    logind_->process().signal(SIGSTOP);
    const auto deadline = std::chrono::steady_clock::now() + 300ms;
    EXPECT_THROW(LoginCtl::instance().attachDevices({{"seat1", "/sys/devices/x"}, {"seat1", "/sys/devices/y"}}, deadline),
                 sdbus::Error);
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    logind_->process().signal(SIGCONT);
    // The dropped calls' late answers reach nobody; the client goes on.
    LoginCtl::instance().attachDevice("seat1", "/sys/devices/z");
    EXPECT_EQ(control().calls("AttachDevice").back(), (RecordedCall{"AttachDevice", "seat1 /sys/devices/z false"}));
}

TEST_F(LoginCtlTest, AttachDeviceSendsSeatPathAndNoInteraction) {
    LoginCtl::instance().attachDevice("seat1", "/sys/devices/pci0000:00/0000:00:14.0/usb1");
    EXPECT_EQ(control().calls(), (std::vector<RecordedCall>{
                                     {"AttachDevice", "seat1 /sys/devices/pci0000:00/0000:00:14.0/usb1 false"}}));
}

// A refusal is logged with the device and logind's reason, and the caller
// goes on.
TEST_F(LoginCtlTest, RefusedAttachDeviceIsLoggedWithLogindsReasonNotThrown) {
    struct Case {
        const char* seat;
        const char* path;
        bool injectFailure;
        const char* reason;
    };
    // An injected error, and two that logind's own argument checks give.
    for (const Case& c : {Case{"seat1", "/sys/devices/x", true, "[org.freedesktop.DBus.Error.InvalidArgs] refused"},
                          Case{"seat 1", "/sys/devices/x", false,
                               "[org.freedesktop.DBus.Error.InvalidArgs] Seat name seat 1 is not valid"},
                          Case{"seat1", "/sys/devices/../x", false,
                               "[org.freedesktop.DBus.Error.InvalidArgs] Path /sys/devices/../x is not normalized"}}) {
        SCOPED_TRACE(std::string(c.seat) + " " + c.path);
        control().failCall("AttachDevice", c.injectFailure ? "org.freedesktop.DBus.Error.InvalidArgs" : "", "refused");
        StderrCapture capture;
        EXPECT_NO_THROW(LoginCtl::instance().attachDevice(c.seat, c.path));
        const auto lines = serviceLogLines(capture.text());
        EXPECT_TRUE(containsLine(lines, std::string("Can't attach device '") + c.path + "' to seat '" + c.seat +
                                            "': " + c.reason))
            << capture.text();
    }
    control().failCall("AttachDevice", "", "");
}

TEST_F(LoginCtlTest, RebootPassesLogindsErrorThroughUnderItsOwnName) {
    control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    try {
        LoginCtl::instance().reboot();
        ADD_FAILURE() << "no error";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "org.freedesktop.login1.OperationInProgress");
        EXPECT_EQ(e.getMessage(), "busy");
    }
    control().failCall("Reboot", "", "");
    LoginCtl::instance().reboot();
    EXPECT_EQ(control().calls("Reboot").back(), (RecordedCall{"Reboot", "false"}));
}

// logind refuses a reboot while a shutdown it announced just before goes on:
// the announcement has reached its handlers by the time the refusal reaches
// the caller, who can then tell the refusal apart. A handler that the
// client's own thread runs waits for the caller to have heard the refusal,
// so that a refusal passed on first shows.
TEST_F(LoginCtlTest, ARefusedRebootReachesTheCallerOnlyOnceTheShutdownAnnouncedBeforeItWasHandled) {
    LoginCtl::instance().connect();
    control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    control().announceShutdownWhenRefusingReboot(true);
    std::mutex mutex;
    std::condition_variable changed;
    bool refusalHeard = false;
    std::optional<bool> handledBeforeTheRefusal;
    const auto caller = std::this_thread::get_id();
    auto handler = LoginCtl::instance().prepareForShutdown.connect([&](bool start) {
        if (!start) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (std::this_thread::get_id() != caller) {
            changed.wait_for(lock, 60s, [&] { return refusalHeard; });
        }
        handledBeforeTheRefusal = !refusalHeard;
        changed.notify_all();
    });
    EXPECT_THROW(LoginCtl::instance().reboot(), sdbus::Error);
    {
        std::unique_lock<std::mutex> lock(mutex);
        refusalHeard = true;
        changed.notify_all();
        EXPECT_TRUE(changed.wait_for(lock, 60s, [&] { return handledBeforeTheRefusal.has_value(); }));
        EXPECT_EQ(handledBeforeTheRefusal, std::optional<bool>(true));
    }
    handler.disconnect();
    control().announceShutdownWhenRefusingReboot(false);
    control().failCall("Reboot", "", "");
}

TEST_F(LoginCtlTest, PrepareForShutdownReachesEveryHandlerWithItsArgument) {
    LoginCtl::instance().connect();
    for (bool start : {true, false}) {
        SCOPED_TRACE(start);
        std::atomic<int> seen{0};
        std::atomic<bool> allMatched{true};
        auto handler = [&](bool value) {
            if (value != start) {
                allMatched = false;
            }
            ++seen;
        };
        auto first = LoginCtl::instance().prepareForShutdown.connect(handler);
        auto second = LoginCtl::instance().prepareForShutdown.connect(handler);
        control().emitPrepareForShutdown(start);
        for (int i = 0; i < 200 && seen < 2; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        first.disconnect();
        second.disconnect();
        EXPECT_EQ(seen, 2);
        EXPECT_TRUE(allMatched);
    }
}
