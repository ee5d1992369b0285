// The engine's activity watcher and keyboard lights over umockdev test beds:
// evemu files replayed on chosen nodes, and the lights read back from the
// test's end of a node. Every case runs in a process of its own (a removed
// umockdev device cannot come back), started with the sample PC and the
// lit keyboards in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/input.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "ActivityWatcher.hpp"
#include "EnginePoller.hpp"
#include "LightWrites.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"
#include "RunTogether.hpp"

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

std::string testTmp() { return std::getenv("ORVEL_TEST_TMP"); }

// A virtual keyboard or mouse whose event node is a FIFO of the test's own
// (DEVNAME below /dev, which umockdev leaves alone as it maps only paths that
// begin with exactly "/dev/"): what the engine does to it are real calls, and
// the test types on it through its end of the FIFO. The test bed's text.
std::string fifoInputDevice(const std::string& folder, int number, bool keyboard) {
    const std::string n = std::to_string(number);
    const std::string node = folder + "/event" + n;
    EXPECT_EQ(::mkfifo(node.c_str(), 0600), 0) << node;
    const char* kind = keyboard ? "ID_INPUT_KEYBOARD" : "ID_INPUT_MOUSE";
    return "P: /devices/virtual/input/input" + n + "\nE: SUBSYSTEM=input\nE: " + kind +
           "=1\n\nP: /devices/virtual/input/input" + n + "/event" + n + "\nE: DEVNAME=//dev/.." + node +
           "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\nE: " + kind + "=1\n\n";
}

// One such device in the test bed before the engine starts; the test's end of
// its node, which holds it open for writing.
int plugFifoInput(int number, bool keyboard) {
    const std::string folder = testTmp() + "/nodes";
    ::mkdir(folder.c_str(), 0700);
    const std::string n = std::to_string(number);
    machine->addFile(writeFile("fifo-" + n + ".umockdev", fifoInputDevice(folder, number, keyboard)));
    return ::open((folder + "/event" + n).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

// How often the watcher woke within the time given; 0 while it sleeps.
std::uint64_t wakeupsWithin(std::chrono::milliseconds span) {
    const std::uint64_t before = ActivityWatcher::instance()->wakeups();
    std::this_thread::sleep_for(span);
    return ActivityWatcher::instance()->wakeups() - before;
}

// The open flags of each of this process's descriptors, by the file's path as
// /proc shows it.
std::multimap<std::string, int> openFiles() {
    std::multimap<std::string, int> files;
    DIR* folder = ::opendir("/proc/self/fd");
    while (const dirent* entry = folder ? ::readdir(folder) : nullptr) {
        char link[4096];
        const std::string fd = entry->d_name;
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), link, sizeof link);
        std::ifstream info("/proc/self/fdinfo/" + fd);
        for (std::string key; n > 0 && info >> key;) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                files.emplace(std::string(link, static_cast<std::size_t>(n)), std::stoi(octal, nullptr, 8));
                break;
            }
        }
    }
    if (folder) {
        ::closedir(folder);
    }
    return files;
}

// How many of them are open for writing.
std::size_t writingEnds(const std::string& target) {
    const std::multimap<std::string, int> files = openFiles();
    const auto [first, last] = files.equal_range(target);
    return std::count_if(first, last, [](const auto& file) { return (file.second & O_ACCMODE) != O_RDONLY; });
}

// The file behind a mocked node: umockdev gives each a pty.
std::string mockedNodeTarget(const std::string& node) {
    std::error_code error;
    return std::filesystem::canonical(std::string(std::getenv("UMOCKDEV_DIR")) + node, error).string();
}

// strace attached to every thread of this process until stop(): the calls
// named, each descriptor shown with its path, written data in full.
class Strace {
public:
    explicit Strace(const std::string& calls) : log_(testTmp() + "/strace.log") {
        const std::vector<std::string> args = {"strace", "-f",  "-qq", "-y", "-s",  "1048576", "-e",
                                               "trace=" + calls, "-o", log_, "-p", std::to_string(::getpid())};
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        // strace itself without umockdev's library, which would give it the test bed's /dev.
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) {
                envp.push_back(*e);
            }
        }
        envp.push_back(nullptr);
        EXPECT_EQ(::posix_spawnp(&pid_, "strace", nullptr, nullptr, argv.data(), envp.data()), 0);
        EXPECT_TRUE(waitFor([] { return everyThreadTraced(); })) << "strace did not attach";
    }
    ~Strace() { stop(); }

    // The trace so far, strace detached.
    std::string stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGINT);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        std::ifstream file(log_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    static bool everyThreadTraced() {
        namespace fs = std::filesystem;
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            std::ifstream status(task.path() / "status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("TracerPid:", 0) == 0 && std::stoi(line.substr(10)) == 0) {
                    return false;
                }
            }
        }
        return true;
    }

    std::string log_;
    pid_t pid_ = -1;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Activity : public ::testing::Test {
protected:
    void SetUp() override {
        // The first lit keyboard says which of its lights are on, as a real
        // one does: Num and Scroll, as its user left them. Every open of its
        // node from here on is answered.
        static const bool answered = [] {
            machine->answerIoctls("/dev/input/event90",
                                  writeFile("event90.ioctl", "@DEV /dev/input/event90 (evdev)\nEVIOCGLED 2 0500\n"));
            return true;
        }();
        ASSERT_TRUE(answered);
    }
    void startEngine(std::size_t records = kInitialRecords) {
        OqvInitialize(nullptr);
        ASSERT_TRUE(poller.pollUntil([&](const auto&) { return EnginePoller::listSize() >= records; }, 60s));
    }
    // A watcher stuck in a read of a node that has run dry would hold the
    // put-down for ever: bounded, so that it fails here and says so.
    void TearDown() override {
        runTogether("OqvUninitialize after the test", {[] { OqvUninitialize(); }}, std::chrono::minutes(2));
    }

    EnginePoller poller;
};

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
    // Even numbers are keyboards.
    constexpr int kInputs = 2000;
    const std::string folder = testTmp() + "/nodes";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (int file = 0; file < kInputs / 25; ++file) {
        std::string text;
        for (int i = file * 25; i < (file + 1) * 25; ++i) {
            text += fifoInputDevice(folder, 1000 + i, i % 2 == 0);
        }
        machine->addFile(writeFile("inputs-" + std::to_string(file) + ".umockdev", text));
    }
    // A machine's usual limits, 1024 at most, the soft one lower still: far
    // fewer descriptors than the nodes would take.
    const std::size_t before = openDescriptorCount();
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_max = std::min<rlim_t>(limit.rlim_max, 1024);
    limit.rlim_cur = limit.rlim_max / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

    startEngine(kInitialRecords + kInputs);
    ActivityWatcher* watcher = ActivityWatcher::instance();
    EXPECT_LT(watcher->nodeLimit(), kSampleNodes + kInputs);
    ASSERT_TRUE(waitFor([&] { return watcher->openNodes() == watcher->nodeLimit(); }, 60s))
        << watcher->openNodes() << " of " << watcher->nodeLimit();
    const rlim_t hard = limit.rlim_max;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, hard);
    std::printf("descriptors: %zu before the engine, %zu with %zu nodes watched, limit %llu\n", before,
                openDescriptorCount(), watcher->openNodes(), static_cast<unsigned long long>(limit.rlim_cur));

    // What the rest of the program may still open.
    std::vector<int> spare;
    for (int i = 0; i < 200; ++i) {
        spare.push_back(::dup(0));
        EXPECT_GE(spare.back(), 0) << i;
    }
    for (int fd : spare) {
        ::close(fd);
    }

    // A watched keyboard and mouse still show their use: a key press, and
    // garbage of less than one event, a sign of life and no more.
    std::vector<int> keyboards;
    std::vector<int> mice;
    const std::multimap<std::string, int> files = openFiles();
    for (int i = 0; i < kInputs; ++i) {
        if (files.count(folder + "/event" + std::to_string(1000 + i))) {
            (i % 2 == 0 ? keyboards : mice).push_back(1000 + i);
        }
    }
    ASSERT_GE(keyboards.size(), 2u);
    ASSERT_GE(mice.size(), 1u);
    const auto eventPath = [](int n) { return kVirtual + "/input" + std::to_string(n) + "/event" + std::to_string(n); };
    const auto typeOn = [&](int n, const void* bytes, std::size_t size) {
        const int end = ::open((folder + "/event" + std::to_string(n)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_EQ(::write(end, bytes, size), ssize_t(size));
        // Closed, the watcher's end would hang up: held until the end.
        return end;
    };
    const input_event press{{}, EV_KEY, KEY_A, 1};
    const int keyboardEnd = typeOn(keyboards.back(), &press, sizeof press);
    EXPECT_TRUE(waitFor([&] { return tickOf(eventPath(keyboards.back())) != 0; }));
    const int mouseEnd = typeOn(mice.front(), "\x7f\x01\xff\x00\x13", 5);
    EXPECT_TRUE(waitFor([&] { return tickOf(eventPath(mice.front())) != 0; }));
    EXPECT_EQ(tickOf(eventPath(keyboards.front())), 0u);
    OqvUninitialize();
    ::close(keyboardEnd);
    ::close(mouseEnd);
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
    const std::string engineEnd = mockedNodeTarget("/dev/input/event90");
    startEngine();
    const ORVEL_DEVICE* keyboard = EnginePoller::listed(litKeyboard(90));
    ASSERT_NE(keyboard, nullptr);

    // Stopped by the window, by the engine's end, and by a new start that
    // drops the records: each time the lights come back as they were (Num
    // and Scroll).
    for (const char* stop : {"IndicateDevice(NULL, 0)", "OqvUninitialize", "OqvInitialize"}) {
        SCOPED_TRACE(stop);
        // The window asks this of every device selected: it opens nothing
        // for writing. Only a blinking keyboard's node is.
        ASSERT_NE(IndicateDevice(keyboard, true), 0);
        EXPECT_EQ(writingEnds(engineEnd), 0u);
        ASSERT_NE(IndicateDevice(keyboard, false), 0);
        EXPECT_EQ(writingEnds(engineEnd), 1u);
        const std::string blinks = steps(readWritten(node, 3 * kNum.size(), 0ms));
        EXPECT_EQ(blinks.substr(0, 3), "NCS");
        if (stop == std::string("OqvUninitialize")) {
            OqvUninitialize();
        } else if (stop == std::string("OqvInitialize")) {
            OqvInitialize(nullptr);
            // Its first pass opens and closes files beside this thread: it
            // is over before the open files are counted below.
            poller = EnginePoller();
            poller.poll();
        } else {
            EXPECT_NE(IndicateDevice(nullptr, false), 0);
        }
        const std::string rest = steps(readWritten(node, kNum.size(), 700ms));
        ASSERT_FALSE(rest.empty());
        EXPECT_EQ(rest.back(), 'R') << rest;
        EXPECT_TRUE(blinkInTurn(rest.substr(0, rest.size() - 1), "NCS"[blinks.size() % 3])) << blinks << rest;
        EXPECT_EQ(writingEnds(engineEnd), 0u);
        if (stop == std::string("IndicateDevice(NULL, 0)")) {
            // Nothing blinks and nobody types: the thread sleeps.
            EXPECT_EQ(wakeupsWithin(1s), 0u);
        } else {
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
    EXPECT_EQ(steps(readWritten(staying, kNum.size(), 700ms)).back(), 'R');
}

// The watcher shares each node with the sessions: opened for reading only,
// never grabbed (another session's keyboard would go dead), and nothing of
// an event but its time kept (key presses are passwords). strace sees every
// call, on a keyboard of the test's own whose node is a real FIFO and on the
// sample PC's mocked nodes.
TEST_F(Activity, NodesAreOnlyReadNeverGrabbedAndNoKeyIsWrittenAnywhere) {
    const int keyboard = plugFifoInput(1000, true);
    ASSERT_GE(keyboard, 0);
    machine->replayEvents("/dev/input/event6", fixturePath("engine/keys.evemu"));
    Strace trace("open,openat,ioctl,write,writev,pwrite64,sendto,sendmsg");
    startEngine(kInitialRecords + 1);
    ASSERT_TRUE(waitFor([] { return ActivityWatcher::instance()->openNodes() == kSampleNodes + 1; }));
    // A scan code that no line of a log holds by chance, and a key press.
    const input_event typed[] = {
        {{}, EV_MSC, MSC_SCAN, 0x13572468}, {{}, EV_KEY, KEY_A, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
    ASSERT_EQ(::write(keyboard, typed, sizeof typed), ssize_t(sizeof typed));
    const std::string fifoKeyboard = kVirtual + "/input1000/event1000";
    ASSERT_TRUE(waitFor([&] { return tickOf(fifoKeyboard) != 0 && tickOf(kDellKeyboard) != 0; }));
    // Logs are closed, and all written, by the end.
    OqvUninitialize();
    const std::string calls = trace.stop();
    ::close(keyboard);

    std::size_t nodeOpens = 0;
    for (const std::string& call : linesOf(calls)) {
        if ((contains(call, "open(") || contains(call, "openat(")) &&
            (contains(call, "/event1000\"") || contains(call, "/dev/input/event"))) {
            ++nodeOpens;
            EXPECT_TRUE(contains(call, "O_RDONLY|O_NOCTTY|O_NONBLOCK|O_CLOEXEC")) << call;
        }
        EXPECT_FALSE(contains(call, "EVIOCGRAB")) << call;
        EXPECT_FALSE(contains(call, "ioctl(") && contains(call, "/event1000>")) << call;
        std::string lower = call;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (contains(lower, "write") || contains(lower, "send")) {
            // The code in decimal or in hex, in a log, on standard error or to syslog.
            EXPECT_FALSE(contains(lower, "324478056") || contains(lower, "13572468")) << call;
        }
    }
    EXPECT_GE(nodeOpens, kSampleNodes + 1) << calls;
}

// A node that hangs up (its device gone from under it, a FIFO's writer
// closed) would wake the thread for ever: it is closed.
TEST_F(Activity, ANodeThatHangsUpIsClosedAndTheWatcherSleeps) {
    const int mouse = plugFifoInput(1001, false);
    ASSERT_GE(mouse, 0);
    startEngine(kInitialRecords + 1);
    ActivityWatcher* watcher = ActivityWatcher::instance();
    ASSERT_TRUE(waitFor([&] { return watcher->openNodes() == kSampleNodes + 1; }));
    const input_event moved[] = {{{}, EV_REL, REL_X, 3}, {{}, EV_SYN, SYN_REPORT, 0}};
    ASSERT_EQ(::write(mouse, moved, sizeof moved), ssize_t(sizeof moved));
    ASSERT_TRUE(waitFor([] { return tickOf(kVirtual + "/input1001/event1001") != 0; }));

    ::close(mouse);
    EXPECT_TRUE(waitFor([&] { return watcher->openNodes() == kSampleNodes; })) << watcher->openNodes();
    EXPECT_EQ(wakeupsWithin(500ms), 0u);
}

TEST_F(Activity, TheTickWrapsPastZeroAfterThirteenYears) {
    EXPECT_EQ(ActivityWatcher::tickOfTenths(0), 1u);
    EXPECT_EQ(ActivityWatcher::tickOfTenths(0xFFFFFFFEull), 0xFFFFFFFFu);
    // 0 is "no activity yet" in a record.
    EXPECT_EQ(ActivityWatcher::tickOfTenths(0xFFFFFFFFull), 1u);
    EXPECT_EQ(ActivityWatcher::tickOfTenths(0x100000001ull), 2u);
}
