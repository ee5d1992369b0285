// The logind client against the logind stand-in, in this process.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sdbus-c++/Error.h>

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

TEST_F(LoginCtlTest, FlushDevicesReturnsNoSoonerThanAHundredMillisecondsAfterTheReply) {
    const auto start = std::chrono::steady_clock::now();
    LoginCtl::instance().flushDevices();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(control().calls(), (std::vector<RecordedCall>{{"FlushDevices", "false"}}));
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
