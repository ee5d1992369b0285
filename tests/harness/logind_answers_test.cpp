// What Debian 12's systemd-logind (systemd 252) answers to the calls the
// service makes, and to the wrong ones it could make: one table, run once
// against the project's stand-in and once against the real logind (in its
// covered namespace), over the sample PC. Both must give the table's
// answers, so the stand-in answers as the real one does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "BusMonitor.hpp"
#include "Harness.hpp"

using namespace orvel::test;

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";
const std::string kPci = "/sys/devices/pci0000:00";
const std::string kCard0 = kPci + "/0000:00:02.0/drm/card0";
const std::string kCard1 = kPci + "/0000:00:01.0/0000:01:00.0/drm/card1";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kHub = kUsb1 + "/1-3";
const std::string kKeyboard = kHub + "/1-3.1";
const std::string kKeyboardInput = kKeyboard + "/1-3.1:1.0/0003:413C:2113.0004/input/input8";
const std::string kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs: ";
const std::string kNoDevice = "System.Error.ENODEV: ";

// "" when the call succeeds, else "ErrorName: message".
std::string answerOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const sdbus::Error& e) {
        return e.getName() + ": " + e.getMessage();
    }
    return "";
}

struct AttachCase {
    std::string seat;
    std::string path;
    std::string answer;
};

// Each answer as logind 252 gave it on this bed.
const std::vector<AttachCase>& attachCases() {
    static const std::vector<AttachCase> cases{
        {"seat1", kCard1, ""},
        {"seat0", kCard0, ""},
        {"seat1", kKeyboardInput, ""},
        {"seat1", kHub, ""},
        // A seat that no graphics card has made yet takes devices too.
        {"seat7", kUsb1 + "/1-1/1-1:1.0/0003:046D:C52B.0001/input/input5", ""},
        {"seat_x-1", kCard1, ""},
        {"seat1", kKeyboard, kNoDevice + "Device '" + kKeyboard + "' lacks 'seat' udev tag."},
        {"seat1", kCard1 + "/card1-DP-1", kNoDevice + "Device '" + kCard1 + "/card1-DP-1' lacks 'seat' udev tag."},
        {"seat1", kPci + "/0000:00:02.0/drm/card9",
         kNoDevice + "Failed to open device '" + kPci + "/0000:00:02.0/drm/card9': No such device"},
        {"seat1", "/sys", kNoDevice + "Failed to open device '/sys': No such device"},
        {"seat1", "/sys/", kNoDevice + "Failed to open device '/sys/': No such device"},
        // A slash at the end and a link are resolved.
        {"seat1", kCard1 + "/", ""},
        {"seat1", "/sys/class/drm/card1", ""},
        {"seat1", "/sys/class/drm/card1-DP-1", kNoDevice + "Device '/sys/class/drm/card1-DP-1' lacks 'seat' udev tag."},
        {"seat1", kPci + "/../devices/pci0000:00/0000:00:02.0/drm/card0",
         kInvalidArgs + "Path " + kPci + "/../devices/pci0000:00/0000:00:02.0/drm/card0 is not normalized"},
        {"seat1", "/sys//devices/pci0000:00/0000:00:02.0/drm/card0",
         kInvalidArgs + "Path /sys//devices/pci0000:00/0000:00:02.0/drm/card0 is not normalized"},
        {"seat1", "/sys/./devices/pci0000:00/0000:00:02.0/drm/card0",
         kInvalidArgs + "Path /sys/./devices/pci0000:00/0000:00:02.0/drm/card0 is not normalized"},
        {"seat1", kCard1 + "/.", kInvalidArgs + "Path " + kCard1 + "/. is not normalized"},
        {"seat1", kCard1 + "//", kInvalidArgs + "Path " + kCard1 + "// is not normalized"},
        {"seat1", "", kInvalidArgs + "Path  is not normalized"},
        {"seat1", "/dev/dri/card0", kInvalidArgs + "Path /dev/dri/card0 is not in /sys"},
        {"seat1", "/sysfoo/devices", kInvalidArgs + "Path /sysfoo/devices is not in /sys"},
        {"seat1", "sys/devices/pci0000:00/0000:00:02.0/drm/card0",
         kInvalidArgs + "Path sys/devices/pci0000:00/0000:00:02.0/drm/card0 is not in /sys"},
        {"seat1", "/", kInvalidArgs + "Path / is not in /sys"},
        // The caller's own seat: the service has no session.
        {"", kCard1, "org.freedesktop.DBus.Error.FileNotFound: No such file or directory"},
        {"self", kCard1, "org.freedesktop.DBus.Error.FileNotFound: No such file or directory"},
        {"auto", kCard1, "org.freedesktop.DBus.Error.FileNotFound: No such file or directory"},
        {"seat", kCard1, kInvalidArgs + "Seat name seat is not valid"},
        {"Seat1", kCard1, kInvalidArgs + "Seat name Seat1 is not valid"},
        {"seat1/", kCard1, kInvalidArgs + "Seat name seat1/ is not valid"},
        {"seat1.x", kCard1, kInvalidArgs + "Seat name seat1.x is not valid"},
        {"seat" + std::string(251, 'a'), kCard1, ""},
        {"seat" + std::string(252, 'a'), kCard1, kInvalidArgs + "Seat name seat" + std::string(252, 'a') + " is not valid"},
        // The path is judged before the seat, the seat before the device.
        {"Seat1", "/dev/x", kInvalidArgs + "Path /dev/x is not in /sys"},
        {"self", "/sys//x", kInvalidArgs + "Path /sys//x is not normalized"},
        {"Seat1", kPci + "/nothing", kInvalidArgs + "Seat name Seat1 is not valid"},
    };
    return cases;
}

struct InhibitCase {
    std::string what;
    std::string mode;
    std::string answer;
};

const std::vector<InhibitCase>& inhibitCases() {
    static const std::vector<InhibitCase> cases{
        {"shutdown", "delay", ""},
        {"shutdown:sleep", "delay", ""},
        {"shutdown:idle", "block", ""},
        {"handle-power-key", "block", ""},
        {"reboot", "delay", kInvalidArgs + "Invalid what specification reboot"},
        {"", "delay", kInvalidArgs + "Invalid what specification "},
        {"shutdown:", "delay", kInvalidArgs + "Invalid what specification shutdown:"},
        {"shutdown", "later", kInvalidArgs + "Invalid mode specification later"},
        {"reboot", "later", kInvalidArgs + "Invalid what specification reboot"},
        {"idle", "delay", kInvalidArgs + "Delay inhibitors only supported for shutdown and sleep"},
        {"shutdown:idle", "delay", kInvalidArgs + "Delay inhibitors only supported for shutdown and sleep"},
    };
    return cases;
}

std::unique_ptr<sdbus::IProxy> manager(sdbus::IConnection& connection) {
    return sdbus::createProxy(connection, "org.freedesktop.login1", "/org/freedesktop/login1");
}

// The table's calls; every answer that differs is a failure.
void expectTheTableAnswers() {
    auto connection = sdbus::createSystemBusConnection();
    auto logind = manager(*connection);
    for (const auto& c : attachCases()) {
        EXPECT_EQ(answerOf([&] {
                      logind->callMethod("AttachDevice").onInterface(kManager).withArguments(c.seat, c.path, false);
                  }),
                  c.answer)
            << "AttachDevice(\"" << c.seat << "\", \"" << c.path << "\")";
    }
    for (const auto& c : inhibitCases()) {
        EXPECT_EQ(answerOf([&] {
                      sdbus::UnixFd lock;
                      logind->callMethod("Inhibit").onInterface(kManager)
                          .withArguments(c.what, std::string("test"), std::string("why"), c.mode).storeResultsTo(lock);
                  }),
                  c.answer)
            << "Inhibit(\"" << c.what << "\", \"" << c.mode << "\")";
    }

    std::vector<sdbus::Struct<std::string, sdbus::ObjectPath>> seats;
    EXPECT_EQ(answerOf([&] { logind->callMethod("ListSeats").onInterface(kManager).storeResultsTo(seats); }), "");
    ASSERT_EQ(seats.size(), 1u);
    EXPECT_EQ(seats[0].get<0>(), "seat0");
    EXPECT_EQ(std::string(seats[0].get<1>()), "/org/freedesktop/login1/seat/seat0");

    // A lock is listed while held, with who holds it.
    using Inhibitor = sdbus::Struct<std::string, std::string, std::string, std::string, std::uint32_t, std::uint32_t>;
    const auto inhibitors = [&] {
        std::vector<Inhibitor> list;
        logind->callMethod("ListInhibitors").onInterface(kManager).storeResultsTo(list);
        return list;
    };
    {
        sdbus::UnixFd lock;
        logind->callMethod("Inhibit").onInterface(kManager)
            .withArguments("shutdown", "Morvsvc", "Saving workplaces settings", "delay").storeResultsTo(lock);
        const auto held = inhibitors();
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0], Inhibitor("shutdown", "Morvsvc", "Saving workplaces settings", "delay", 0u,
                                     static_cast<std::uint32_t>(getpid())));
    }
    for (int i = 0; i < 200 && !inhibitors().empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(inhibitors().empty()) << "a closed lock is still listed";
}

// A reboot with a delay lock held: the shutdown is announced at once; once
// the lock goes (or InhibitDelayMaxSec, 5 s, has passed) systemd is asked
// to start reboot.target, and when its job is done the shutdown is over.
void expectTheRebootSequence(StandinControl& systemd, bool releaseTheLock) {
    BusMonitor monitor({"org.freedesktop.login1"}, kManager);
    auto connection = sdbus::createSystemBusConnection();
    auto logind = manager(*connection);
    systemd.clearCalls();
    sdbus::UnixFd lock;
    logind->callMethod("Inhibit").onInterface(kManager)
        .withArguments("shutdown", "test", "why", "delay").storeResultsTo(lock);
    const auto asked = std::chrono::steady_clock::now();
    logind->callMethod("Reboot").onInterface(kManager).withArguments(false);
    ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "true", 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(systemd.calls("StartUnit").empty()) << "reboot.target started while a delay lock is held";
    if (releaseTheLock) {
        lock.reset();
    }
    ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "false", 30s)) << "the shutdown never ended";
    const auto ended = std::chrono::steady_clock::now();
    if (!releaseTheLock) {
        EXPECT_GE(ended - asked, 5s) << "the reboot went on before InhibitDelayMaxSec";
    }
    const std::vector<RecordedCall> expected{{"LoadState", "reboot.target"},
                                             {"StartUnit", "reboot.target replace-irreversibly"},
                                             {"JobRemoved", "reboot.target done"}};
    std::vector<RecordedCall> seen;
    for (const auto& call : systemd.calls())
        if (call.member != "Subscribe") seen.push_back(call);
    EXPECT_EQ(seen, expected);
    std::vector<std::string> signals;
    for (const auto& call : monitor.calls("PrepareForShutdown")) signals.push_back(call.args);
    EXPECT_EQ(signals, (std::vector<std::string>{"true", "false"}));
}

// What a logind let loose would have left: seat rules, seat state.
std::vector<std::string> seatTracesOnTheMachine() {
    std::vector<std::string> traces;
    for (const char* folder : {"/etc/udev/rules.d", "/run/systemd/seats"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename();
            if (name.rfind("72-seat-", 0) == 0 || name.rfind("seat", 0) == 0) traces.push_back(entry.path());
        }
    }
    return traces;
}

std::vector<std::string> samplePc() { return {std::string(ORVEL_FIXTURES_DIR) + "/sample-pc.umockdev"}; }

}  // namespace

TEST(LogindAnswers, TheStandinAnswersAsLogind252) {
    LogindStandin logind;
    expectTheTableAnswers();
    expectTheRebootSequence(logind.systemd(), true);
}

TEST(LogindAnswers, TheStandinRebootsAfterTheDelayLimitWhenALockIsNeverReleased) {
    LogindStandin logind;
    expectTheRebootSequence(logind.systemd(), false);
}

TEST(LogindAnswers, TheRealLogindAnswersTheSame) {
    RealLogind logind(samplePc());
    expectTheTableAnswers();
    expectTheRebootSequence(logind.systemd(), true);
    logind.reset();
    expectTheRebootSequence(logind.systemd(), false);
    // Nothing it wrote reached the machine.
    EXPECT_EQ(seatTracesOnTheMachine(), std::vector<std::string>{});
}
