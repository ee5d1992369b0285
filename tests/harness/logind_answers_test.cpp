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
#include <sstream>
#include <utility>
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
const std::string kKeyboardInterface = kKeyboard + "/1-3.1:1.0";
const std::string kKeyboardInput = kKeyboardInterface + "/0003:413C:2113.0004/input/input8";
// virtual-keyboard.umockdev: on no bus, so without ID_FOR_SEAT.
const std::string kVirtualKeyboard = "/sys/devices/virtual/input/input99";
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
        // A USB device of class 00 (a keyboard) has the seat tag, its interface none.
        {"seat1", kKeyboard, ""},
        {"seat1", kKeyboardInterface, kNoDevice + "Device '" + kKeyboardInterface + "' lacks 'seat' udev tag."},
        // A display connector matches the cards' rule, so it has the tag and its card's ID_FOR_SEAT.
        {"seat1", kCard1 + "/card1-DP-1", ""},
        {"seat1", kVirtualKeyboard,
         kNoDevice + "Device '" + kVirtualKeyboard + "' lacks 'ID_FOR_SEAT' udev property."},
        // No device: /sys/devices, a folder without a uevent file, a device's uevent and attribute files.
        {"seat1", "/sys/devices", kNoDevice + "Failed to open device '/sys/devices': No such device"},
        {"seat1", kPci, kNoDevice + "Failed to open device '" + kPci + "': No such device"},
        {"seat1", kCard1 + "/uevent", kNoDevice + "Failed to open device '" + kCard1 + "/uevent': No such device"},
        {"seat1", kCard1 + "/dev", kNoDevice + "Failed to open device '" + kCard1 + "/dev': No such device"},
        {"seat1", kPci + "/0000:00:02.0/drm/card9",
         kNoDevice + "Failed to open device '" + kPci + "/0000:00:02.0/drm/card9': No such device"},
        {"seat1", "/sys", kNoDevice + "Failed to open device '/sys': No such device"},
        {"seat1", "/sys/", kNoDevice + "Failed to open device '/sys/': No such device"},
        // A slash at the end and a link are resolved.
        {"seat1", kCard1 + "/", ""},
        {"seat1", "/sys/class/drm/card1", ""},
        {"seat1", "/sys/class/drm/card1-DP-1", ""},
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

template <typename List>
void waitUntilNoInhibitor(const List& inhibitors) {
    for (int i = 0; i < 500 && !inhibitors().empty(); ++i) std::this_thread::sleep_for(10ms);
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
    // The whats listed as logind keeps them: each once, in its own order.
    for (const auto& [what, listed] : {std::pair{"sleep:shutdown", "shutdown:sleep"}, std::pair{"shutdown:shutdown", "shutdown"},
                                       std::pair{"idle:handle-power-key:shutdown", "shutdown:idle:handle-power-key"}}) {
        waitUntilNoInhibitor(inhibitors);
        sdbus::UnixFd lock;
        logind->callMethod("Inhibit").onInterface(kManager)
            .withArguments(std::string(what), std::string("test"), std::string("why"), std::string("block"))
            .storeResultsTo(lock);
        const auto held = inhibitors();
        ASSERT_EQ(held.size(), 1u) << what;
        EXPECT_EQ(held[0].get<0>(), listed) << what;
    }
    waitUntilNoInhibitor(inhibitors);
    EXPECT_TRUE(inhibitors().empty()) << "a closed lock is still listed";
}

// What a caller without rights gets (nobody, on the same bus): logind asks
// polkit, which says no here, before each call that changes something, and
// after judging the arguments; listing the seats needs no right.
void expectAnUnprivilegedCallerDenied(StandinControl& polkit) {
    polkit.clearCalls();
    const std::string denied = "org.freedesktop.DBus.Error.AccessDenied: Permission denied";
    const std::vector<std::pair<std::string, std::string>> calls{
        {"AttachDevice seat1 " + kCard1, denied},
        {"AttachDevice seat1 " + kHub, denied},
        {"AttachDevice seat1 /dev/x", kInvalidArgs + "Path /dev/x is not in /sys"},
        {"FlushDevices", denied},
        {"Inhibit shutdown delay", denied},
        {"Inhibit shutdown block", denied},
        {"Inhibit idle delay", kInvalidArgs + "Delay inhibitors only supported for shutdown and sleep"},
        {"Reboot", denied},
        {"ListSeats", "ok"},
    };
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                  copyForOtherUsers(harnessProgram("logind_caller"))};
    std::string expected;
    for (const auto& [call, answer] : calls) {
        argv.push_back(call);
        expected += answer + "\n";
    }
    ChildProcess caller(argv);
    ASSERT_EQ(caller.wait(60s), 0) << caller.output();
    EXPECT_EQ(caller.output(), expected);
    std::vector<std::string> asked;
    for (const auto& call : polkit.calls("CheckAuthorization")) {
        // "system-bus-name :1.N ACTION FLAGS": the caller's name differs from run to run.
        std::istringstream words(call.args);
        std::string kind, name, action, flags;
        words >> kind >> name >> action >> flags;
        asked.push_back(kind + " " + action + " " + flags);
    }
    const std::string prefix = "system-bus-name org.freedesktop.login1.";
    EXPECT_EQ(asked, (std::vector<std::string>{prefix + "attach-device 0", prefix + "attach-device 0",
                                               prefix + "flush-devices 0", prefix + "inhibit-delay-shutdown 0",
                                               prefix + "inhibit-block-shutdown 0", prefix + "reboot 0"}));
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

std::vector<std::string> samplePc() {
    return {std::string(ORVEL_FIXTURES_DIR) + "/sample-pc.umockdev",
            std::string(ORVEL_FIXTURES_DIR) + "/virtual-keyboard.umockdev"};
}

}  // namespace

TEST(LogindAnswers, TheStandinAnswersAsLogind252) {
    LogindStandin logind;
    PolkitStandin polkit(false);
    expectTheTableAnswers();
    expectAnUnprivilegedCallerDenied(polkit.control());
    expectTheRebootSequence(logind.systemd(), true);
}

TEST(LogindAnswers, TheStandinRebootsAfterTheDelayLimitWhenALockIsNeverReleased) {
    LogindStandin logind;
    expectTheRebootSequence(logind.systemd(), false);
}

TEST(LogindAnswers, TheRealLogindAnswersTheSame) {
    RealLogind logind(samplePc());
    PolkitStandin polkit(false);
    expectTheTableAnswers();
    expectAnUnprivilegedCallerDenied(polkit.control());
    expectTheRebootSequence(logind.systemd(), true);
    logind.reset();
    expectTheRebootSequence(logind.systemd(), false);
    // Nothing it wrote reached the machine.
    EXPECT_EQ(seatTracesOnTheMachine(), std::vector<std::string>{});
}
