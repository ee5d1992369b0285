// Attaching the sample PC's devices to seats: the real service under
// umockdev with the logind stand-in, read through the stand-in's call record.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <sdbus-c++/sdbus-c++.h>

#include "Harness.hpp"
#include "morvsvc/MorvSvcProxy.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;
namespace fs = std::filesystem;

namespace {

const std::string kPci = "/sys/devices/pci0000:00";
const std::string kCard0 = kPci + "/0000:00:02.0/drm/card0";
const std::string kCard1 = kPci + "/0000:00:01.0/0000:01:00.0/drm/card1";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kUsb2 = kPci + "/0000:00:14.0/usb2";
const std::string kReceiver = kUsb1 + "/1-1";
const std::string kHub = kUsb1 + "/1-3";
const std::string kKeyboard = kHub + "/1-3.1";
const std::string kMouse = kHub + "/1-3.2";
const std::string kInnerHub = kHub + "/1-3.4";
const std::string kInnerKeyboard = kInnerHub + "/1-3.4.1";
const std::string kInnerMouse = kInnerHub + "/1-3.4.3";
const std::string kUsb3Hub = kUsb2 + "/2-2";
// The input devices below the USB devices (the "seat"-tagged ones), and the
// keyboard's interface that the engine stores for a keyboard assigned alone.
const std::string kKeyboardInput = kKeyboard + "/1-3.1:1.0/0003:413C:2113.0004/input/input8";
const std::string kKeyboardKeysInput = kKeyboard + "/1-3.1:1.1/0003:413C:2113.0005/input/input9";
const std::string kMouseInput = kMouse + "/1-3.2:1.0/0003:046D:C05A.0006/input/input10";
const std::string kInnerKeyboardInput = kInnerKeyboard + "/1-3.4.1:1.0/0003:046D:C31C.0007/input/input11";
const std::string kInnerKeyboardKeysInput = kInnerKeyboard + "/1-3.4.1:1.1/0003:046D:C31C.0008/input/input12";
const std::string kInnerMouseInput = kInnerMouse + "/1-3.4.3:1.0/0003:045E:00CB.0009/input/input13";
const std::string kReceiverKeyboardInterface = kReceiver + "/1-1:1.0";
const std::string kReceiverKeyboardInput = kReceiverKeyboardInterface + "/0003:046D:C52B.0001/input/input5";

std::string settingsPath() { return std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json"; }
std::string flagPath() { return std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/seat_info_updated"; }

std::string device(const std::string& path, const std::string& mask) {
    return R"({"Path":")" + path + R"(","StationsMask":)" + mask + "}";
}

std::string config(const std::vector<std::string>& devices, int maxTerminals, int serviceEnabled = 1) {
    std::string text = R"({"Devices":[)";
    for (std::size_t i = 0; i < devices.size(); ++i) {
        text += (i ? "," : "") + devices[i];
    }
    return text + R"(],"MaxTerminals":)" + std::to_string(maxTerminals) + R"(,"ServiceEnabled":)" +
           std::to_string(serviceEnabled) + "}";
}

// As the engine writes it, with a "Terminals" entry for each index.
std::string config(const std::vector<std::string>& devices, int maxTerminals, const std::vector<int>& terminals) {
    std::string text = config(devices, maxTerminals);
    text.pop_back();
    text += R"(,"Terminals":[)";
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        text += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(terminals[i]) + "}";
    }
    return text + "]}";
}

void storeConfig(const std::string& text, bool flag) {
    std::ofstream(settingsPath()) << text;
    if (flag) {
        std::ofstream(flagPath()) << "1";
    }
}

RecordedCall attach(const std::string& seat, const std::string& path) {
    return {"AttachDevice", seat + " " + path + " false"};
}
const RecordedCall kFlush{"FlushDevices", "false"};
const RecordedCall kReboot{"Reboot", "false"};

// The calls that change seats or the machine, in order.
std::vector<RecordedCall> seatCalls(StandinControl& logind) {
    std::vector<RecordedCall> calls;
    for (const auto& call : logind.calls()) {
        if (call.member == "FlushDevices" || call.member == "AttachDevice" || call.member == "Reboot") {
            calls.push_back(call);
        }
    }
    return calls;
}

// Waits until the stand-in holds back at least `count` AttachDevice answers.
bool waitUntilHeld(StandinControl& logind, unsigned count) {
    for (int i = 0; i < 6000; ++i) {
        if (logind.attachmentsHeld().now >= count) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The sample PC's ID_FOR_SEAT of the devices whose rules the cases give logind.
const std::string kCard1Id = "drm-pci-0000_01_00_0";
const std::string kHubId = "usb-pci-0000_00_14_0-usb-0_3";
const std::string kKeyboardId = "usb-pci-0000_00_14_0-usb-0_3_1";
const std::string kUsb3HubId = "usb-pci-0000_00_14_0-usb-0_2";

// logind's seat rules as the service finds them before its pass.
void storeSeatRules(const std::map<std::string, std::string>& rules) {
    const fs::path folder = std::getenv("MORVSVC_SEAT_RULES_DIR");
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [id, seat] : rules) {
        std::ofstream(folder / ("72-seat-" + id + ".rules"))
            << "TAG==\"seat\", ENV{ID_FOR_SEAT}==\"" << id << "\", ENV{ID_SEAT}=\"" << seat << "\"\n";
    }
}

// Three workplaces: the GeForce and the first hub, with the hub below it, for
// workplace 2, the USB 3 hub for workplace 3, the receiver for workplace 1.
const std::string kThreeSeats =
    config({device(kCard1, "2"), device(kHub, "2"), device(kUsb3Hub, "4"), device(kReceiver, "1")}, 3);
// udev gives the devices below the hub its seat: only the top-most devices
// of each seat are sent, the cards first; seat0 needs no rule.
const std::vector<RecordedCall> kThreeSeatCalls{attach("seat1", kCard1), attach("seat1", kHub),
                                                attach("seat2", kUsb3Hub)};
const std::map<std::string, std::string> kThreeSeatRules{{kCard1Id, "seat1"}, {kHubId, "seat1"}, {kUsb3HubId, "seat2"}};
// What a hub of workplace 2 takes along, whatever the devices below it say.
const std::vector<RecordedCall> kHubOfSeat1Calls{attach("seat1", kCard1), attach("seat1", kHub)};
std::vector<RecordedCall> joined(std::vector<std::vector<RecordedCall>> parts) {
    std::vector<RecordedCall> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

}  // namespace

TEST(SeatAttachment, RebootAttachesTheConfiguredSeatsThenReboots) {
    struct Case {
        const char* name;
        std::string settings;
        bool flag;
        std::vector<RecordedCall> calls;  // before the Reboot
    };
    const std::vector<Case> cases{
        {"no flag file", kThreeSeats, false, {}},
        {"ServiceEnabled 0", config({device(kCard1, "2")}, 3, 0), true, {}},
        {"three seats", kThreeSeats, true, kThreeSeatCalls},
        {"masks 1, 2 and 6 with MaxTerminals 2",
         config({device(kCard0, "1"), device(kCard1, "2"), device(kHub, "6")}, 2), true,
         kHubOfSeat1Calls},
        {"mask 0 is never attached", config({device(kCard1, "0"), device(kHub, "0"), device(kUsb3Hub, "2")}, 2),
         true, {attach("seat1", kUsb3Hub)}},
        {"StationsMask 2.0, 2.5, -1 and \"2\"",
         config({device(kCard1, "2.0"), device(kHub, "2.5"), device(kUsb3Hub, "-1"), device(kReceiver, "\"2\"")}, 2),
         true, {attach("seat1", kCard1)}},
        {"root null", "null", true, {}},
        {"the later of a repeated Path wins", config({device(kCard1, "2"), device(kCard1, "4")}, 3), true,
         {attach("seat2", kCard1)}},
        {"a path covers only up to a slash",
         config({device(kPci + "/0000:00:02.0/drm/card", "2"), device(kUsb1 + "/1-", "2"), device(kCard1, "2")}, 2),
         true, {attach("seat1", kCard1)}},
        {"a mask bit beyond MaxTerminals", config({device(kCard1, "4"), device(kHub, "2")}, 2), true,
         {attach("seat1", kHub)}},
        // No workplace 1: the default workplaces, as the window shows them.
        {"MaxTerminals 0 and no workplace entry", config({device(kCard1, "2"), device(kHub, "2")}, 0), true,
         kHubOfSeat1Calls},
        // As the engine stores a keyboard assigned on its own: its USB
        // interface, which covers its input device; the USB device follows
        // its only stored interface.
        {"a keyboard assigned alone", config({device(kReceiverKeyboardInterface, "2")}, 2), true,
         {attach("seat1", kReceiver)}},
        // Files stored by an older drop or by hand: the window shows what is
        // below a hub of one workplace in that workplace.
        {"a keyboard stored below a hub of one workplace",
         config({device(kCard1, "2"), device(kHub, "2"), device(kKeyboard + "/1-3.1:1.0", "4")}, 3), true,
         kHubOfSeat1Calls},
        {"a hub stored below a hub of one workplace",
         config({device(kCard1, "2"), device(kHub, "2"), device(kInnerHub, "4")}, 3), true, kHubOfSeat1Calls},
        // Files whose "MaxTerminals" differs from the workplaces the engine
        // makes of them, and the window shows, until the next save writes
        // the engine's count back. Each device goes to the seat of the
        // workplace the window shows it in. Four workplaces: the hub of
        // workplaces 1 to 3 is shared by some, not by all, and takes the
        // keyboard below it to the first of them; the USB 3 hub is
        // workplace 4's.
        {"more workplace entries than MaxTerminals",
         config({device(kCard1, "2"), device(kHub, "7"), device(kKeyboard + "/1-3.1:1.0", "2"), device(kUsb3Hub, "8")},
                3, {1, 2, 3, 4}),
         true, {attach("seat1", kCard1), attach("seat3", kUsb3Hub)}},
        // Five workplaces: the hub is shared by all of them, so the keyboard
        // goes by its own mask.
        {"fewer workplace entries than MaxTerminals",
         config({device(kHub, "31"), device(kKeyboard + "/1-3.1:1.0", "2"), device(kUsb3Hub, "16")}, 5, {1, 2}),
         true,
         {attach("seat1", kKeyboard), attach("seat4", kUsb3Hub)}},
        {"MaxTerminals 0 with three workplace entries",
         config({device(kCard1, "2"), device(kHub, "4")}, 0, {1, 2, 3}), true,
         {attach("seat1", kCard1), attach("seat2", kHub)}},
        // Workplaces 1 and 2 only: the window shows none after the first
        // number without one, so nothing goes to workplace 4's seat, and the
        // hub of both is shared by all.
        {"a gap in the workplace entries",
         config({device(kCard1, "2"), device(kHub, "3"), device(kKeyboard + "/1-3.1:1.0", "2"), device(kUsb3Hub, "8")},
                0, {1, 2, 4}),
         true,
         {attach("seat1", kCard1), attach("seat1", kKeyboard)}},
        {"a keyboard below a device that is no hub",
         config({device(kReceiver, "2"), device(kReceiverKeyboardInterface, "4")}, 3), true,
         {attach("seat1", kReceiver), attach("seat2", kReceiverKeyboardInput)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(flagPath());
        storeConfig(c.settings, c.flag);
        storeSeatRules({});
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        {
            com::tavolab::MorvSvcProxy client;
            client.reboot();
        }
        // logind announces the shutdown after Reboot: the service finds no flag and ends.
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();
        auto expected = c.calls;
        expected.push_back(kReboot);
        EXPECT_EQ(seatCalls(logind.control()), expected);
        EXPECT_FALSE(fs::exists(flagPath()));
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
        EXPECT_FALSE(shmExists());

        const auto lines = service.logLines();
        // Only calls that logind accepts are made.
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.find("Can't attach") != std::string::npos; }));
        if (c.name == std::string("three seats")) {
            EXPECT_TRUE(containsLine(lines, "tpl attachDevices:Attaching devices to seat 'seat2'"));
            EXPECT_TRUE(containsLine(lines, "tpl attachDevices:seat seat0 skiping '" + kUsb1 + "'"));
        }
        if (c.name == std::string("a mask bit beyond MaxTerminals")) {
            EXPECT_TRUE(containsLine(lines, "tpl attachDevices:'" + kCard1 +
                                                "' belongs to workplace 3, beyond the 2 workplaces: not attached"));
        }
    }
}

// logind's rules as an earlier pass left them: only what they lack is sent.
TEST(SeatAttachment, OnlyWhatLogindsSeatRulesLackIsSent) {
    struct Case {
        const char* name;
        std::string settings;
        std::map<std::string, std::string> rules;
        std::vector<RecordedCall> calls;
    };
    const std::vector<Case> cases{
        {"the same three seats", kThreeSeats, kThreeSeatRules, {}},
        // The keyboard's own rule would keep it from the hub's seat; logind
        // removes none but by a flush.
        {"the USB 3 hub and a keyboard elsewhere", kThreeSeats,
         {{kCard1Id, "seat1"}, {kHubId, "seat1"}, {kKeyboardId, "seat3"}, {kUsb3HubId, "seat1"}},
         {attach("seat1", kKeyboard), attach("seat2", kUsb3Hub)}},
        {"a rule of a device no workplace lists", kThreeSeats, {{"usb-pci-0000_00_1d_0-usb-0_9", "seat1"}},
         joined({{kFlush}, kThreeSeatCalls})},
        // Only a flush drops the seats of the workplaces there were.
        {"ServiceEnabled 0 after workplaces", config({device(kCard1, "2")}, 3, 0), {{kHubId, "seat1"}}, {kFlush}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeConfig(c.settings, true);
        storeSeatRules(c.rules);
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        {
            com::tavolab::MorvSvcProxy client;
            client.reboot();
        }
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();
        EXPECT_EQ(seatCalls(logind.control()), joined({c.calls, {kReboot}}));
        EXPECT_FALSE(fs::exists(flagPath()));
    }
    storeSeatRules({});
}

// A shutdown's calls are worked out ahead, as the lists are made. What
// changes after that by other means than a save still decides them: each
// case ends with the calls a service gets that finds the changed state at
// its start, where the lists made before the change would have sent the
// three seats' calls.
TEST(SeatAttachment, WhatChangesAfterTheListsAreMadeStillDecidesAShutdownsCalls) {
    const fs::path rulesFolder = std::getenv("MORVSVC_SEAT_RULES_DIR");
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"logind's rules written by another client", [] { storeSeatRules(kThreeSeatRules); }},
        {"a rule of a device no workplace lists", [] { storeSeatRules({{"usb-pci-0000_00_1d_0-usb-0_9", "seat1"}}); }},
        {"logind's rules folder made after the lists", [] { storeSeatRules(kThreeSeatRules); }},
        {"the settings written by hand", [] { storeConfig(config({device(kCard1, "2")}, 2), false); }},
        {"the flag removed", [] { fs::remove(flagPath()); }},
    };
    // The calls of a shutdown announced once the service serves; `change`,
    // when given, comes in between.
    const auto shutdownCalls = [](const std::function<void()>& change) {
        LogindStandin logind;
        ServiceProcess service;
        EXPECT_TRUE(service.waitUntilServing()) << service.process().output();
        if (change) {
            change();
        }
        logind.control().emitPrepareForShutdown(true);
        EXPECT_EQ(service.process().wait(), 0) << service.process().output();
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
        return seatCalls(logind.control());
    };
    const auto storeBefore = [&](const Case& c) {
        storeConfig(kThreeSeats, true);
        storeSeatRules({});
        if (c.name == std::string("logind's rules folder made after the lists")) {
            fs::remove_all(rulesFolder);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeBefore(c);
        c.change();
        const auto expected = shutdownCalls({});
        ASSERT_NE(expected, kThreeSeatCalls);
        storeBefore(c);
        EXPECT_EQ(shutdownCalls(c.change), expected);
    }
    storeSeatRules({});
}

TEST(SeatAttachment, UnreadableSettingsFailTheRebootWithoutTouchingAnySeat) {
    storeConfig("{\"Devices\":[", true);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    try {
        com::tavolab::MorvSvcProxy client;
        client.reboot();
        ADD_FAILURE() << "rebooted";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.tavolab.MorvSvc");
        EXPECT_EQ(e.getMessage(), "Attach devices error: can't take over the workplaces settings");
    }
    EXPECT_TRUE(seatCalls(logind.control()).empty());
    EXPECT_TRUE(fs::exists(flagPath()));
    EXPECT_TRUE(containsLine(service.logLines(), "tpl attachDevices:Can't take over the workplaces settings"));
}

// A shutdown started elsewhere: everything is attached before the delay lock
// goes, also when the attachment fails.
TEST(SeatAttachment, ShutdownStartedElsewhereAttachesBeforeReleasingTheLock) {
    struct Case {
        const char* name;
        std::string settings;
        std::vector<RecordedCall> calls;
        bool flagAfter;
    };
    const std::vector<Case> cases{
        {"readable settings", kThreeSeats, kThreeSeatCalls, false},
        {"unreadable settings", "[", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeConfig(c.settings, true);
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        logind.control().emitPrepareForShutdown(true);
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();

        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
        EXPECT_EQ(seatCalls(logind.control()), c.calls);
        const auto all = logind.control().calls();
        const auto released = std::find_if(all.begin(), all.end(),
                                           [](const RecordedCall& r) { return r.member == "InhibitReleased"; });
        ASSERT_NE(released, all.end());
        EXPECT_TRUE(std::none_of(released, all.end(),
                                 [](const RecordedCall& r) { return r.member == "AttachDevice"; }));
        EXPECT_EQ(fs::exists(flagPath()), c.flagAfter);
        EXPECT_FALSE(shmExists());
    }
}

// reboot in the main thread and logind's notification in its own thread at
// the same moment: one pass attaches every device once, the lock goes once.
TEST(SeatAttachment, RebootAndShutdownNotificationTogetherAttachOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        storeConfig(kThreeSeats, true);
        LogindStandin logind;
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        std::thread rebooter([] {
            try {
                com::tavolab::MorvSvcProxy client;
                client.reboot();
            } catch (const sdbus::Error&) {
                // The service may end before its reply leaves.
            }
        });
        logind.control().emitPrepareForShutdown(true);
        rebooter.join();
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();

        std::map<std::string, int> attached;
        int flushes = 0;
        for (const auto& call : seatCalls(logind.control())) {
            attached[call.args] += call.member == "AttachDevice" ? 1 : 0;
            flushes += call.member == "FlushDevices" ? 1 : 0;
        }
        EXPECT_EQ(flushes, 0);
        for (const auto& expected : kThreeSeatCalls) {
            if (expected.member == "AttachDevice") {
                EXPECT_EQ(attached[expected.args], 1) << expected.args;
            }
        }
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
    }
}

// Whether the process's main thread waits on a lock (a futex), as the
// service's does while a save waits for the pass that holds the settings.
bool mainThreadWaitsOnALock(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where.find("futex") != std::string::npos;
}

// A save that comes in while a pass attaches the older settings waits for
// it, and its flag survives the pass: the new settings are attached next time.
TEST(SeatAttachment, ASaveDuringAnAttachmentIsLeftForTheNextPass) {
    storeConfig(kThreeSeats, true);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string newer = config({device(kCard1, "2")}, 2);

    // logind stops right after its notice: the pass waits for its flush.
    std::thread notice([] {
        auto connection = sdbus::createSystemBusConnection();
        auto proxy = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
        proxy->callMethod("EmitPrepareForShutdownAndStop").onInterface("com.tavolab.test.Standin").withTimeout(120s);
    });
    ASSERT_TRUE(service.process().waitForOutput("Attaching device '", 60s)) << service.process().output();
    // The main thread looks at the service through bus connections of its
    // own from here on: the save's connection is made first, so that
    // ThreadSanitizer does not take a descriptor number one of them frees and
    // the other takes for a race.
    std::promise<void> connected;
    std::thread save([&] {
        std::unique_ptr<com::tavolab::MorvSvcProxy> client;
        try {
            client = std::make_unique<com::tavolab::MorvSvcProxy>();
        } catch (const sdbus::Error& e) {
            ADD_FAILURE() << e.what();
        }
        connected.set_value();
        try {
            if (client) {
                client->save_config(newer);
            }
        } catch (const sdbus::Error& e) {
            ADD_FAILURE() << e.what();
        }
    });
    connected.get_future().wait();
    bool waiting = false;
    for (int i = 0; i < 6000 && !waiting; ++i) {
        waiting = mainThreadWaitsOnALock(processOwning(com::tavolab::kServiceBusName));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(waiting) << "the save never waited for the pass";
    logind.process().signal(SIGCONT);
    notice.join();
    save.join();
    ASSERT_EQ(service.process().wait(), 0) << service.process().output();
    EXPECT_EQ(seatCalls(logind.control()), kThreeSeatCalls);
    EXPECT_EQ(readWholeFile(settingsPath()), newer);
    EXPECT_TRUE(fs::exists(flagPath()));
}

// Bytes waiting unread in the process's unix sockets, as ss shows them.
std::size_t unreadBytes(pid_t pid) {
    std::unique_ptr<FILE, int (*)(FILE*)> ss(::popen("ss -xpn 2>/dev/null", "r"), ::pclose);
    std::size_t unread = 0;
    char line[4096];
    const std::string owner = "pid=" + std::to_string(pid) + ",";
    while (ss && std::fgets(line, sizeof line, ss.get()) != nullptr) {
        std::istringstream fields(line);
        std::string type, state;
        std::size_t receiveQueue = 0;
        if (std::string(line).find(owner) != std::string::npos && fields >> type >> state >> receiveQueue) {
            unread += receiveQueue;
        }
    }
    return unread;
}

// Whether SIGTERM still waits for the process's watcher to take it.
bool terminationPending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("ShdPnd:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

// A call that came in while the service was busy and that it finds once it
// has been told to end is still answered: the caller hears its answer, not
// that the service went away without one.
TEST(SeatAttachment, ACallWaitingWhenTheServiceIsToldToEndIsAnswered) {
    storeConfig(kThreeSeats, true);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const pid_t pid = service.process().pid();
    com::tavolab::MorvSvcProxy reader;
    // Known to the service from now on: its next call needs no round trip.
    const std::string stored = reader.read_config();

    // The shutdown's pass holds the settings; a save waits for it in the
    // service's one thread that reads calls.
    logind.control().holdAttachments(true);
    logind.control().emitPrepareForShutdown(true);
    ASSERT_TRUE(waitUntilHeld(logind.control(), 1));
    std::thread save([] {
        com::tavolab::MorvSvcProxy client;
        client.save_config(config({device(kCard1, "2")}, 2));
    });
    bool waiting = false;
    for (int i = 0; i < 6000 && !waiting; ++i) {
        waiting = mainThreadWaitsOnALock(pid);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(waiting) << service.process().output();
    // The read arrives and waits unread; then the service is told to end.
    std::string answer;
    std::thread read([&] {
        try {
            answer = reader.read_config();
        } catch (const sdbus::Error& e) {
            ADD_FAILURE() << "unanswered: " << e.what();
        }
    });
    bool arrived = false;
    for (int i = 0; i < 6000 && !arrived; ++i) {
        arrived = unreadBytes(pid) > 0;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(arrived);
    service.process().signal(SIGTERM);
    for (int i = 0; i < 6000 && terminationPending(pid); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    logind.control().holdAttachments(false);
    save.join();
    read.join();
    ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
    EXPECT_EQ(answer, config({device(kCard1, "2")}, 2));
}

// systemd stops the service during a shutdown while its attachment still
// waits for logind: the service leaves its loop at SIGTERM, but ends only once
// every seat is attached and the lock released.
TEST(SeatAttachment, StoppedDuringItsAttachmentTheServiceEndsOnlyOnceItIsDone) {
    storeConfig(kThreeSeats, true);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    std::thread notice([] {
        auto connection = sdbus::createSystemBusConnection();
        auto proxy = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
        proxy->callMethod("EmitPrepareForShutdownAndStop").onInterface("com.tavolab.test.Standin").withTimeout(120s);
    });
    ASSERT_TRUE(service.process().waitForOutput("Attaching device '", 60s)) << service.process().output();
    service.process().signal(SIGTERM);
    ASSERT_TRUE(service.process().waitForOutput("Out of event loop", 60s)) << service.process().output();
    EXPECT_TRUE(service.process().running());
    logind.process().signal(SIGCONT);
    notice.join();
    ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
    EXPECT_EQ(seatCalls(logind.control()), kThreeSeatCalls);
    EXPECT_FALSE(fs::exists(flagPath()));
    EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
}

// The seats are attached, but the reboot does not come: the flag stays, so
// that the next shutdown, started elsewhere, attaches them again.
TEST(SeatAttachment, ARebootThatFailsLeavesTheSeatsForTheNextShutdown) {
    struct Case {
        const char* name;
        bool logindGone;  // else logind refuses the Reboot
        std::string errorName;
    };
    const std::vector<Case> cases{
        {"logind refuses", false, "org.freedesktop.login1.OperationInProgress"},
        {"logind is gone", true, "org.freedesktop.DBus.Error.ServiceUnknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeConfig(kThreeSeats, true);
        auto logind = std::make_unique<LogindStandin>();
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        if (c.logindGone) {
            logind.reset();
            for (int i = 0; i < 200 && busNameHasOwner("org.freedesktop.login1"); ++i) {
                std::this_thread::sleep_for(10ms);
            }
        } else {
            logind->control().failCall("Reboot", c.errorName, "no");
        }
        try {
            com::tavolab::MorvSvcProxy client;
            client.reboot();
            ADD_FAILURE() << "rebooted";
        } catch (const sdbus::Error& e) {
            EXPECT_EQ(e.getName(), c.errorName) << e.getMessage();
        }
        EXPECT_TRUE(fs::exists(flagPath()));
        ASSERT_TRUE(service.process().running());

        // A logind (the same or a new one) announces a shutdown: every seat is attached again.
        if (!logind) {
            logind = std::make_unique<LogindStandin>();
        }
        logind->control().clearCalls();
        logind->control().emitPrepareForShutdown(true);
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();
        EXPECT_EQ(seatCalls(logind->control()), kThreeSeatCalls);
        EXPECT_FALSE(fs::exists(flagPath()));
    }
}

namespace {

// How often the service has listed the seat devices.
std::size_t listings(ServiceProcess& service) {
    const auto lines = service.logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.rfind("Listed the seat devices: ", 0) == 0; });
}

std::vector<RecordedCall> withReboot(std::vector<RecordedCall> calls) {
    calls.push_back(kReboot);
    return calls;
}

}  // namespace

// One shutdown, one attachment: once the service's own reboot has attached
// the seats, the shutdown that follows neither flushes nor attaches again:
// the reboot's own shutdown after a save, or one started elsewhere while the
// reboot was still attaching or just before it was asked for, either of
// which makes logind refuse the reboot (the service's caller hears success:
// the machine goes down with the seats).
TEST(SeatAttachment, AShutdownAfterTheServicesOwnAttachmentAttachesNothingAgain) {
    const std::string newer = config({device(kCard1, "2")}, 2);
    enum class Shutdown { OwnAfterASave, ElsewhereDuringTheAttachment, ElsewhereJustBeforeTheReboot };
    struct Case {
        const char* name;
        Shutdown shutdown;
    };
    const std::vector<Case> cases{
        {"a save between the reboot and its shutdown", Shutdown::OwnAfterASave},
        {"a shutdown started elsewhere during the reboot's attachment", Shutdown::ElsewhereDuringTheAttachment},
        {"a shutdown started elsewhere just before the reboot", Shutdown::ElsewhereJustBeforeTheReboot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeConfig(kThreeSeats, true);
        LogindStandin logind({"--no-shutdown-on-reboot"});
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        com::tavolab::MorvSvcProxy client;
        if (c.shutdown == Shutdown::OwnAfterASave) {
            client.reboot();
            client.save_config(newer);
            logind.control().emitPrepareForShutdown(true);
        } else {
            logind.control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress",
                                      "Action reboot already in progress, refusing requested reboot operation.");
        }
        if (c.shutdown == Shutdown::ElsewhereDuringTheAttachment) {
            logind.control().holdAttachments(true);
            std::thread rebooter([&] { EXPECT_EQ(serviceErrorOf([&] { client.reboot(); }), ""); });
            EXPECT_TRUE(waitUntilHeld(logind.control(), 1));
            logind.control().emitPrepareForShutdown(true);
            EXPECT_TRUE(service.process().waitForOutput("Got reboot notification.Start=1", 60s));
            logind.control().holdAttachments(false);
            rebooter.join();
        }
        if (c.shutdown == Shutdown::ElsewhereJustBeforeTheReboot) {
            logind.control().announceShutdownWhenRefusingReboot(true);
            EXPECT_EQ(serviceErrorOf([&] { client.reboot(); }), "");
        }
        ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
        EXPECT_EQ(seatCalls(logind.control()), withReboot(kThreeSeatCalls));
        EXPECT_TRUE(containsLine(service.logLines(), "The seats were attached before the reboot was asked for"));
        EXPECT_EQ(fs::exists(flagPath()), c.shutdown == Shutdown::OwnAfterASave);
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
    }
}

// The warning that logind has gone on without the seats: given when the
// attachment outlasted logind's InhibitDelayMaxUSec (microseconds), and
// only then.
TEST(SeatAttachment, TheServiceSaysWhenItsAttachmentOutlastedLogindsDelay) {
    struct Case {
        const char* name;
        std::string delayUsec;
        bool warned;
    };
    const std::vector<Case> cases{
        {"a delay of 10 ms", "10000", true},
        {"a delay of an hour", "3600000000", false},
    };
    const std::regex warning(
        R"(The attachment ended [0-9.]+ s after the shutdown notice, past logind's delay of 0\.01 s)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeConfig(kThreeSeats, true);
        LogindStandin logind({"--inhibit-delay-usec", c.delayUsec});
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        // The attachment lasts beyond 10 ms: its answers wait until then.
        logind.control().holdAttachments(true);
        const auto noticed = std::chrono::steady_clock::now();
        logind.control().emitPrepareForShutdown(true);
        EXPECT_TRUE(waitUntilHeld(logind.control(), 1));
        while (std::chrono::steady_clock::now() < noticed + 20ms) {
            std::this_thread::sleep_for(1ms);
        }
        logind.control().holdAttachments(false);
        ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
        EXPECT_EQ(seatCalls(logind.control()), kThreeSeatCalls);
        const auto lines = service.logLines();
        const bool warned = std::any_of(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return std::regex_match(line, warning); });
        EXPECT_EQ(warned, c.warned) << service.process().output();
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [](const std::string& line) { return line.find("past logind's delay") != std::string::npos; }),
                  c.warned);
    }
}

// A logind that never answers holds neither a shutdown nor a reboot's caller
// for good: the service gives up at its bound (shortened here), leaves the
// flag for the next attempt, and a shutdown's lock goes.
TEST(SeatAttachment, AttachmentsLogindLeavesUnansweredEndAtTheBound) {
    struct Case {
        const char* name;
        const char* bound;
        bool reboot;  // else a shutdown started elsewhere
    };
    for (const Case& c : {Case{"a shutdown", "MORVSVC_SHUTDOWN_BOUND_MS=1000", false},
                          Case{"a reboot", "MORVSVC_REBOOT_BOUND_MS=1000", true}}) {
        SCOPED_TRACE(c.name);
        storeConfig(kThreeSeats, true);
        LogindStandin logind({"--no-shutdown-on-reboot"});
        ServiceProcess service({c.bound});
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        logind.control().holdAttachments(true);
        if (c.reboot) {
            com::tavolab::MorvSvcProxy client;
            const std::string error = serviceErrorOf([&] { client.reboot(); });
            EXPECT_EQ(error.rfind("Attach devices error: ", 0), 0u) << error;
            EXPECT_TRUE(service.process().running());
            service.process().signal(SIGTERM);
        } else {
            logind.control().emitPrepareForShutdown(true);
            EXPECT_TRUE(service.process().waitForOutput("Attaching devices before shutdown failed", 60s))
                << service.process().output();
        }
        ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
        EXPECT_TRUE(fs::exists(flagPath()));
        EXPECT_EQ(logind.control().calls("Reboot").size(), 0u);
        EXPECT_EQ(waitForReleases(logind.control(), 1), 1u);
    }
}

// A save makes the seat lists again, then and there: the shutdown that
// follows attaches what was saved.
TEST(SeatAttachment, ASaveMakesTheSeatListsAgain) {
    storeConfig(kThreeSeats, false);
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    ASSERT_EQ(listings(service), 1u) << service.process().output();
    {
        com::tavolab::MorvSvcProxy client;
        client.save_config(config({device(kCard1, "2"), device(kUsb3Hub, "2")}, 2));
    }
    bool listedAgain = false;
    for (int i = 0; i < 6000 && !listedAgain; ++i) {
        listedAgain = listings(service) == 2;
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(listedAgain) << service.process().output();
    logind.control().emitPrepareForShutdown(true);
    ASSERT_EQ(service.process().wait(60s), 0) << service.process().output();
    EXPECT_EQ(seatCalls(logind.control()),
              (std::vector<RecordedCall>{attach("seat1", kCard1), attach("seat1", kUsb3Hub)}));
}
