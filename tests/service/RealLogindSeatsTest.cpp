// The service's attachment against Debian's own systemd-logind (in its
// covered namespace) on the sample PC with its sound cards, a gamepad and a
// uinput keyboard: every AttachDevice logind answered, the seat rules it
// wrote, and, once udev has applied them and logind has started again, its
// seats and the seat of each device, which must be those that every listed
// device's own attachment after a flush gives. One logind for the whole
// table; it is reset between the rows, and then kept from row to row, as a
// machine whose workplaces change keeps logind's rules.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "BusMonitor.hpp"
#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "morvsvc/MorvSvcProxy.hpp"

using namespace orvel::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "org.freedesktop.login1.Manager";
const std::string kPci = "/sys/devices/pci0000:00";
const std::string kCard0 = kPci + "/0000:00:02.0/drm/card0";
const std::string kGeForce = kPci + "/0000:00:01.0/0000:01:00.0";
const std::string kCard1 = kGeForce + "/drm/card1";
const std::string kRender1 = kGeForce + "/drm/renderD129";
const std::string kHdmiAudio = kPci + "/0000:00:01.0/0000:01:00.1/sound/card1";
const std::string kOnboardAudio = kPci + "/0000:00:1f.3/sound/card0";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kUsb3Hub = kPci + "/0000:00:14.0/usb2/2-2";
const std::string kHub = kUsb1 + "/1-3";
const std::string kKeyboard = kHub + "/1-3.1";
const std::string kKeyboardInput = kKeyboard + "/1-3.1:1.0/0003:413C:2113.0004/input/input8";
const std::string kKeyboardKeysInput = kKeyboard + "/1-3.1:1.1/0003:413C:2113.0005/input/input9";
const std::string kMouse = kHub + "/1-3.2";
const std::string kMouseInput = kMouse + "/1-3.2:1.0/0003:046D:C05A.0006/input/input10";
const std::string kInnerHub = kHub + "/1-3.4";
const std::string kInnerKeyboard = kInnerHub + "/1-3.4.1";
const std::string kInnerKeyboardInput = kInnerKeyboard + "/1-3.4.1:1.0/0003:046D:C31C.0007/input/input11";
const std::string kInnerKeyboardKeysInput = kInnerKeyboard + "/1-3.4.1:1.1/0003:046D:C31C.0008/input/input12";
const std::string kInnerMouse = kInnerHub + "/1-3.4.3";
const std::string kInnerMouseInput = kInnerMouse + "/1-3.4.3:1.0/0003:045E:00CB.0009/input/input13";
const std::string kGamepad = kUsb1 + "/1-4";
const std::string kGamepadInput = kGamepad + "/1-4:1.0/input/input95";
const std::string kGamepadEvent = kGamepadInput + "/event95";
const std::string kVirtualKeyboard = "/sys/devices/virtual/input/input99";

// ID_FOR_SEAT of the devices the rows attach, as the beds carry it.
const std::map<std::string, std::string>& idForSeat() {
    static const std::map<std::string, std::string> ids{
        {kCard0, "drm-pci-0000_00_02_0"},
        {kCard1, "drm-pci-0000_01_00_0"},
        {kRender1, "drm-pci-0000_01_00_0"},
        {kHdmiAudio, "sound-pci-0000_01_00_1"},
        {kHub, "usb-pci-0000_00_14_0-usb-0_3"},
        {kKeyboard, "usb-pci-0000_00_14_0-usb-0_3_1"},
        {kMouse, "usb-pci-0000_00_14_0-usb-0_3_2"},
        {kInnerHub, "usb-pci-0000_00_14_0-usb-0_3_4"},
        {kInnerKeyboard, "usb-pci-0000_00_14_0-usb-0_3_4_1"},
        {kInnerMouse, "usb-pci-0000_00_14_0-usb-0_3_4_3"},
        {kKeyboardInput, "input-pci-0000_00_14_0-usb-0_3_1_1_0"},
        {kKeyboardKeysInput, "input-pci-0000_00_14_0-usb-0_3_1_1_1"},
        {kMouseInput, "input-pci-0000_00_14_0-usb-0_3_2_1_0"},
        {kInnerKeyboardInput, "input-pci-0000_00_14_0-usb-0_3_4_1_1_0"},
        {kInnerKeyboardKeysInput, "input-pci-0000_00_14_0-usb-0_3_4_1_1_1"},
        {kInnerMouseInput, "input-pci-0000_00_14_0-usb-0_3_4_3_1_0"},
        {kGamepad, "usb-pci-0000_00_14_0-usb-0_4"},
        {kGamepadInput, "input-pci-0000_00_14_0-usb-0_4_1_0"},
        {kGamepadEvent, "input-pci-0000_00_14_0-usb-0_4_1_0"},
        {kUsb3Hub, "usb-pci-0000_00_14_0-usb-0_2"},
    };
    return ids;
}

std::string device(const std::string& path, const std::string& mask) {
    return R"({"Path":")" + path + R"(","StationsMask":)" + mask + "}";
}

std::string config(const std::vector<std::string>& devices, int maxTerminals, const std::vector<int>& terminals) {
    std::string text = R"({"Devices":[)";
    for (std::size_t i = 0; i < devices.size(); ++i) text += (i ? "," : "") + devices[i];
    text += R"(],"Terminals":[)";
    for (std::size_t i = 0; i < terminals.size(); ++i)
        text += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(terminals[i]) + "}";
    return text + R"(],"MaxTerminals":)" + std::to_string(maxTerminals) + R"(,"ServiceEnabled":1})";
}

void storeConfig(const std::string& text) {
    const std::string folder = std::getenv("MORVSVC_CONFIG_DIR");
    std::ofstream(folder + "/morvqv_settings.json") << text;
    std::ofstream(folder + "/seat_info_updated") << "1";
}

struct Attach {
    std::string seat;
    std::string path;
    std::string answer;  // "" when logind took it
};

struct Row {
    const char* name;
    std::string settings;
    // Every listed device's own attachment, as a flush would need them,
    // with logind's answers: what the seats must come out as.
    std::vector<Attach> whole;
    // What the service sends on logind's rules of no seat but seat0.
    std::vector<Attach> sent;
    std::vector<std::string> seats;              // ListSeats once the rules are applied
    std::map<std::string, std::string> devices;  // seat devices with an ID_SEAT of another seat than seat0
    std::vector<std::string> leftOut = {};       // log lines of stored devices the service left out
};

std::vector<Attach> hubOnSeat(const std::string& seat, bool inner) {
    // Debian's rules tag keyboards and mice (USB class 00) as well as hubs.
    std::vector<Attach> calls{{seat, kHub, ""},      {seat, kKeyboard, ""},   {seat, kKeyboardInput, ""},
                              {seat, kKeyboardKeysInput, ""}, {seat, kMouse, ""}, {seat, kMouseInput, ""}};
    if (inner) {
        calls.insert(calls.end(), {{seat, kInnerHub, ""}, {seat, kInnerKeyboard, ""}, {seat, kInnerKeyboardInput, ""},
                                   {seat, kInnerKeyboardKeysInput, ""}, {seat, kInnerMouse, ""},
                                   {seat, kInnerMouseInput, ""}});
    }
    return calls;
}

std::vector<Attach> joined(std::vector<std::vector<Attach>> parts) {
    std::vector<Attach> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The devices below the hub 1-3 that logind counts as seat devices.
std::map<std::string, std::string> hubDevices(const std::string& seat, bool inner) {
    std::map<std::string, std::string> devices;
    for (const auto& call : hubOnSeat(seat, inner)) devices[call.path] = seat;
    return devices;
}

std::map<std::string, std::string> merged(std::vector<std::map<std::string, std::string>> parts) {
    std::map<std::string, std::string> all;
    for (auto& part : parts) all.insert(part.begin(), part.end());
    return all;
}

const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {"two workplaces",
         config({device(kGeForce, "2"), device(kHub, "2"), device(kUsb1 + "/1-1", "1")}, 2, {1, 2}),
         joined({{{"seat0", kCard0, ""}, {"seat1", kCard1, ""}, {"seat1", kRender1, ""}}, hubOnSeat("seat1", true)}),
         // The render node shares the card's rule; below the hub udev carries its seat down.
         {{"seat1", kCard1, ""}, {"seat1", kHub, ""}},
         {"seat0", "seat1"},
         merged({{{kCard1, "seat1"}, {kRender1, "seat1"}}, hubDevices("seat1", true)})},
        // Workplaces 1 and 2 only: nothing goes to workplace 4's seat, and
        // the hub of both is shared by all, so the keyboard goes alone: its
        // USB device follows its stored interface, and takes the keyboard's
        // other interface along.
        {"a gap in the workplace entries",
         config({device(kGeForce, "2"), device(kHub, "3"), device(kKeyboard + "/1-3.1:1.0", "2"),
                 device(kUsb3Hub, "8")},
                0, {1, 2, 4}),
         {{"seat0", kCard0, ""}, {"seat1", kCard1, ""}, {"seat1", kRender1, ""}, {"seat1", kKeyboard, ""},
          {"seat1", kKeyboardInput, ""}},
         {{"seat1", kCard1, ""}, {"seat1", kKeyboard, ""}},
         {"seat0", "seat1"},
         {{kCard1, "seat1"}, {kRender1, "seat1"}, {kKeyboard, "seat1"}, {kKeyboardInput, "seat1"},
          {kKeyboardKeysInput, "seat1"}}},
        // Three workplaces share the hub; a keyboard on it goes to 2, the
        // mouse of the hub below it to 3.
        {"a hub shared by every workplace",
         config({device(kGeForce, "2"), device(kHub, "7"), device(kKeyboard + "/1-3.1:1.0", "2"),
                 device(kInnerHub + "/1-3.4.3/1-3.4.3:1.0", "4")},
                3, {1, 2, 3}),
         {{"seat0", kCard0, ""}, {"seat1", kCard1, ""}, {"seat1", kRender1, ""}, {"seat1", kKeyboard, ""},
          {"seat1", kKeyboardInput, ""}, {"seat2", kInnerMouse, ""}, {"seat2", kInnerMouseInput, ""}},
         {{"seat1", kCard1, ""}, {"seat1", kKeyboard, ""}, {"seat2", kInnerMouse, ""}},
         {"seat0", "seat1"},
         {{kCard1, "seat1"}, {kRender1, "seat1"}, {kKeyboard, "seat1"}, {kKeyboardInput, "seat1"},
          {kKeyboardKeysInput, "seat1"}, {kInnerMouse, "seat2"}, {kInnerMouseInput, "seat2"}}},
        {"sound cards and a gamepad on workplace 2",
         config({device(kGeForce, "2"), device(kHdmiAudio, "2"), device(kOnboardAudio, "1"), device(kGamepad, "2"),
                 device(kHub, "2")},
                2, {1, 2}),
         // Within a seat: cards, render nodes, then the rest in byte order.
         joined({{{"seat0", kCard0, ""}, {"seat1", kCard1, ""}, {"seat1", kRender1, ""}, {"seat1", kHdmiAudio, ""}},
                 hubOnSeat("seat1", true),
                 {{"seat1", kGamepad, ""}, {"seat1", kGamepadInput, ""}, {"seat1", kGamepadEvent, ""}}}),
         // The HDMI sound card lies below no device of the seat.
         {{"seat1", kCard1, ""}, {"seat1", kHdmiAudio, ""}, {"seat1", kHub, ""}, {"seat1", kGamepad, ""}},
         {"seat0", "seat1"},
         merged({{{kCard1, "seat1"}, {kRender1, "seat1"}, {kHdmiAudio, "seat1"}, {kGamepad, "seat1"},
                  {kGamepadInput, "seat1"}, {kGamepadEvent, "seat1"}},
                 hubDevices("seat1", true)})},
        // A keyboard a program made through uinput has no ID_FOR_SEAT, which
        // logind refuses: the service leaves it out, says so, and goes on.
        {"a device logind would refuse",
         config({device(kGeForce, "2"), device(kVirtualKeyboard, "2"), device(kHub, "2")}, 2, {1, 2}),
         joined({{{"seat0", kCard0, ""}, {"seat1", kCard1, ""}, {"seat1", kRender1, ""}}, hubOnSeat("seat1", true)}),
         {{"seat1", kCard1, ""}, {"seat1", kHub, ""}},
         {"seat0", "seat1"},
         merged({{{kCard1, "seat1"}, {kRender1, "seat1"}}, hubDevices("seat1", true)}),
         {"tpl attachDevices:'" + kVirtualKeyboard +
              "' of workplace 2 is not attached: udev gave it no ID_FOR_SEAT, so logind would refuse it",
          "tpl attachDevices:'" + kVirtualKeyboard +
              "' of workplace 2 is not attached: no device there that logind takes"}},
    };
    return table;
}

std::vector<std::string> beds() {
    const std::string fixtures = ORVEL_FIXTURES_DIR;
    return {fixtures + "/sample-pc.umockdev", fixtures + "/sound-cards.umockdev",
            fixtures + "/hotplug-gamepad.umockdev", fixtures + "/virtual-keyboard.umockdev"};
}

// The rule files logind writes for the devices it took: one per
// ID_FOR_SEAT, naming the seat of the last device attached with it.
std::map<std::string, std::string> expectedRules(const std::vector<Attach>& attached) {
    std::map<std::string, std::string> rules;
    for (const auto& call : attached) {
        if (!call.answer.empty()) continue;
        const std::string id = idForSeat().at(call.path);
        rules["72-seat-" + id + ".rules"] =
            "TAG==\"seat\", ENV{ID_FOR_SEAT}==\"" + id + "\", ENV{ID_SEAT}=\"" + call.seat + "\"\n";
    }
    return rules;
}

std::vector<AnsweredCall> expectedCalls(const std::vector<Attach>& attached) {
    std::vector<AnsweredCall> calls;
    for (const auto& call : attached) calls.push_back({"AttachDevice", call.seat + " " + call.path + " false", call.answer, true});
    return calls;
}

std::vector<std::string> seatsOf(sdbus::IProxy& logind) {
    std::vector<sdbus::Struct<std::string, sdbus::ObjectPath>> list;
    logind.callMethod("ListSeats").onInterface(kManager).storeResultsTo(list);
    std::vector<std::string> seats;
    for (const auto& seat : list) seats.push_back(seat.get<0>());
    std::sort(seats.begin(), seats.end());
    return seats;
}

bool canGraphical(const std::string& seat) {
    auto proxy = sdbus::createProxy("org.freedesktop.login1", "/org/freedesktop/login1/seat/" + seat);
    return proxy->getProperty("CanGraphical").onInterface("org.freedesktop.login1.Seat").get<bool>();
}

// The members that change seats or the machine, in the order logind got them.
std::vector<std::string> seatMembers(const std::vector<AnsweredCall>& calls) {
    std::vector<std::string> members;
    for (const auto& call : calls) {
        if (call.member == "FlushDevices" || call.member == "Reboot") {
            members.push_back(call.member);
        } else if (call.member == "AttachDevice" && (members.empty() || members.back() != "AttachDevice")) {
            members.push_back("AttachDevice");
        }
    }
    return members;
}

enum class Trigger { ItsReboot, AShutdownStartedElsewhere };

// The devices of a seat other than seat0: a device without ID_SEAT is on
// seat0 as much as one whose ID_SEAT says so.
std::map<std::string, std::string> offSeat0(const std::map<std::string, std::string>& seats) {
    std::map<std::string, std::string> off;
    for (const auto& [path, seat] : seats)
        if (seat != "seat0") off[path] = seat;
    return off;
}

// Each device whose seat differs, as "path: seat, expected seat"; empty when none does.
std::string seatsThatDiffer(const std::map<std::string, std::string>& seats,
                            const std::map<std::string, std::string>& expected) {
    std::map<std::string, std::pair<std::string, std::string>> both;
    for (const auto& [path, seat] : offSeat0(seats)) both[path].first = seat;
    for (const auto& [path, seat] : expected) both[path].second = seat;
    std::string differ;
    for (const auto& [path, pair] : both)
        if (pair.first != pair.second) differ += path + ": " + pair.first + ", " + pair.second + "\n";
    return differ;
}

// Each device's seat once logind has taken every attachment of the list,
// sent one by one on rules of no seat but seat0, and udev has applied them.
std::map<std::string, std::string> seatsOfWholeList(RealLogind& logind, const std::vector<Attach>& whole) {
    logind.reset();
    auto connection = sdbus::createSystemBusConnection();
    auto manager = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
    for (const auto& call : whole) {
        try {
            manager->callMethod("AttachDevice").onInterface(kManager).withArguments(call.seat, call.path, false);
            EXPECT_EQ(call.answer, "") << call.path;
        } catch (const sdbus::Error& e) {
            EXPECT_EQ(call.answer, e.getName() + ": " + e.getMessage()) << call.path;
        }
    }
    logind.applySeatRules();
    return offSeat0(logind.deviceSeats());
}

// A reboot asked of the service on the settings, with the flag file, until
// logind has gone through with it.
void rebootThroughTheService(const std::string& settings, BusMonitor& monitor) {
    storeConfig(settings);
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    com::tavolab::MorvSvcProxy client;
    client.reboot();
    ASSERT_EQ(service.process().wait(30s), 0) << service.process().output();
    ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "false", 30s)) << "logind did not finish the reboot";
}

}  // namespace

TEST(RealLogindSeats, TheServiceAttachesEveryWorkplaceAndLogindMakesItsSeats) {
    RealLogind logind(beds());
    std::map<std::string, std::map<std::string, std::string>> wholeListSeats;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        wholeListSeats[row.name] = seatsOfWholeList(logind, row.whole);
    }
    for (const Row& row : rows()) {
        for (Trigger trigger : {Trigger::ItsReboot, Trigger::AShutdownStartedElsewhere}) {
            SCOPED_TRACE(std::string(row.name) +
                         (trigger == Trigger::ItsReboot ? ", by its reboot" : ", by a shutdown started elsewhere"));
            logind.reset();
            storeConfig(row.settings);
            BusMonitor monitor({"org.freedesktop.login1", "org.freedesktop.systemd1"}, kManager);
            ServiceProcess service;
            ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
            if (trigger == Trigger::ItsReboot) {
                com::tavolab::MorvSvcProxy client;
                client.reboot();
            } else {
                auto connection = sdbus::createSystemBusConnection();
                sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1")
                    ->callMethod("Reboot").onInterface(kManager).withArguments(false);
            }
            ASSERT_EQ(service.process().wait(30s), 0) << service.process().output() << logind.log();
            ASSERT_TRUE(monitor.waitFor("PrepareForShutdown", "false", 30s)) << "logind did not finish the reboot";

            const auto calls = monitor.calls();
            EXPECT_EQ(monitor.calls("AttachDevice"), expectedCalls(row.sent));
            const std::vector<std::string> order =
                trigger == Trigger::ItsReboot ? std::vector<std::string>{"AttachDevice", "Reboot"}
                                              : std::vector<std::string>{"Reboot", "AttachDevice"};
            EXPECT_EQ(seatMembers(calls), order);
            // The delay lock held logind back until the last seat was attached.
            const auto started = std::find_if(calls.begin(), calls.end(),
                                              [](const AnsweredCall& c) { return c.member == "StartUnit"; });
            ASSERT_NE(started, calls.end()) << "logind never went on with the reboot";
            EXPECT_TRUE(std::none_of(started, calls.end(),
                                     [](const AnsweredCall& c) { return c.member == "AttachDevice"; }))
                << "logind went on with the reboot while the service was still attaching";
            for (const auto& call : calls) {
                if (call.member != "AttachDevice" && call.answer != "signal") {
                    EXPECT_EQ(call.answer, "") << call;
                }
            }
            EXPECT_EQ(logind.seatRules(), expectedRules(row.sent));
            // The reboot went on once the service let it: systemd was asked.
            EXPECT_EQ(logind.systemd().calls("StartUnit").size(), 1u);
            logind.systemd().clearCalls();
            const auto lines = service.logLines();
            for (const auto& call : row.sent) {
                if (!call.answer.empty()) {
                    EXPECT_TRUE(containsLine(lines, "Can't attach device '" + call.path + "' to seat '" + call.seat +
                                                        "': [" + call.answer.substr(0, call.answer.find(':')) + "] " +
                                                        call.answer.substr(call.answer.find(": ") + 2)))
                        << service.process().output();
                }
            }
            for (const auto& line : row.leftOut) {
                EXPECT_TRUE(containsLine(lines, line)) << line << "\n" << service.process().output();
            }
            if (trigger != Trigger::ItsReboot) continue;

            // udev applies the rules, logind starts again and finds the seats.
            logind.applySeatRules();
            logind.stop();
            logind.start();
            auto connection = sdbus::createSystemBusConnection();
            auto manager = sdbus::createProxy(*connection, "org.freedesktop.login1", "/org/freedesktop/login1");
            EXPECT_EQ(seatsOf(*manager), row.seats);
            for (const auto& seat : row.seats) EXPECT_TRUE(canGraphical(seat)) << seat;
            std::map<std::string, std::string> seated;
            for (const auto& [path, seat] : logind.deviceSeats()) {
                if (idForSeat().count(path) && seat != "seat0") seated[path] = seat;
            }
            EXPECT_EQ(seated, row.devices);
            EXPECT_EQ(seatsThatDiffer(logind.deviceSeats(), wholeListSeats[row.name]), "");

            // The same settings once more: logind's rules have them all.
            BusMonitor again({"org.freedesktop.login1"}, kManager);
            rebootThroughTheService(row.settings, again);
            EXPECT_TRUE(again.calls("AttachDevice").empty());
            EXPECT_TRUE(again.calls("FlushDevices").empty());
            logind.systemd().clearCalls();
        }
    }

    // From one row's workplaces to the next on the rules the earlier left:
    // only what changes is sent, and every device ends on the seat the
    // whole list gives it.
    logind.reset();
    for (const Row& row : rows()) {
        SCOPED_TRACE(std::string(row.name) + ", on the rules of the row before");
        BusMonitor monitor({"org.freedesktop.login1"}, kManager);
        rebootThroughTheService(row.settings, monitor);
        EXPECT_TRUE(monitor.calls("FlushDevices").empty());
        for (const auto& call : monitor.calls("AttachDevice")) EXPECT_EQ(call.answer, "") << call;
        EXPECT_LE(monitor.calls("AttachDevice").size(), row.sent.size() + 2);
        logind.applySeatRules();
        EXPECT_EQ(seatsThatDiffer(logind.deviceSeats(), wholeListSeats[row.name]), "");
    }
}
