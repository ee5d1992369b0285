// The engine's activity watcher and keyboard lights over umockdev test beds:
// evemu files replayed on chosen nodes, and the lights read back from the
// test's end of a node. Every case runs in a process of its own (a removed
// umockdev device cannot come back), started with the sample PC and the
// lit keyboards in place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/input.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "ActivityWatcher.hpp"
#include "EnginePoller.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"

namespace {

using namespace std::chrono_literals;

const std::string kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
const std::string kDellKeyboardUsb = kUsb1 + "/1-3/1-3.1";
const std::string kDellKeyboard = kDellKeyboardUsb + "/1-3.1:1.0/0003:413C:2113.0004/input/input8/event6";
const std::string kLogitechKeyboard = kUsb1 + "/1-1/1-1:1.0/0003:046D:C52B.0001/input/input5/event3";
const std::string kLogitechMouse = kUsb1 + "/1-3/1-3.2/1-3.2:1.0/0003:046D:C05A.0006/input/input10/event8";
const std::string kVirtual = "/sys/devices/virtual/input";
std::string litKeyboard(int n) { return kVirtual + "/input" + std::to_string(n) + "/event" + std::to_string(n); }
const std::string kGamepad = kUsb1 + "/1-4/1-4:1.0/input/input95/event95";

const SamplePcMachine machine({"engine/lit-keyboards.umockdev", "hotplug-gamepad.umockdev"});

// Keyboards and mice of the sample PC with a node, the lit keyboards
// event90, 91 and 93 (event92 has none), and the gamepad.
constexpr std::size_t kSampleNodes = 7 + 3 + 1;
constexpr std::size_t kInitialRecords = 18 + 4 + 1;

std::uint32_t tickOf(const std::string& path) {
    const ORVEL_DEVICE* record = EnginePoller::listed(path);
    return record ? __atomic_load_n(&record->LastActivityTick, __ATOMIC_RELAXED) : 0;
}

// A bound for what must happen soon; never a measure of speed.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
    return std::string(std::getenv("ORVEL_TEST_TMP")) + "/" + name;
}

class Activity : public ::testing::Test {
protected:
    void startEngine(std::size_t records = kInitialRecords) {
        OqvInitialize(nullptr);
        ASSERT_TRUE(poller.pollUntil([&](const auto&) { return EnginePoller::listSize() >= records; }, 60s));
    }
    void TearDown() override { OqvUninitialize(); }

    EnginePoller poller;
};

// The bytes one write of the lights gives: Num, Caps, Scroll and a report,
// the times zero.
std::string lightBytes(bool num, bool caps, bool scroll) {
    input_event events[4] = {};
    events[0] = {{}, EV_LED, LED_NUML, num};
    events[1] = {{}, EV_LED, LED_CAPSL, caps};
    events[2] = {{}, EV_LED, LED_SCROLLL, scroll};
    events[3] = {{}, EV_SYN, SYN_REPORT, 0};
    return std::string(reinterpret_cast<const char*>(events), sizeof events);
}
const std::string kNum = lightBytes(true, false, false);
const std::string kCaps = lightBytes(false, true, false);
const std::string kScroll = lightBytes(false, false, true);
const std::string kAllOff = lightBytes(false, false, false);

// What the program wrote to a node until it stayed quiet for the time given.
std::string readWritten(int fd, std::size_t atLeast, std::chrono::milliseconds quiet) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const bool enough = got.size() >= atLeast;
        if (::poll(&p, 1, enough ? static_cast<int>(quiet.count()) : 100) <= 0) {
            if (enough || std::chrono::steady_clock::now() > end) {
                return got;
            }
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return got;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// The writes as steps: "N", "C", "S", "0" (all off) or "?".
std::string steps(const std::string& bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += kNum.size()) {
        const std::string one = bytes.substr(at, kNum.size());
        out += one == kNum ? 'N' : one == kCaps ? 'C' : one == kScroll ? 'S' : one == kAllOff ? '0' : '?';
    }
    return out;
}

bool blinkInTurn(const std::string& s, char first = 'N') {
    const std::string order = "NCS";
    std::size_t at = order.find(first);
    for (char c : s) {
        if (c != order[at % 3]) {
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace

TEST_F(Activity, KeyPressesMovesAndButtonsShowOnTheirOwnDevicesOnly) {
    machine->replayEvents("/dev/input/event6", fixturePath("engine/keys.evemu"));
    machine->replayEvents("/dev/input/event8", fixturePath("engine/mouse-moves.evemu"));
    // The gamepad's "A" button (BTN_SOUTH), pressed and let go.
    machine->replayEvents("/dev/input/event95", writeFile("button.evemu", "# EVEMU 1.3\n"
                                                                          "E: 0.300000 0001 0130 0001\n"
                                                                          "E: 0.300000 0000 0000 0000\n"
                                                                          "E: 0.400000 0001 0130 0000\n"
                                                                          "E: 0.400000 0000 0000 0000\n"));
    const std::uint32_t before = OqvGetTickCount();
    ASSERT_NE(before, 0u);
    startEngine();
    ASSERT_TRUE(waitFor([] {
        return tickOf(kDellKeyboard) != 0 && tickOf(kLogitechMouse) != 0 && tickOf(kGamepad) != 0;
    }));
    const std::uint32_t after = OqvGetTickCount();
    for (const std::string& touched : {kDellKeyboard, kLogitechMouse, kGamepad}) {
        EXPECT_GE(tickOf(touched), before) << touched;
        EXPECT_LE(tickOf(touched), after) << touched;
    }
    // The replay is over once both moved; nothing shows on the others.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(tickOf(kLogitechKeyboard), 0u);
    EXPECT_EQ(tickOf(litKeyboard(90)), 0u);
    EXPECT_TRUE(waitFor([] { return ActivityWatcher::instance()->openNodes() == kSampleNodes; }));
}

// Garbage, short reads and a flood: only the time counts, and the thread is
// woken far less often than there are events.
TEST_F(Activity, AFloodIsReadInBitesAndOnlyTimed) {
    std::string flood = "# EVEMU 1.3\n";
    constexpr int kEvents = 20000;
    for (int i = 0; i < kEvents; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "E: 0.%06d 0002 0000 %d\n", 100000 + i * 20, i % 7 - 3);
        flood += line;
    }
    machine->replayEvents("/dev/input/event8", writeFile("flood.evemu", flood));
    startEngine();
    ASSERT_TRUE(waitFor([] { return tickOf(kLogitechMouse) != 0; }));
    const std::uint32_t first = tickOf(kLogitechMouse);
    ASSERT_TRUE(waitFor([&] { return tickOf(kLogitechMouse) != first; }));
    // Until the replay is over: the test bed waits for its writer when it
    // goes, and a writer nobody reads any more would wait for ever.
    ActivityWatcher* watcher = ActivityWatcher::instance();
    std::uint64_t seen = watcher->wakeups();
    EXPECT_TRUE(waitFor(
        [&] {
            std::this_thread::sleep_for(1s);
            const std::uint64_t now = watcher->wakeups();
            return std::exchange(seen, now) == now;
        },
        120s));
    // A busy node rests until the next tick: a few wake-ups a tick, not one
    // an event, however long a loaded machine stretches the replay.
    EXPECT_LT(watcher->wakeups(), std::uint64_t(kEvents) / 20);
}

TEST_F(Activity, ANodeRemovedWhileWatchedIsNeverWrittenAfterItsRecordGoes) {
    // Events every 2 ms for four seconds: the keyboard is busy when it goes.
    std::string stream = "# EVEMU 1.3\n";
    for (int i = 0; i < 2000; ++i) {
        char line[96];
        const double t = 0.1 + i * 0.002;
        std::snprintf(line, sizeof line, "E: %.6f 0001 001e %d\nE: %.6f 0000 0000 0000\n", t, i & 1, t);
        stream += line;
    }
    machine->replayEvents("/dev/input/event6", writeFile("stream.evemu", stream));
    startEngine();
    ASSERT_TRUE(waitFor([] { return tickOf(kDellKeyboard) != 0; }));

    machine->unplug(kDellKeyboardUsb);
    ASSERT_TRUE(poller.pollUntil([](const auto& polls) { return sawRemoved(polls, kDellKeyboard); }));
    // The poller has freed the record: under AddressSanitizer a late write
    // of the watcher would stop the test here.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(waitFor([] { return ActivityWatcher::instance()->openNodes() == kSampleNodes - 1; }))
        << ActivityWatcher::instance()->openNodes();
}

// A node that cannot be opened shows no activity, and says nothing.
TEST_F(Activity, ANodeThatCannotBeOpenedJustShowsNothing) {
    startEngine();
    ASSERT_NE(EnginePoller::listed(litKeyboard(92)), nullptr);
    ASSERT_TRUE(waitFor([] { return ActivityWatcher::instance()->openNodes() == kSampleNodes; }));
    EXPECT_EQ(tickOf(litKeyboard(92)), 0u);
}

TEST_F(Activity, TwoThousandInputDevicesLeaveDescriptorsForTheRest) {
    // Virtual keyboards and mice whose nodes are FIFOs of the test's own:
    // umockdev keeps a small table of the mocked nodes a process has open.
    // The test holds the writing ends, and so can type on any of them. udev
    // wants a node below /dev; umockdev maps only paths that begin with
    // exactly "/dev/".
    constexpr int kInputs = 2000;
    const std::string folder = std::string(std::getenv("ORVEL_TEST_TMP")) + "/nodes";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<int> writers;
    for (int file = 0; file < kInputs / 25; ++file) {
        std::string text;
        for (int i = file * 25; i < (file + 1) * 25; ++i) {
            const std::string n = std::to_string(1000 + i);
            const std::string node = folder + "/event" + n;
            EXPECT_EQ(::mkfifo(node.c_str(), 0600), 0);
            writers.push_back(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            const char* kind = i % 2 ? "ID_INPUT_MOUSE" : "ID_INPUT_KEYBOARD";
            text += "P: /devices/virtual/input/input" + n + "\nE: SUBSYSTEM=input\nE: " + kind +
                    "=1\n\nP: /devices/virtual/input/input" + n + "/event" + n + "\nE: DEVNAME=//dev/.." + node +
                    "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: " + kind + "=1\n\n";
        }
        machine->addFile(writeFile("inputs-" + std::to_string(file) + ".umockdev", text));
    }
    // A host whose soft limit leaves it far fewer descriptors than the nodes
    // need.
    const std::size_t before = openDescriptorCount();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit usual = limit;
    usual.rlim_cur = std::min<rlim_t>(limit.rlim_max, before + 512);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);

    startEngine(kInitialRecords + kInputs);
    ActivityWatcher* watcher = ActivityWatcher::instance();
    const std::size_t expected = std::min<std::size_t>(kSampleNodes + kInputs, watcher->nodeLimit());
    ASSERT_TRUE(waitFor([&] { return watcher->openNodes() == expected; }, 60s))
        << watcher->openNodes() << " of " << expected;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, limit.rlim_max);
    std::printf("descriptors: %zu before the engine, %zu with %zu nodes watched, soft limit %llu\n", before,
                openDescriptorCount(), watcher->openNodes(), static_cast<unsigned long long>(limit.rlim_cur));

    // The last of them still shows a key press.
    const std::string last = kVirtual + "/input" + std::to_string(1000 + kInputs - 2) + "/event" +
                             std::to_string(1000 + kInputs - 2);
    const input_event press{{}, EV_KEY, KEY_A, 1};
    ASSERT_EQ(::write(writers[kInputs - 2], &press, sizeof press), ssize_t(sizeof press));
    EXPECT_TRUE(waitFor([&] { return tickOf(last) != 0; }));
    // Garbage, and less than one event: still a sign of life, and no more.
    const std::string mouse = kVirtual + "/input1001/event1001";
    ASSERT_EQ(::write(writers[1], "\x7f\x01\xff\x00\x13", 5), 5);
    EXPECT_TRUE(waitFor([&] { return tickOf(mouse) != 0; }));
    EXPECT_EQ(tickOf(kVirtual + "/input1000/event1000"), 0u);

    // What the rest of the program may still open.
    std::vector<int> spare;
    for (int i = 0; i < 200; ++i) {
        spare.push_back(::dup(0));
        EXPECT_GE(spare.back(), 0);
    }
    for (int fd : spare) {
        ::close(fd);
    }
    OqvUninitialize();
    for (int fd : writers) {
        ::close(fd);
    }
}

TEST_F(Activity, OnlyKeyboardsWithLightsAndAWritableNodeCanIndicate) {
    startEngine();
    const struct {
        std::string path;
        int answer;
    } cases[] = {
        {litKeyboard(90), 1},   // Num, Caps and Scroll
        {litKeyboard(93), 1},   // five lights
        {litKeyboard(91), 0},   // reports none
        {litKeyboard(92), 0},   // no node to write to
        {kDellKeyboard, 0},     // says nothing of lights
        {kLogitechMouse, 0},    // not a keyboard
    };
    for (const auto& c : cases) {
        const ORVEL_DEVICE* record = EnginePoller::listed(c.path);
        ASSERT_NE(record, nullptr) << c.path;
        EXPECT_EQ(IndicateDevice(record, true) != 0, c.answer != 0) << c.path;
    }
    EXPECT_EQ(IndicateDevice(nullptr, true), 0);
    // A record the engine never handed out is never looked at.
    ORVEL_DEVICE stranger{};
    stranger.ClassGuid = UUID_DEVINTERFACE_KEYBOARD;
    EXPECT_EQ(IndicateDevice(&stranger, true), 0);
    EXPECT_EQ(IndicateDevice(&stranger, false), 0);
}

TEST_F(Activity, LightsBlinkInTurnAndComeBackAfterTheStop) {
    const int node = machine->nodeFd("/dev/input/event90");
    ASSERT_GE(node, 0);
    startEngine();
    const ORVEL_DEVICE* keyboard = EnginePoller::listed(litKeyboard(90));
    ASSERT_NE(keyboard, nullptr);

    // Stopped by the window, then by the engine's end: each time the lights
    // come back as they were (the mocked node cannot say: all off).
    for (const bool byUninitialize : {false, true}) {
        SCOPED_TRACE(byUninitialize ? "OqvUninitialize" : "IndicateDevice(NULL, 0)");
        ASSERT_NE(IndicateDevice(keyboard, false), 0);
        const std::string blinks = steps(readWritten(node, 3 * kNum.size(), 0ms));
        EXPECT_EQ(blinks.substr(0, 3), "NCS");
        if (byUninitialize) {
            OqvUninitialize();
        } else {
            EXPECT_NE(IndicateDevice(nullptr, false), 0);
        }
        const std::string rest = steps(readWritten(node, kNum.size(), 700ms));
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), '0') << rest;
        EXPECT_TRUE(blinkInTurn(rest.substr(0, rest.size() - 1), "NCS"[blinks.size() % 3])) << blinks << rest;
        if (byUninitialize) {
            // The records are gone: a new list may reuse their addresses.
            poller = EnginePoller();
            startEngine();
            keyboard = EnginePoller::listed(litKeyboard(90));
            ASSERT_NE(keyboard, nullptr);
        }
    }
}

TEST_F(Activity, AKeyboardPulledOutWhileBlinkingStopsAlone) {
    const int staying = machine->nodeFd("/dev/input/event90");
    ASSERT_GE(staying, 0);
    startEngine();
    ASSERT_NE(IndicateDevice(EnginePoller::listed(litKeyboard(90)), false), 0);
    ASSERT_NE(IndicateDevice(EnginePoller::listed(litKeyboard(93)), false), 0);
    readWritten(staying, kNum.size(), 0ms);

    machine->unplug(kVirtual + "/input93");
    ASSERT_TRUE(poller.pollUntil([](const auto& polls) { return sawRemoved(polls, litKeyboard(93)); }));
    const std::string afterwards = steps(readWritten(staying, 3 * kNum.size(), 0ms));
    EXPECT_GE(afterwards.size(), 3u);
    EXPECT_EQ(afterwards.find_first_not_of("NCS"), std::string::npos) << afterwards;
    EXPECT_NE(IndicateDevice(nullptr, false), 0);
    EXPECT_EQ(steps(readWritten(staying, kNum.size(), 700ms)).back(), '0');
}
