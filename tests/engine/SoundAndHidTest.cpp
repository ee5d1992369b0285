// Sound cards, game controllers, tablets and touch screens on the sample PC:
// the records of the engine's first poll, with the status files of
// tests/fixtures/asound as ALSA's.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "CreationMode.hpp"
#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"
#include "RunTogether.hpp"
#include "SoundCard.hpp"

namespace {

// What of ALSA's folder the engine opens, files and folders, as this
// program's own wrappers of the C library's functions see it.
class AsoundOpens {
public:
    static AsoundOpens& instance() {
        static AsoundOpens opens;
        return opens;
    }
    // From now on, below the folder.
    void start(const std::string& folder) {
        const std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folder + "/";
        opened_.clear();
    }
    void note(const char* path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (path && !folder_.empty() && std::string(path).rfind(folder_, 0) == 0) {
            opened_.push_back(std::string(path).substr(folder_.size()));
        }
    }
    // The paths opened since the start, relative to the folder, and a new start.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(opened_, {});
    }

private:
    std::mutex mutex_;
    std::string folder_;
    std::vector<std::string> opened_;
};

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
    ORVEL_CREATION_MODE(flags, mode)
    AsoundOpens::instance().note(path);
    static auto next = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open"));
    return next(path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...) {
    ORVEL_CREATION_MODE(flags, mode)
    AsoundOpens::instance().note(path);
    static auto next = reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, "openat"));
    return next(folder, path, flags, mode);
}
DIR* opendir(const char* path) {
    AsoundOpens::instance().note(path);
    static auto next = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
    return next(path);
}
}

namespace {

const std::string kPci = "/sys/devices/pci0000:00";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kHubBelowHub = kUsb1 + "/1-3/1-3.4";

const SamplePcMachine machine({"sound-cards.umockdev", "usb-audio-and-hid.umockdev", "hotplug-headset.umockdev",
                               "hotplug-gamepad.umockdev"});

enum class Kind { Render, Capture, Hid };

struct Case {
    const char* what;
    std::string path;
    Kind kind;
    const char* name;
    std::string parent;   // empty: none
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::uint32_t state;
    // Sound cards: the graphics card whose sound the card is.
    std::uint16_t adapterIndex = 0;
    const char* graphicsCard = nullptr;
};

const std::vector<Case> kCases = {
    // Playback and capture: one output record; its playback stream runs. Its
    // short name from ALSA's cards file, without address and interrupt.
    {"onboard card", kPci + "/0000:00:1f.3/sound/card0", Kind::Render, "HDA Intel PCH", "", 0, 0, 1},
    // No entry in ALSA's cards file: the PCI device's model names it; one
    // status file is closed, the other holds no state line. The GeForce's
    // sound: its AdapterIndex and name, as its outputs have them.
    {"HDMI audio", kPci + "/0000:00:01.0/0000:01:00.1/sound/card1", Kind::Render,
     "GP107GL High Definition Audio Controller", "", 0, 0, 0, 2, "PH-GTX1050TI-4G"},
    // Capture only; its running capture stream is no playback.
    {"USB microphone", kUsb1 + "/1-8/1-8:1.0/sound/card2", Kind::Capture, "Samson Meteor Mic", kUsb1, 0, 0, 0},
    // No status files at all.
    {"USB headset", kHubBelowHub + "/1-3.4.2/1-3.4.2:1.0/sound/card3", Kind::Render, "Logitech USB Headset H340",
     kHubBelowHub, 0, 0, 0},
    // Game controllers, tablets and touch devices by their input device's
    // own name, not udev's vendor and model with underscores.
    {"gamepad", kUsb1 + "/1-4/1-4:1.0/input/input95/event95", Kind::Hid, "Microsoft X-Box 360 pad", kUsb1, 0x01, 0x05,
     0},
    {"joystick", kUsb1 + "/1-5/1-5:1.0/0003:046D:C215.0050/input/input80/event80", Kind::Hid, "Logitech Extreme 3D",
     kUsb1, 0x01, 0x04, 0},
    {"pen tablet", kUsb1 + "/1-6/1-6:1.0/0003:056A:0374.0051/input/input81/event81", Kind::Hid, "Wacom Intuos S Pen",
     kUsb1, 0x0D, 0x02, 0},
    {"touch screen", kUsb1 + "/1-7/1-7:1.0/0003:0EEF:0001.0052/input/input82/event82", Kind::Hid,
     "eGalax Inc. USB TouchController", kUsb1, 0x0D, 0x04, 0},
};

const ORVEL_GUID& classOf(Kind kind) {
    switch (kind) {
    case Kind::Render: return UUID_DEVINTERFACE_AUDIO_RENDER;
    case Kind::Capture: return UUID_DEVINTERFACE_AUDIO_CAPTURE;
    case Kind::Hid: break;
    }
    return UUID_DEVINTERFACE_HID;
}

// ALSA's status files of the fixtures, copied afresh into the run's own
// folder (the wrapper's ORVEL_ASOUND_ROOT), where a case may change them.
void copyAsoundFixtures() {
    namespace fs = std::filesystem;
    fs::remove_all(asoundRoot());
    fs::copy(fixturePath("asound"), asoundRoot(), fs::copy_options::recursive);
}

void writeAsound(const std::string& file, const std::string& text) {
    std::ofstream(asoundRoot() + "/" + file, std::ios::trunc) << text;
}

// The status files of ALSA's folder the process holds open, relative to the
// folder, each with how many descriptors hold it.
std::map<std::string, int> openStatusFiles() {
    namespace fs = std::filesystem;
    const std::string root = fs::canonical(asoundRoot()).string() + "/";
    std::map<std::string, int> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(root, 0) == 0) {
            ++open[target.substr(root.size())];
        }
    }
    return open;
}

std::uint32_t stateOf(const std::string& path) {
    const ORVEL_DEVICE* record = EnginePoller::listed(path);
    return record ? record->u.Audio.State : ~0u;
}

class SoundAndHid : public ::testing::Test {
protected:
    void SetUp() override {
        copyAsoundFixtures();
        OqvInitialize(nullptr);
        poller.poll();
    }
    void TearDown() override { OqvUninitialize(); }

    EnginePoller poller;
};

}  // namespace

TEST_F(SoundAndHid, EveryCardAndControllerIsOneRecord) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const ORVEL_DEVICE* record = EnginePoller::listed(c.path);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(isClass(record, classOf(c.kind)));
        EXPECT_STREQ(record->Name, c.name);
        EXPECT_EQ(record->Parent ? std::string(record->Parent->Path) : std::string(), c.parent);
        EXPECT_EQ(record->StationsMask, 1u);
        if (c.kind == Kind::Hid) {
            EXPECT_EQ(record->u.Hid.UsagePage, c.usagePage);
            EXPECT_EQ(record->u.Hid.Usage, c.usage);
            // The node the activity of keyboards and mice is read from, too.
            EXPECT_STREQ(record->DevNode, ("/dev/input/" + c.path.substr(c.path.rfind('/') + 1)).c_str());
        } else {
            EXPECT_EQ(record->u.Audio.State, c.state);
            EXPECT_EQ(record->u.Audio.Level, 0u);
            EXPECT_EQ(record->u.Audio.AdapterIndex, c.adapterIndex);
            EXPECT_STREQ(record->u.Audio.GraphicsCardName, c.graphicsCard);
            EXPECT_EQ(record->DevNode, nullptr);
        }
    }
}

TEST_F(SoundAndHid, AGraphicsCardsSoundNamesTheCardOfItsOutputs) {
    const ORVEL_DEVICE* hdmi = EnginePoller::listed(kPci + "/0000:00:01.0/0000:01:00.1/sound/card1");
    const ORVEL_DEVICE* output = EnginePoller::listed(kPci + "/0000:00:01.0/0000:01:00.0/drm/card1/card1-DP-1");
    ASSERT_NE(hdmi, nullptr);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(hdmi->u.Audio.AdapterIndex, output->u.Display.AdapterIndex);
    EXPECT_EQ(std::string(output->Name), std::string(hdmi->u.Audio.GraphicsCardName) + "->DP-1");
}

TEST_F(SoundAndHid, NoOtherNodeOfACardOrAControllerMakesARecord) {
    std::size_t audio = 0;
    std::size_t hid = 0;
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        audio += isClass(d, UUID_DEVINTERFACE_AUDIO_RENDER) || isClass(d, UUID_DEVINTERFACE_AUDIO_CAPTURE);
        hid += isClass(d, UUID_DEVINTERFACE_HID);
    }
    // The headset's volume buttons and the keyboards' media keys are of no
    // HID kind.
    EXPECT_EQ(audio, 4u);
    EXPECT_EQ(hid, 4u);
    EXPECT_FALSE(poller.poll().changed);
}

TEST_F(SoundAndHid, ACardsStateFollowsItsStatusFilesFromPollToPoll) {
    const std::string onboard = kCases[0].path;
    const std::string hdmi = kCases[1].path;
    ASSERT_EQ(stateOf(onboard), 1u);
    ASSERT_EQ(stateOf(hdmi), 0u);
    writeAsound("card0/pcm0p/sub0/status", "closed\n");
    writeAsound("card1/pcm3p/sub0/status", "state: RUNNING\n");
    poller.poll();
    EXPECT_EQ(stateOf(onboard), 0u);
    EXPECT_EQ(stateOf(hdmi), 1u);
}

// A first pass reads ALSA's cards file once for all its cards, and finds
// each card's playback status files as it makes the card's record; a poll
// then reads those again, opens nothing, and lists no folder. A "change" of a
// card has its status files found anew.
TEST_F(SoundAndHid, APollReadsTheStatusFilesFoundWithTheCardAndOpensNothing) {
    const std::string onboard = kCases[0].path;
    AsoundOpens::instance().start(asoundRoot());
    OqvInitialize(nullptr);
    poller = EnginePoller();
    poller.poll();
    std::map<std::string, int> opened;
    for (const std::string& path : AsoundOpens::instance().take()) {
        ++opened[path];
    }
    EXPECT_EQ(opened["cards"], 1);
    // The onboard card's one playback substream and the HDMI audio's two.
    EXPECT_EQ(opened["card0/pcm0p/sub0/status"], 1);
    EXPECT_EQ(opened["card1/pcm3p/sub0/status"], 1);
    EXPECT_EQ(opened["card1/pcm7p/sub0/status"], 1);
    EXPECT_EQ(opened.count("card0/pcm0c/sub0/status"), 0u);
    ASSERT_EQ(stateOf(onboard), 1u);

    writeAsound("card0/pcm0p/sub0/status", "closed\n");
    poller.poll();
    EXPECT_EQ(stateOf(onboard), 0u);
    writeAsound("card0/pcm0p/sub0/status", "state: DRAINING\n");
    poller.poll();
    EXPECT_EQ(stateOf(onboard), 1u);
    EXPECT_EQ(AsoundOpens::instance().take(), std::vector<std::string>());

    // A substream the card did not have when its record was made is not
    // looked for by a poll, only after a change of the card.
    writeAsound("card0/pcm0p/sub0/status", "closed\n");
    std::filesystem::create_directories(asoundRoot() + "/card0/pcm3p/sub0");
    writeAsound("card0/pcm3p/sub0/status", "state: RUNNING\n");
    poller.poll();
    EXPECT_EQ(stateOf(onboard), 0u);
    machine->uevent(onboard, "change");
    EXPECT_TRUE(poller.pollUntil([&](const auto&) { return stateOf(onboard) == 1u; }));
    // The files the card had before its change are closed: each status file
    // is held once.
    EXPECT_EQ(openStatusFiles(), (std::map<std::string, int>{{"card0/pcm0p/sub0/status", 1},
                                                             {"card0/pcm3p/sub0/status", 1},
                                                             {"card1/pcm3p/sub0/status", 1},
                                                             {"card1/pcm7p/sub0/status", 1}}));
}

// ALSA's files are read without waiting, only when they are regular files,
// and only so far: a FIFO would hold the engine's call lock for ever, a
// device never ends, a line may be as long as anything. The engine answers at
// once, each card with the name it would have without the file, or cut.
TEST_F(SoundAndHid, StatusFilesThatNeverAnswerOrNeverEndLeaveSaneNames) {
    const std::string onboard = kCases[0].path;
    const auto names = [] {
        std::map<std::string, std::string> all;
        for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
            if (isClass(d, UUID_DEVINTERFACE_AUDIO_RENDER) || isClass(d, UUID_DEVINTERFACE_AUDIO_CAPTURE)) {
                all[d->Path] = d->Name;
            }
        }
        return all;
    };
    const std::map<std::string, std::string> withCards = names();
    std::filesystem::remove(asoundRoot() + "/cards");
    OqvInitialize(nullptr);
    poller = EnginePoller();
    poller.poll();
    const std::map<std::string, std::string> withoutCards = names();
    ASSERT_EQ(withoutCards.size(), 4u);

    // U+00E9, two bytes: an odd bound falls inside one.
    std::string huge;
    while (huge.size() < (1u << 20)) {
        huge += "\xC3\xA9";
    }
    std::string cut;
    for (int i = 0; i < 127; ++i) {
        cut += "\xC3\xA9";
    }
    const std::string longer = cut + cut;
    const struct {
        const char* what;
        const char* file;
        std::string text;   // "fifo" or "zero": a FIFO, or a link to /dev/zero
        std::string onboardName;  // empty: as without the cards file
        std::uint32_t onboardState;
    } cases[] = {
        {"cards a FIFO", "cards", "fifo", "", 1},
        {"cards /dev/zero", "cards", "zero", "", 1},
        {"a status file a FIFO", "card0/pcm0p/sub0/status", "fifo", withCards.at(onboard), 0},
        {"a status file /dev/zero", "card0/pcm0p/sub0/status", "zero", withCards.at(onboard), 0},
        // Both of the card's names too long, the second beyond any bound.
        {"a line of 1 MiB", "cards", " 0 [PCH            ]: HDA-Intel - " + longer + "\n" + huge + "\n", cut, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        copyAsoundFixtures();
        const std::string file = asoundRoot() + "/" + c.file;
        if (c.text == "fifo" || c.text == "zero") {
            std::filesystem::remove(file);
            if (c.text == "fifo") {
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            } else {
                std::filesystem::create_symlink("/dev/zero", file);
            }
        } else {
            writeAsound(c.file, c.text);
        }
        // Bounded: an open or read that waits for the FIFO's writer never returns.
        runTogether(c.what, {[&] {
                        OqvInitialize(nullptr);
                        poller = EnginePoller();
                        poller.poll();
                    }},
                    std::chrono::minutes(2));
        // The status files say nothing of names.
        std::map<std::string, std::string> expected =
            std::string(c.file) == "cards" ? withoutCards : withCards;
        if (!c.onboardName.empty()) {
            expected[onboard] = c.onboardName;
        }
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(stateOf(onboard), c.onboardState);
    }
}

// A touch screen on an internal bus: udev knows no vendor or model of it.
TEST_F(SoundAndHid, AHidDeviceWithoutVendorOrModelIsNamedByTheKernel) {
    const std::string screen = "/sys/devices/platform/AMDI0010:01/i2c-1/i2c-ELAN2514:00/0018:04F3:2A1C.0007/input/input84";
    const std::string bed = std::string(std::getenv("ORVEL_TEST_TMP")) + "/touch-screen.umockdev";
    std::ofstream(bed) << "P: " << screen.substr(4) << "\nE: SUBSYSTEM=input\nE: ID_INPUT=1\n"
                          "E: ID_INPUT_TOUCHSCREEN=1\nA: name=ELAN2514:00 04F3:2A1C\\n\n\n"
                          "P: " << screen.substr(4) << "/event84\nN: input/event84\nE: DEVNAME=/dev/input/event84\n"
                          "E: SUBSYSTEM=input\nE: ID_INPUT=1\nE: ID_INPUT_TOUCHSCREEN=1\n";
    machine->addFile(bed);
    ASSERT_TRUE(poller.pollUntil([&](const auto& polls) { return sawAdded(polls, screen + "/event84"); }));
    const ORVEL_DEVICE* record = EnginePoller::listed(screen + "/event84");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(isClass(record, UUID_DEVINTERFACE_HID));
    EXPECT_STREQ(record->Name, "ELAN2514:00 04F3:2A1C");
    // The other cases count the controllers without it.
    machine->unplug(screen);
}
