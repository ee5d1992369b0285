// The stand-ins are what the service's tests trust to behave like logind and
// polkit, so their checks and records are tested here once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <thread>

#include "Harness.hpp"

using namespace orvel::test;

namespace {
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// Only sdbus::Error is caught; any other exception still reaches the test and fails it.
std::string errorNameOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const sdbus::Error& e) {
        return e.getName();
    }
    // An empty name means the call succeeded, which is why the tests expect "" for accepted calls.
    return "";
}
}  // namespace

TEST(LogindStandin, RecordsChecksAndFailsCallsLikeLogind) {
    LogindStandin logind;
    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");

    // These two accepted calls come first so that they are calls[0] and calls[1] in the record
    // below.
    proxy->callMethod("FlushDevices").onInterface(kManager).withArguments(false);
    proxy->callMethod("AttachDevice").onInterface(kManager).withArguments("seat1", "/sys/devices/pci0000:00/usb1", false);

    struct Case { const char* seat; const char* path; const char* error; };
    // Each case breaks one rule about the seat name or the device path, and every one must be
    // refused with InvalidArgs.
    const Case refused[] = {
        {"seat", "/sys/devices/x", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"seat1/", "/sys/devices/x", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Seat1", "/sys/devices/x", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"seat1", "devices/x", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"seat1", "/sys/devices/../x", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"seat1", "/sys//devices", "org.freedesktop.DBus.Error.InvalidArgs"},
        {"seat1", "/dev/input/event0", "org.freedesktop.DBus.Error.InvalidArgs"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(errorNameOf([&] {
                      proxy->callMethod("AttachDevice").onInterface(kManager).withArguments(c.seat, c.path, false);
                  }),
                  c.error)
            << c.seat << " " << c.path;

    // From here on, every FlushDevices fails with the error name given.
    logind.control().failCall("FlushDevices", "org.freedesktop.login1.OperationInProgress", "busy");
    EXPECT_EQ(errorNameOf([&] { proxy->callMethod("FlushDevices").onInterface(kManager).withArguments(false); }),
              "org.freedesktop.login1.OperationInProgress");
    // An empty error name clears the failure, so the next call succeeds.
    logind.control().failCall("FlushDevices", "", "");
    EXPECT_EQ(errorNameOf([&] { proxy->callMethod("FlushDevices").onInterface(kManager).withArguments(false); }), "");

    // The refused and failed calls may also be in the record, so only the first two entries are
    // pinned.
    const auto calls = logind.control().calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], (RecordedCall{"FlushDevices", "false"}));
    EXPECT_EQ(calls[1], (RecordedCall{"AttachDevice", "seat1 /sys/devices/pci0000:00/usb1 false"}));
    // Three flushes are counted: the accepted one, the failed one, and the one after the failure
    // was cleared. This shows that failed calls are recorded too.
    EXPECT_EQ(logind.control().calls("FlushDevices").size(), 3u);
}

TEST(LogindStandin, SeesTheInhibitLockReleasedWhenItsDescriptorCloses) {
    LogindStandin logind;
    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
    sdbus::UnixFd fd;
    proxy->callMethod("Inhibit").onInterface(kManager)
        .withArguments("shutdown", "Morvsvc", "Saving workplaces settings", "delay").storeResultsTo(fd);
    EXPECT_EQ(logind.control().inhibitorsHeld(), 1u);
    // Inhibit's arguments are joined with "|" rather than spaces, because the reason text itself
    // contains spaces.
    EXPECT_EQ(logind.control().calls("Inhibit")[0].args, "shutdown|Morvsvc|Saving workplaces settings|delay");
    fd.reset();
    // Polls for at most 200 × 5 ms, about one second, and stops as soon as a release is seen.
    for (int i = 0; i < 200 && logind.control().releases() == 0; ++i) usleep(5000);
    EXPECT_EQ(logind.control().releases(), 1u);
    EXPECT_EQ(logind.control().inhibitorsHeld(), 0u);
}

TEST(LogindStandin, RebootAnnouncesTheShutdown) {
    LogindStandin logind;
    // A proxy with a connection of its own runs the event loop that delivers signals.
    auto proxy = sdbus::createProxy("org.freedesktop.login1", "/org/freedesktop/login1");
    // -1 means no signal has arrived yet; the handler stores the bool as 1 or 0.
    std::atomic<int> seen{-1};
    proxy->uponSignal("PrepareForShutdown").onInterface(kManager).call([&](bool start) { seen = start; });
    proxy->finishRegistration();
    // Reboot itself must emit PrepareForShutdown(true), with no help from control().
    proxy->callMethod("Reboot").onInterface(kManager).withArguments(false);
    for (int i = 0; i < 200 && seen == -1; ++i) usleep(5000);
    EXPECT_EQ(seen, 1);
    // The value is reset so that the next wait sees only the signal that control() emits.
    seen = -1;
    logind.control().emitPrepareForShutdown(false);
    for (int i = 0; i < 200 && seen == -1; ++i) usleep(5000);
    EXPECT_EQ(seen, 0);
}

TEST(PolkitStandin, AnswersAsSetAndRecordsTheSubject) {
    PolkitStandin polkit(false);
    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.PolicyKit1", "/org/freedesktop/PolicyKit1/Authority");
    using Subject = sdbus::Struct<std::string, std::map<std::string, sdbus::Variant>>;
    const Subject subject("system-bus-name", {{"name", sdbus::Variant(std::string(":1.42"))}});
    auto ask = [&] {
        sdbus::Struct<bool, bool, std::map<std::string, std::string>> result;
        proxy->callMethod("CheckAuthorization").onInterface("org.freedesktop.PolicyKit1.Authority")
            .withArguments(subject, std::string("com.tavolab.morvsvc.manage"), std::map<std::string, std::string>{},
                           uint32_t{1}, std::string())
            .storeResultsTo(result);
        // The first field of the reply is the authorization answer; the other two fields are
        // ignored.
        return result.get<0>();
    };
    EXPECT_FALSE(ask());
    polkit.control().setAllow(true);
    EXPECT_TRUE(ask());
    const auto calls = polkit.control().calls();
    ASSERT_EQ(calls.size(), 2u);
    // Only the subject's kind and name, the action and the flags are recorded, joined by spaces.
    EXPECT_EQ(calls[0].args, "system-bus-name :1.42 com.tavolab.morvsvc.manage 1");
}

// Run under umockdev on the sample PC (the test registered with the sample
// bed): like logind, only existing seat-tagged devices may be attached.
TEST(LogindStandin, OnTheSamplePcRefusesMissingAndUntaggedDevices) {
    // Without the test bed's device tree, the existence and tag checks have no devices to look at.
    if (!std::getenv("UMOCKDEV_DIR")) GTEST_SKIP() << "needs the sample PC test bed";
    LogindStandin logind;
    auto connection = sdbus::createSystemBusConnection();
    auto proxy = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
    auto attach = [&](const char* path) {
        return errorNameOf([&] {
            proxy->callMethod("AttachDevice").onInterface(kManager).withArguments("seat1", path, false);
        });
    };
    EXPECT_EQ(attach("/sys/devices/pci0000:00/0000:00:02.0/drm/card0"), "");
    // A device path that does not exist gets ENODEV, not InvalidArgs.
    EXPECT_EQ(attach("/sys/devices/pci0000:00/0000:00:02.0/drm/card9"), "System.Error.ENODEV");
    // The path exists but is not seat-tagged, and it is refused with the same ENODEV.
    EXPECT_EQ(attach("/sys/devices/pci0000:00/0000:00:02.0"), "System.Error.ENODEV");
}
