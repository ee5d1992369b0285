// Sound cards, game controllers, tablets and touch screens on the sample PC:
// the records of the engine's first poll, with the status files of
// tests/fixtures/asound as ALSA's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"

namespace {

const std::string kPci = "/sys/devices/pci0000:00";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kHubBelowHub = kUsb1 + "/1-3/1-3.4";

// Read once, at the engine's first poll.
const int asoundRootSet = setenv("ORVEL_ASOUND_ROOT", fixturePath("asound").c_str(), 1);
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

class SoundAndHid : public ::testing::Test {
protected:
    void SetUp() override {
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
