// A keyboard, a sound card and a gamepad assigned to a workplace on their own,
// from the engine's records to logind's seat: the real engine over the sample
// PC, the real service on the private bus and the logind stand-in, which
// refuses any device without the "seat" tag, all seeing the same umockdev
// test bed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "Harness.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

const std::string kHub = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
const std::string kInterface = kHub + "/1-3.1/1-3.1:1.0";
const std::string kInput = kInterface + "/0003:413C:2113.0004/input/input8";
const std::string kEventNode = kInput + "/event6";
const std::string kHdmiAudio = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.1/sound/card1";
const std::string kGamepadInterface = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0";
const std::string kGamepadInput = kGamepadInterface + "/input/input95";
const std::string kGamepad = kGamepadInput + "/event95";

const SamplePcMachine machine({"sound-cards.umockdev", "hotplug-gamepad.umockdev"});

std::string settingsPath() { return std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json"; }

bool writeTwoWorkplaces() {
    std::ofstream(settingsPath()) << R"({"MaxTerminals":2,"ServiceEnabled":0})";
    return true;
}

// Two workplaces stored before the service starts, the logind stand-in and
// the service on the bus, and the engine's first poll.
class KeyboardSeat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        ASSERT_EQ(OqvInitialize(nullptr), 1);
        poller.poll();
    }
    void TearDown() override { OqvUninitialize(); }

    // The masks the service stored, by path.
    std::map<std::string, std::uint64_t> storedMasks() {
        std::ifstream in(settingsPath());
        const auto stored = parseConfigText(std::string(std::istreambuf_iterator<char>(in), {}));
        std::map<std::string, std::uint64_t> masks;
        if (stored) {
            for (const auto& element : stored->at("Devices").as_array()) {
                masks[jsonStringOr(element, "Path", "")] = jsonUnsignedOr(element, "StationsMask", 0);
            }
        }
        return masks;
    }

    // What logind was asked to attach to seat1, in order.
    std::vector<std::string> seat1Attachments() {
        std::vector<std::string> seat1;
        for (const auto& call : logind.control().calls("AttachDevice")) {
            if (call.args.rfind("seat1 ", 0) == 0) seat1.push_back(call.args);
        }
        return seat1;
    }

    const bool stored_ = writeTwoWorkplaces();
    LogindStandin logind;
    ServiceProcess service;
    EnginePoller poller;
};

}  // namespace

TEST_F(KeyboardSeat, AKeyboardAssignedAloneIsAttachedToItsSeat) {
    ORVEL_DEVICE* keyboard = nullptr;
    for (ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        if (kEventNode == d->Path) keyboard = d;
    }
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(isClass(keyboard, UUID_DEVINTERFACE_KEYBOARD));

    // What the control program does for a keyboard given to workplace 2
    // without its hub: a valid mask in the record, then the multiseat mode
    // switched on with a reboot.
    EXPECT_EQ(ValidateSettings(keyboard, 2, nullptr), nullptr);
    keyboard->StationsMask = 2;
    ASSERT_TRUE(EnableServices(true, true));
    ASSERT_EQ(service.process().wait(), 0) << service.process().output();

    EXPECT_EQ(storedMasks()[kInterface], 2u);

    // The hub stays with every workplace, so seat0; the keyboard's USB
    // device, which follows its stored interface, goes to seat1, and udev
    // gives its input device the same seat; nothing else is sent.
    EXPECT_EQ(seat1Attachments(), (std::vector<std::string>{"seat1 " + kHub + "/1-3.1 false"}));
    EXPECT_EQ(logind.control().calls("Reboot").size(), 1u);
}

TEST_F(KeyboardSeat, ASoundCardAndAGamepadGoToTheirWorkplacesSeat) {
    ORVEL_DEVICE* card = const_cast<ORVEL_DEVICE*>(EnginePoller::listed(kHdmiAudio));
    ORVEL_DEVICE* gamepad = const_cast<ORVEL_DEVICE*>(EnginePoller::listed(kGamepad));
    ASSERT_NE(card, nullptr);
    ASSERT_NE(gamepad, nullptr);
    for (ORVEL_DEVICE* device : {card, gamepad}) {
        // One workplace, never several.
        EXPECT_EQ(ValidateSettings(device, 2, nullptr), nullptr) << device->Path;
        EXPECT_NE(ValidateSettings(device, 3, nullptr), nullptr) << device->Path;
        device->StationsMask = 2;
    }
    ASSERT_TRUE(EnableServices(true, true));
    ASSERT_EQ(service.process().wait(), 0) << service.process().output();

    std::map<std::string, std::uint64_t> masks = storedMasks();
    EXPECT_EQ(masks[kHdmiAudio], 2u);
    EXPECT_EQ(masks[kGamepadInterface], 2u);

    // The card itself and the gamepad's USB device (which follows its stored
    // interface) carry the seat tag, so logind takes them; udev gives the
    // devices below them their seat. The card's nodes, which logind would
    // refuse, are not asked for. A refusal would have failed the reboot.
    EXPECT_EQ(seat1Attachments(), (std::vector<std::string>{"seat1 " + kHdmiAudio + " false",
                                                            "seat1 /sys/devices/pci0000:00/0000:00:14.0/usb1/1-4 false"}));
    EXPECT_EQ(logind.control().calls("Reboot").size(), 1u);
}

// The GeForce was given to workplace 2 before its HDMI audio was ever
// stored: the audio goes with it, to the engine's record, the stored file and
// the seat; the onboard card stays with the first workplace.
TEST_F(KeyboardSeat, AGraphicsCardsSoundNeverGivenAWorkplaceGoesWithTheGraphicsCard) {
    const std::string geforce = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0";
    const std::string onboard = "/sys/devices/pci0000:00/0000:00:1f.3/sound/card0";
    std::ofstream(settingsPath()) << R"({"MaxTerminals":2,"ServiceEnabled":0,"Devices":[{"Path":")" << geforce
                                  << R"(","StationsMask":2}]})";
    ASSERT_EQ(OqvInitialize(nullptr), 1);
    // The new start freed the records of the fixture's: new ones may have
    // their addresses.
    poller = EnginePoller();
    poller.poll();
    const ORVEL_DEVICE* card = EnginePoller::listed(kHdmiAudio);
    const ORVEL_DEVICE* other = EnginePoller::listed(onboard);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(card->StationsMask, 2u);
    EXPECT_EQ(other->StationsMask, 1u);

    ASSERT_TRUE(EnableServices(true, true));
    ASSERT_EQ(service.process().wait(), 0) << service.process().output();
    std::map<std::string, std::uint64_t> masks = storedMasks();
    EXPECT_EQ(masks[kHdmiAudio], 2u);
    EXPECT_EQ(masks[onboard], 1u);
    const std::vector<std::string> seat1 = seat1Attachments();
    EXPECT_NE(std::find(seat1.begin(), seat1.end(), "seat1 " + kHdmiAudio + " false"), seat1.end());
    EXPECT_EQ(std::find(seat1.begin(), seat1.end(), "seat1 " + onboard + " false"), seat1.end());
}
