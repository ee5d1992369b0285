// Devices coming and going on the sample PC while the engine polls. umockdev
// cannot add a device with a node again once it was removed from the test bed,
// so every test runs in a process of its own and adds each device once; the
// cycles of one device come and go by uevents over an unchanged test bed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libusb.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "MockMachine.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "UsbEnumerator.hpp"

namespace {

using Polls = std::vector<EnginePoller::Poll>;

const std::string kPci = "/sys/devices/pci0000:00";
const std::string kUsb1 = kPci + "/0000:00:14.0/usb1";
const std::string kCard1 = kPci + "/0000:00:01.0/0000:01:00.0/drm/card1";
const std::string kRender1 = kPci + "/0000:00:01.0/0000:01:00.0/drm/renderD129";

// hotplug-keyboard.umockdev: a keyboard on port 3 of the hub 1-3.
const std::string kKeyboardUsb = kUsb1 + "/1-3/1-3.3";
const std::string kKeyboard = kKeyboardUsb + "/1-3.3:1.0/0003:1C4F:0002.003C/input/input60/event60";
// hotplug-hub.umockdev: a hub on root port 2 with a keyboard and a mouse.
const std::string kHub = kUsb1 + "/1-2";
const std::string kHubKeyboard = kHub + "/1-2.1/1-2.1:1.0/0003:04F2:0833.0028/input/input40/event40";
const std::string kHubMouse = kHub + "/1-2.3/1-2.3:1.0/0003:093A:2510.0029/input/input41/event41";
// hotplug-headset.umockdev: a USB headset on port 2 of the hub 1-3.4.
const std::string kHeadsetUsb = kUsb1 + "/1-3/1-3.4/1-3.4.2";
const std::string kHeadsetCard = kHeadsetUsb + "/1-3.4.2:1.0/sound/card3";
// hotplug-gamepad.umockdev: a gamepad on root port 4.
const std::string kGamepadUsb = kUsb1 + "/1-4";
const std::string kGamepad = kGamepadUsb + "/1-4:1.0/input/input95/event95";
// A keyboard of the sample PC itself.
const std::string kDellKeyboard = kUsb1 + "/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0004/input/input8/event6";

const SamplePcMachine machine;

auto addedAll(std::vector<std::string> paths) {
    return [paths](const Polls& polls) {
        for (const std::string& p : paths) {
            if (!sawAdded(polls, p)) return false;
        }
        return true;
    };
}

auto removedAll(std::vector<std::string> paths) {
    return [paths](const Polls& polls) {
        for (const std::string& p : paths) {
            if (!sawRemoved(polls, p)) return false;
        }
        return true;
    };
}

std::size_t removedCount(const Polls& polls) {
    std::size_t n = 0;
    for (const auto& p : polls) n += p.removedPaths.size();
    return n;
}

std::size_t addedCount(const Polls& polls) {
    std::size_t n = 0;
    for (const auto& p : polls) n += p.added.size();
    return n;
}

std::set<std::string> listedPaths() {
    std::set<std::string> paths;
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) paths.insert(d->Path);
    return paths;
}

class Hotplug : public ::testing::Test {
protected:
    void SetUp() override {
        OqvInitialize(nullptr);
        initial = poller.poll().added.size();
        ASSERT_EQ(initial, 5u + 6u + 7u);
    }
    void TearDown() override {
        poller.pollUntilQuiet(std::chrono::milliseconds(100));
        EXPECT_EQ(EnginePoller::listSize(), initial);
        OqvUninitialize();
    }

    EnginePoller poller;
    std::size_t initial = 0;
};

}  // namespace

TEST_F(Hotplug, KeyboardComesAndGoes) {
    machine->addFixture("hotplug-keyboard.umockdev");
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({kKeyboard})(p); }));
    EXPECT_EQ(addedCount(seen), 1u);
    const ORVEL_DEVICE* keyboard = EnginePoller::listed(kKeyboard);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(isClass(keyboard, UUID_DEVINTERFACE_KEYBOARD));
    EXPECT_STREQ(keyboard->Name, "SIGMACHIP USB Keyboard");
    ASSERT_NE(keyboard->Parent, nullptr);
    EXPECT_EQ(keyboard->Parent->Path, kUsb1 + "/1-3");

    machine->unplug(kKeyboardUsb);
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return removedAll({kKeyboard})(p); }));
    EXPECT_EQ(removedCount(seen), 1u);
    EXPECT_EQ(EnginePoller::listed(kKeyboard), nullptr);
}

// A PC's own PS/2 keyboard and mouse lie on no USB: udev gives them no vendor
// or model, and the kernel's names are all that says what they are.
TEST_F(Hotplug, PsTwoKeyboardAndMouseGoByTheKernelsNames) {
    const std::string i8042 = "/sys/devices/platform/i8042";
    const std::string keyboardPath = i8042 + "/serio0/input/input0/event0";
    const std::string mousePath = i8042 + "/serio1/input/input1/event1";
    machine->addFixture("ps2-keyboard-and-mouse.umockdev");
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({keyboardPath, mousePath})(p); }));
    EXPECT_EQ(addedCount(seen), 2u);
    const ORVEL_DEVICE* keyboard = EnginePoller::listed(keyboardPath);
    const ORVEL_DEVICE* mouse = EnginePoller::listed(mousePath);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    EXPECT_TRUE(isClass(keyboard, UUID_DEVINTERFACE_KEYBOARD));
    EXPECT_STREQ(keyboard->Name, "AT Translated Set 2 keyboard");
    EXPECT_TRUE(isClass(mouse, UUID_DEVINTERFACE_MOUSE));
    EXPECT_STREQ(mouse->Name, "ImExPS/2 Generic Explorer Mouse");
    // udev gives the input devices on the i8042 an ID_FOR_SEAT of their own,
    // which logind attaches: they can go to any workplace.
    for (const ORVEL_DEVICE* device : {keyboard, mouse}) {
        EXPECT_EQ(device->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0, 0u) << device->Path;
        EXPECT_EQ(ValidateSettings(device, 2, nullptr), nullptr) << device->Path;
    }

    machine->unplug(i8042);
    ASSERT_TRUE(poller.pollUntil(removedAll({keyboardPath, mousePath})));
}

// A keyboard a program made through uinput, or a graphics card, on no bus:
// udev gives it no ID_FOR_SEAT, so logind would leave it on seat0 (and make
// no seat of the card) whatever workplace it was given. It stays with
// workplace 1; the same kinds on a bus can go elsewhere.
TEST_F(Hotplug, DevicesOnNoBusStayWithWorkplaceOne) {
    const std::string i8042 = "/sys/devices/platform/i8042";
    const std::string geForceOutput = kCard1 + "/card1-DVI-D-1";
    const std::string receiverKeyboard = kUsb1 + "/1-1/1-1:1.0/0003:046D:C52B.0001/input/input5/event3";
    struct Case {
        const char* fixture;
        std::string record;    // the engine's record of it
        std::string unplug;    // the device that takes the record along
        std::string onABus;    // a record of its kind that can go elsewhere
        // A keyboard a file stored by hand, or before the engine knew, gives
        // workplace 2: it comes back with workplace 1 all the same.
        bool storedOnWorkplaceTwo = false;
    };
    const Case cases[] = {
        {"virtual-keyboard.umockdev", "/sys/devices/virtual/input/input99/event99",
         "/sys/devices/virtual/input/input99", receiverKeyboard, true},
        {"virtual-card.umockdev", "/sys/devices/virtual/drm/card9/all-monitors", "/sys/devices/virtual/drm/card9",
         geForceOutput},
        // A keyboard on USB whose own devices udev gave no ID_FOR_SEAT: the
        // hubs above it have one, but logind is never asked for them.
        {"without-seat-ids/keyboard.umockdev", kKeyboard, kKeyboardUsb, receiverKeyboard, true},
        // Its input device has an ID_FOR_SEAT of its own, which logind takes.
        {"ps2-keyboard-and-mouse.umockdev", "", i8042, i8042 + "/serio0/input/input0/event0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        if (c.storedOnWorkplaceTwo) {
            ORVEL_DEVICE stored{};
            stored.ClassGuid = UUID_DEVINTERFACE_KEYBOARD;
            stored.Path = const_cast<char*>(c.record.c_str());
            ASSERT_TRUE(MorvqvSettings::instance()->setStationsMask(&stored, 2));
        }
        machine->addFixture(c.fixture);
        const std::string arrived = c.record.empty() ? c.onABus : c.record;
        ASSERT_TRUE(poller.pollUntil(addedAll({arrived})));
        if (!c.record.empty()) {
            const ORVEL_DEVICE* device = EnginePoller::listed(c.record);
            ASSERT_NE(device, nullptr);
            EXPECT_NE(device->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0, 0u);
            EXPECT_EQ(device->StationsMask, 1u);
            EXPECT_EQ(ValidateSettings(device, 1, nullptr), nullptr);
            for (const std::uint32_t mask : {2u, 4u}) {
                const ORVEL_DEVICE* refused = ValidateSettings(device, mask, nullptr);
                ASSERT_NE(refused, nullptr) << mask;
                EXPECT_EQ(refused->Path, c.record) << mask;
            }
        }
        const ORVEL_DEVICE* other = EnginePoller::listed(c.onABus);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0, 0u);
        EXPECT_EQ(ValidateSettings(other, 2, nullptr), nullptr);

        machine->unplug(c.unplug);
        ASSERT_TRUE(poller.pollUntil(removedAll({arrived})));
    }
}

TEST_F(Hotplug, HeadsetAndGamepadComeAndGo) {
    machine->addFixture("hotplug-headset.umockdev");
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({kHeadsetCard})(p); }));
    // One record for the card; its volume buttons make none.
    EXPECT_EQ(addedCount(seen), 1u);
    const ORVEL_DEVICE* headset = EnginePoller::listed(kHeadsetCard);
    ASSERT_NE(headset, nullptr);
    EXPECT_TRUE(isClass(headset, UUID_DEVINTERFACE_AUDIO_RENDER));
    ASSERT_NE(headset->Parent, nullptr);
    EXPECT_EQ(headset->Parent->Path, kUsb1 + "/1-3/1-3.4");

    machine->addFixture("hotplug-gamepad.umockdev");
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({kGamepad})(p); }));
    EXPECT_EQ(addedCount(seen), 1u);
    const ORVEL_DEVICE* gamepad = EnginePoller::listed(kGamepad);
    ASSERT_NE(gamepad, nullptr);
    EXPECT_TRUE(isClass(gamepad, UUID_DEVINTERFACE_HID));
    EXPECT_EQ(gamepad->u.Hid.UsagePage, 0x01);
    EXPECT_EQ(gamepad->u.Hid.Usage, 0x05);

    machine->unplug(kHeadsetUsb);
    machine->unplug(kGamepadUsb);
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return removedAll({kHeadsetCard, kGamepad})(p); }));
    EXPECT_EQ(removedCount(seen), 2u);
}

TEST_F(Hotplug, HubWithChildrenComesAndGoes) {
    machine->addFixture("hotplug-hub.umockdev");
    ASSERT_TRUE(poller.pollUntil(addedAll({kHub, kHubKeyboard, kHubMouse})));
    const ORVEL_DEVICE* hub = EnginePoller::listed(kHub);
    ASSERT_NE(hub, nullptr);
    EXPECT_STREQ(hub->Name, "USB2.0 Hub (VIA Labs, Inc.):1-2");
    EXPECT_EQ(hub->Address, 2u);
    ASSERT_NE(hub->Parent, nullptr);
    EXPECT_EQ(hub->Parent->Path, kUsb1);
    // Whichever came first, the children end up below the new hub.
    EXPECT_EQ(EnginePoller::listed(kHubKeyboard)->Parent, hub);
    EXPECT_EQ(EnginePoller::listed(kHubMouse)->Parent, hub);
    EXPECT_STREQ(EnginePoller::listed(kHubKeyboard)->Name, "CHICONY USB Keyboard");
    EXPECT_STREQ(EnginePoller::listed(kHubMouse)->Name, "PixArt USB Optical Mouse");

    machine->unplug(kHub);
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return removedAll({kHub, kHubKeyboard, kHubMouse})(p); }));
    EXPECT_EQ(removedCount(seen), 3u);
}

TEST_F(Hotplug, CardRemovalTakesItsOutputsAndMonitors) {
    const std::string dvi = kCard1 + "/card1-DVI-D-1";
    const std::string dp = kCard1 + "/card1-DP-1";
    machine->ueventTree(kRender1, "remove");
    machine->ueventTree(kCard1, "remove");
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return removedAll({dvi, dp})(p); }));
    // Each output after its monitor, outputs in their order on the card.
    std::vector<std::string> removed;
    for (const auto& p : seen) removed.insert(removed.end(), p.removedPaths.begin(), p.removedPaths.end());
    EXPECT_EQ(removed, (std::vector<std::string>{dvi + "/monitor", dvi, dp + "/monitor", dp}));
    EXPECT_EQ(EnginePoller::listSize(), initial - 4);

    // The card comes back with the same identities.
    machine->ueventTree(kCard1, "add");
    machine->ueventTree(kRender1, "add");
    ASSERT_TRUE(poller.pollUntil(addedAll({dvi, dvi + "/monitor", dp, dp + "/monitor"})));
    EXPECT_STREQ(EnginePoller::listed(dp + "/monitor")->Name, "GSM 24MP59G 24\u2033");
}

TEST_F(Hotplug, MonitorsPlugInAndOutWhileRunning) {
    const std::string kCard0 = kPci + "/0000:00:02.0/drm/card0";
    const std::string dp = kCard0 + "/card0-DP-1";
    const std::string hdmi = kCard0 + "/card0-HDMI-A-1";
    const std::string lgPort = kCard1 + "/card1-DP-1";
    const auto edidOf = [](const std::string& output) {
        std::ifstream in(output + "/edid", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string samsung = edidOf(kCard1 + "/card1-DVI-D-1");
    const std::string dell = edidOf(hdmi);
    ASSERT_EQ(samsung.size(), 128u);
    const auto names = [](const Polls& polls) {
        std::vector<std::string> added;
        for (const auto& p : polls)
            for (const ORVEL_DEVICE* d : p.added) added.push_back(std::string(d->Path) + " " + d->Name);
        return added;
    };
    const auto removed = [](const Polls& polls) {
        std::vector<std::string> paths;
        for (const auto& p : polls) paths.insert(paths.end(), p.removedPaths.begin(), p.removedPaths.end());
        return paths;
    };

    // A monitor on the Intel card's DP-1 (connector 95, before HDMI-A-1's
    // 103): DP-1 becomes the first output, so HDMI-A-1 is listed anew as the
    // second, as a fresh start would list them.
    machine->setAttribute(dp, "status", "connected\n");
    machine->setAttribute(dp, "enabled", "enabled\n");
    machine->setAttribute(dp, "edid", samsung);
    machine->uevent(kCard0, "change");
    Polls seen;
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({dp, hdmi})(p); }));
    EXPECT_EQ(removed(seen), (std::vector<std::string>{hdmi + "/monitor", hdmi}));
    EXPECT_EQ(names(seen), (std::vector<std::string>{dp + " HD Graphics 630->DP-1", dp + "/monitor SAM S22D300 22\u2033",
                                                     hdmi + " HD Graphics 630->HDMI-A-1",
                                                     hdmi + "/monitor DEL DELL U2412M 24\u2033"}));
    EXPECT_EQ(EnginePoller::listed(dp)->u.Display.OutputIndex, 1);
    EXPECT_EQ(EnginePoller::listed(hdmi)->u.Display.OutputIndex, 2);

    // Another monitor on the GeForce's DP-1: only that output changes.
    machine->setAttribute(lgPort, "edid", dell);
    machine->uevent(kCard1, "change");
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return addedAll({lgPort})(p); }));
    EXPECT_EQ(removed(seen), (std::vector<std::string>{lgPort + "/monitor", lgPort}));
    EXPECT_EQ(names(seen), (std::vector<std::string>{lgPort + " PH-GTX1050TI-4G->DP-1",
                                                     lgPort + "/monitor DEL DELL U2412M 24\u2033"}));

    // Both monitors of the Intel card pulled out: the card is left with its
    // all-monitors output.
    machine->setAttribute(dp, "status", "disconnected\n");
    machine->setAttribute(hdmi, "status", "disconnected\n");
    machine->uevent(kCard0, "change");
    ASSERT_TRUE(poller.pollUntil([&](const Polls& p) { seen = p; return removedAll({dp, hdmi})(p); }));
    EXPECT_EQ(removed(seen), (std::vector<std::string>{dp + "/monitor", dp, hdmi + "/monitor", hdmi}));
    ASSERT_EQ(names(seen).size(), 2u);
    EXPECT_EQ(names(seen)[0], kCard0 + "/all-monitors All Monitors");

    // A change that changes nothing lists nothing anew.
    machine->uevent(kCard1, "change");
    const Polls quiet = poller.pollUntilQuiet();
    EXPECT_EQ(addedCount(quiet), 0u);
    EXPECT_EQ(removedCount(quiet), 0u);
}

TEST_F(Hotplug, ArrivalAndDepartureWithinOnePollLeaveNothing) {
    // Both events of each device wait for the same poll: the hub's in libusb
    // (given time to take the arrival in before the departure), the input
    // devices' in the udev monitor. (umockdev queues at most about ten events
    // per listener, hence one device at a time.)
    for (const auto& [fixture, top] : {std::pair{"hotplug-hub.umockdev", kHub},
                                       std::pair{"hotplug-keyboard.umockdev", kKeyboardUsb}}) {
        SCOPED_TRACE(fixture);
        machine->addFixture(fixture);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        machine->unplug(top);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const Polls polls = poller.pollUntilQuiet();
        EXPECT_EQ(addedCount(polls), 0u);
        EXPECT_EQ(removedCount(polls), 0u);
    }
}

TEST_F(Hotplug, SecondArrivalAndSecondRemovalChangeNothing) {
    // udev: an "add" for a keyboard that is listed, and a "change" of a card.
    machine->uevent(kDellKeyboard, "add");
    machine->uevent(kCard1, "change");
    const Polls quiet = poller.pollUntilQuiet();
    EXPECT_EQ(addedCount(quiet), 0u);
    EXPECT_EQ(removedCount(quiet), 0u);

    // udev: a keyboard removed twice.
    machine->addFixture("hotplug-keyboard.umockdev");
    ASSERT_TRUE(poller.pollUntil(addedAll({kKeyboard})));
    machine->uevent(kKeyboard, "remove");
    machine->uevent(kKeyboard, "remove");
    machine->unplug(kKeyboardUsb);
    EXPECT_EQ(removedCount(poller.pollUntilQuiet()), 1u);

    // USB: an arrival of a hub that was handed over already.
    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context, &devices);
    int hubs = 0;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d;
        if (libusb_get_device_descriptor(devices[i], &d) == 0 && d.bDeviceClass == LIBUSB_CLASS_HUB) {
            ++hubs;
            EXPECT_EQ(UsbEnumerator::instance()->addToCurrentDevs(devices[i]), nullptr);
        }
    }
    EXPECT_EQ(hubs, 5);
    libusb_free_device_list(devices, 1);
    libusb_exit(context);
    EXPECT_EQ(addedCount(poller.pollUntilQuiet()), 0u);
}

TEST_F(Hotplug, RepeatedInitializeReportsEverythingAgain) {
    const std::set<std::string> before = listedPaths();
    OqvInitialize(nullptr);
    EXPECT_EQ(DeviceListFirst, nullptr);
    const EnginePoller::Poll again = EnginePoller().poll();
    EXPECT_EQ(again.added.size(), initial);
    EXPECT_EQ(listedPaths(), before);
    // The enumerators keep nothing of the freed list: devices still come and go.
    machine->addFixture("hotplug-hub.umockdev");
    EnginePoller fresh;
    ASSERT_TRUE(fresh.pollUntil(addedAll({kHub, kHubKeyboard, kHubMouse})));
    machine->unplug(kHub);
    ASSERT_TRUE(fresh.pollUntil(removedAll({kHub, kHubKeyboard, kHubMouse})));
}

TEST_F(Hotplug, ManyCycles) {
    const char* configured = std::getenv("ORVEL_HOTPLUG_CYCLES");
    const int cycles = configured ? std::atoi(configured) : 200;
    machine->addFixture("hotplug-hub.umockdev");
    ASSERT_TRUE(poller.pollUntil(addedAll({kHub, kHubKeyboard, kHubMouse})));
    for (int i = 0; i < cycles; ++i) {
        SCOPED_TRACE(i);
        machine->ueventTree(kHub, "remove");
        ASSERT_TRUE(poller.pollUntil(removedAll({kHub, kHubKeyboard, kHubMouse})));
        machine->ueventTree(kHub, "add");
        ASSERT_TRUE(poller.pollUntil(addedAll({kHub, kHubKeyboard, kHubMouse})));
    }
    machine->unplug(kHub);
    ASSERT_TRUE(poller.pollUntil(removedAll({kHub, kHubKeyboard, kHubMouse})));
}
