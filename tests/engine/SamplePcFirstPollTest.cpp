// The first poll of the engine on the sample PC (tests/fixtures/README.md),
// with a third card that has nothing connected.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <libusb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "Harness.hpp"
#include "MockMachine.hpp"
#include "OqvExports.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

// The threads libusb was started on, as this program's own wrapper of
// libusb_init sees them.
std::mutex libusbStartsLock;
std::vector<std::thread::id> libusbStarts;

}  // namespace

extern "C" int LIBUSB_CALL libusb_init(libusb_context** context) {
    {
        const std::lock_guard<std::mutex> lock(libusbStartsLock);
        libusbStarts.push_back(std::this_thread::get_id());
    }
    static auto next = reinterpret_cast<int(LIBUSB_CALL*)(libusb_context**)>(dlsym(RTLD_NEXT, "libusb_init"));
    return next(context);
}

namespace {

const std::string kCard0 = "/sys/devices/pci0000:00/0000:00:02.0/drm/card0";
const std::string kCard1 = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0/drm/card1";
const std::string kCard2 = "/sys/devices/pci0000:00/0000:00:1c.4/0000:02:00.0/drm/card2";
const std::string kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
const std::string kUsb2 = "/sys/devices/pci0000:00/0000:00:14.0/usb2";
const std::string kDellKeyboardInterface = kUsb1 + "/1-3/1-3.1/1-3.1:1.0";
const std::string kDellKeyboardEvent = kDellKeyboardInterface + "/0003:413C:2113.0004/input/input8/event6";
constexpr std::uint32_t kAllWorkplaces = 0xFFF;   // no settings: twelve workplaces
// 5 hubs, 4 outputs with their monitors, 7 keyboards and mice.
constexpr std::size_t kFirstPollDevices = 5u + 8u + 7u;

const SamplePcMachine machine({"headless-card.umockdev"});

const ORVEL_DEVICE* byPath(const std::vector<const ORVEL_DEVICE*>& records, const std::string& path) {
    for (const ORVEL_DEVICE* r : records) {
        if (path == r->Path) return r;
    }
    return nullptr;
}

std::size_t indexOf(const std::vector<const ORVEL_DEVICE*>& records, const ORVEL_DEVICE* record) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i] == record) return i;
    }
    return records.size();
}

class FirstPoll : public ::testing::Test {
protected:
    void SetUp() override {
        OqvInitialize(nullptr);
        first = poller.poll();
        records = first.added;
    }
    void TearDown() override { OqvUninitialize(); }

    EnginePoller poller;
    EnginePoller::Poll first;
    std::vector<const ORVEL_DEVICE*> records;
};

}  // namespace

TEST_F(FirstPoll, EveryDeviceIsAddedOnceAndTheNextPollIsQuiet) {
    EXPECT_TRUE(first.changed);
    EXPECT_TRUE(first.removedPaths.empty());
    EXPECT_EQ(records.size(), kFirstPollDevices);
    EXPECT_EQ(EnginePoller::listSize(), records.size());
    EXPECT_EQ(DeviceListFirst, records.front());

    const EnginePoller::Poll second = poller.poll();
    EXPECT_FALSE(second.changed);
    EXPECT_TRUE(second.added.empty() && second.removedPaths.empty());
}

TEST_F(FirstPoll, OutputsFollowedByTheirMonitorsInConnectorOrder) {
    struct Expected {
        std::string path;
        const char* name;
        std::uint16_t output, adapter;
        bool bootVga;
        const char* monitor;
    };
    const Expected outputs[] = {
        {kCard0 + "/card0-HDMI-A-1", "HD Graphics 630->HDMI-A-1", 1, 1, true, "DEL DELL U2412M 24\u2033"},
        // Connector ids 77 and 84: DVI-D-1 comes first although DP-1 is listed first.
        {kCard1 + "/card1-DVI-D-1", "PH-GTX1050TI-4G->DVI-D-1", 1, 2, false, "SAM S22D300 22\u2033"},
        {kCard1 + "/card1-DP-1", "PH-GTX1050TI-4G->DP-1", 2, 2, false, "GSM 24MP59G 24\u2033"},
        {kCard2 + "/all-monitors", "All Monitors", 1, 3, false, "Monitor"},
    };
    for (const Expected& e : outputs) {
        SCOPED_TRACE(e.path);
        const ORVEL_DEVICE* display = byPath(records, e.path);
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(isClass(display, UUID_DEVINTERFACE_DISPLAY_ADAPTER));
        EXPECT_STREQ(display->Name, e.name);
        EXPECT_EQ(display->u.Display.OutputIndex, e.output);
        EXPECT_EQ(display->u.Display.AdapterIndex, e.adapter);
        EXPECT_EQ(display->u.Display.Flags, e.bootVga ? ORVEL_DISPLAY_FLAG_BOOT_VGA : 0u);
        EXPECT_EQ(display->StationsMask, 1u);
        EXPECT_EQ(display->DevNode, nullptr);
        EXPECT_EQ(display->Parent, nullptr);

        const std::size_t at = indexOf(records, display);
        ASSERT_LT(at + 1, records.size());
        const ORVEL_DEVICE* monitor = records[at + 1];
        EXPECT_TRUE(isClass(monitor, UUID_DEVINTERFACE_MONITOR));
        EXPECT_EQ(monitor->Path, e.path + "/monitor");
        EXPECT_STREQ(monitor->Name, e.monitor);
        EXPECT_EQ(monitor->u.Monitor.CurrentName, monitor->Name);
        EXPECT_EQ(monitor->u.Monitor.CurrentOutput, e.output);
        EXPECT_EQ(monitor->u.Monitor.OutputIndex, e.output);
        EXPECT_EQ(monitor->u.Monitor.AdapterIndex, e.adapter);
        EXPECT_EQ(monitor->StationsMask, display->StationsMask);
    }
    // Disconnected connectors give nothing.
    EXPECT_EQ(byPath(records, kCard0 + "/card0-DP-1"), nullptr);
    EXPECT_EQ(byPath(records, kCard1 + "/card1-HDMI-A-1"), nullptr);
}

TEST_F(FirstPoll, KeyboardsAndMice) {
    const std::string receiver = kUsb1 + "/1-1/1-1:1.";
    const std::string hubA = kUsb1 + "/1-3";
    const std::string hubB = hubA + "/1-3.4";
    struct Expected {
        std::string path;          // null class: no record
        const ORVEL_GUID* cls;
        const char* name;
        const char* node;
        std::string parent;
    };
    const Expected inputs[] = {
        {receiver + "0/0003:046D:C52B.0001/input/input5/event3", &UUID_DEVINTERFACE_KEYBOARD,
         "Logitech USB Receiver", "/dev/input/event3", kUsb1},
        {receiver + "1/0003:046D:C52B.0002/input/input6/event4", &UUID_DEVINTERFACE_MOUSE,
         "Logitech USB Receiver", "/dev/input/event4", kUsb1},
        // Marked as keyboard and mouse: a keyboard.
        {receiver + "2/0003:046D:C52B.0003/input/input7/event5", &UUID_DEVINTERFACE_KEYBOARD,
         "Logitech USB Receiver", "/dev/input/event5", kUsb1},
        {receiver + "1/0003:046D:C52B.0002/input/input6/mouse0", nullptr, "", "", ""},
        {receiver + "1/0003:046D:C52B.0002/input/input6", nullptr, "", "", ""},
        {hubA + "/1-3.1/1-3.1:1.0/0003:413C:2113.0004/input/input8/event6", &UUID_DEVINTERFACE_KEYBOARD,
         "Dell Dell KB216 Wired Keyboard", "/dev/input/event6", hubA},
        // Media keys: neither keyboard nor mouse.
        {hubA + "/1-3.1/1-3.1:1.1/0003:413C:2113.0005/input/input9/event7", nullptr, "", "", ""},
        {hubA + "/1-3.2/1-3.2:1.0/0003:046D:C05A.0006/input/input10/event8", &UUID_DEVINTERFACE_MOUSE,
         "Logitech USB Optical Mouse", "/dev/input/event8", hubA},
        {hubB + "/1-3.4.1/1-3.4.1:1.0/0003:046D:C31C.0007/input/input11/event9", &UUID_DEVINTERFACE_KEYBOARD,
         "Logitech USB Keyboard", "/dev/input/event9", hubB},
        {hubB + "/1-3.4.3/1-3.4.3:1.0/0003:045E:00CB.0009/input/input13/event11", &UUID_DEVINTERFACE_MOUSE,
         "Microsoft Microsoft Basic Optical Mouse v2.0", "/dev/input/event11", hubB},
    };
    for (const Expected& e : inputs) {
        SCOPED_TRACE(e.path);
        const ORVEL_DEVICE* record = byPath(records, e.path);
        if (!e.cls) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(isClass(record, *e.cls));
        EXPECT_STREQ(record->Name, e.name);
        EXPECT_STREQ(record->DevNode, e.node);
        EXPECT_EQ(record->StationsMask, 1u);
        ASSERT_NE(record->Parent, nullptr);
        EXPECT_EQ(record->Parent->Path, e.parent);
        EXPECT_EQ(record->Address, 0u);
    }
}

TEST_F(FirstPoll, HubsWithNamesAddressesPortsAndParents) {
    struct Expected {
        std::string path;
        const char* name;
        std::uint32_t address, ports;
        std::uint16_t version, vendor, product;
        std::string parent;
    };
    const Expected hubs[] = {
        {kUsb1, "xHCI Host Controller (Linux 6.1.0-13-amd64 xhci-hcd):usb1", 0, 16, 0x200, 0x1D6B, 0x0002, ""},
        {kUsb2, "xHCI Host Controller (Linux 6.1.0-13-amd64 xhci-hcd):usb2", 0, 10, 0x300, 0x1D6B, 0x0003, ""},
        {kUsb1 + "/1-3", "USB2.0 Hub (GenesysLogic):1-3", 3, 4, 0x200, 0x05E3, 0x0608, kUsb1},
        // No manufacturer attribute: the vendor from udev's database.
        {kUsb1 + "/1-3/1-3.4", "USB 2.0 Hub (Terminus Technology Inc.):1-3.4", 4, 4, 0x200, 0x1A40, 0x0101,
         kUsb1 + "/1-3"},
        // Neither attributes nor database names.
        {kUsb2 + "/2-2", "USB-3 Hub Pid:0612 (Vid:05e3):2-2", 2, 4, 0x300, 0x05E3, 0x0612, kUsb2},
    };
    std::size_t hubCount = 0;
    for (const ORVEL_DEVICE* r : records) {
        hubCount += isClass(r, UUID_DEVINTERFACE_USB_HUB);
    }
    EXPECT_EQ(hubCount, std::size(hubs));
    for (const Expected& e : hubs) {
        SCOPED_TRACE(e.path);
        const ORVEL_DEVICE* hub = byPath(records, e.path);
        ASSERT_NE(hub, nullptr);
        EXPECT_TRUE(isClass(hub, UUID_DEVINTERFACE_USB_HUB));
        EXPECT_STREQ(hub->Name, e.name);
        EXPECT_EQ(hub->Address, e.address);
        EXPECT_EQ(hub->u.Hub.NumberOfPorts, e.ports);
        EXPECT_EQ(hub->u.Hub.UsbVersion, e.version);
        EXPECT_EQ(hub->u.Hub.VendorId, e.vendor);
        EXPECT_EQ(hub->u.Hub.ProductId, e.product);
        EXPECT_EQ(hub->StationsMask, kAllWorkplaces);
        EXPECT_EQ(hub->DevNode, nullptr);
        if (e.parent.empty()) {
            EXPECT_EQ(hub->Parent, nullptr);
        } else {
            ASSERT_NE(hub->Parent, nullptr);
            EXPECT_EQ(hub->Parent->Path, e.parent);
        }
    }
    // The hubs come first: the USB batch goes before the udev batch.
    EXPECT_TRUE(isClass(records.front(), UUID_DEVINTERFACE_USB_HUB));
}

// The first udev pass runs beside the engine's caller from OqvInitialize on,
// and reads the stored station masks as it makes the records. Whatever the
// caller does before its first poll, that poll hands over every device once,
// with the masks of the settings loaded last, and nothing of an abandoned
// pass is leaked or handed over.
TEST(FirstPassBesideTheCaller, TheFirstPollHandsOverEveryDeviceOnce) {
    const std::string settings = std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json";
    const auto store = [&settings](std::uint32_t keyboardMask) {
        std::ofstream(settings) << R"({"Devices":[{"Path":")" << kDellKeyboardInterface
                                << R"(","StationsMask":)" << keyboardMask << "}]}";
    };
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    const struct {
        const char* name;
        void (*before)();
        std::uint32_t keyboardMask;
    } cases[] = {
        {"nothing", [] {}, 2},
        {"initialized again", [] { OqvInitialize(nullptr); }, 4},
        {"uninitialized and initialized", [] {
             OqvUninitialize();
             OqvInitialize(nullptr);
         }, 4},
    };
    for (const auto& c : cases) {
        store(2);
        OqvInitialize(nullptr);
        ASSERT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED) << c.name;
        store(4);
        c.before();
        EnginePoller poller;
        const EnginePoller::Poll first = poller.poll();
        EXPECT_EQ(first.added.size(), kFirstPollDevices) << c.name;
        EXPECT_EQ(EnginePoller::listSize(), first.added.size()) << c.name;
        const ORVEL_DEVICE* keyboard = byPath(first.added, kDellKeyboardEvent);
        ASSERT_NE(keyboard, nullptr) << c.name;
        EXPECT_EQ(keyboard->StationsMask, c.keyboardMask) << c.name;
        EXPECT_FALSE(poller.poll().changed) << c.name;
        OqvUninitialize();
    }
    // Uninitialized while the pass may still run: it is waited for and dropped.
    OqvInitialize(nullptr);
    OqvUninitialize();
    EXPECT_EQ(DeviceListFirst, nullptr);

    // The tests after this one see a machine without stored masks again.
    std::ofstream(settings) << "{}";
    OqvInitialize(nullptr);
    OqvUninitialize();
}

// libusb's start-up (its own scan of the USB devices, a good part of the
// engine's) is no wait of OqvInitialize: it is part of the first pass beside
// the caller, which the first poll waits for anyway, and the hubs it finds
// are handed over by that poll.
TEST(FirstPassBesideTheCaller, LibusbStartsOnThePassNotOnTheCallersThread) {
    OqvInitialize(nullptr);
    const EnginePoller::Poll first = EnginePoller().poll();
    EXPECT_NE(byPath(first.added, kUsb1), nullptr);
    EXPECT_NE(byPath(first.added, kUsb2), nullptr);
    OqvUninitialize();
    const std::lock_guard<std::mutex> lock(libusbStartsLock);
    // Once a process, by whichever test came first.
    ASSERT_EQ(libusbStarts.size(), 1u);
    EXPECT_NE(libusbStarts.front(), std::this_thread::get_id());
}

// A hung lspci holds the first poll up for its time limit only; the cards are
// then named from udev's hardware database, and the engine's log says why.
TEST(FirstPollWithHungLspci, LspciIsEndedAndTheDatabaseNamesTheCards) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(std::getenv("ORVEL_TEST_TMP")) / "hung-lspci";
    fs::create_directories(bin);
    std::ofstream(bin / "lspci") << "#!/bin/sh\nexec sleep 60\n";
    fs::permissions(bin / "lspci", fs::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    OqvInitialize(nullptr);
    const auto start = std::chrono::steady_clock::now();
    EnginePoller poller;
    const std::vector<const ORVEL_DEVICE*> records = poller.poll().added;
    const auto waited = std::chrono::steady_clock::now() - start;
    setenv("PATH", path.c_str(), 1);

    EXPECT_LT(waited, std::chrono::seconds(30));
    ASSERT_NE(byPath(records, kCard0 + "/card0-HDMI-A-1"), nullptr);
    EXPECT_STREQ(byPath(records, kCard0 + "/card0-HDMI-A-1")->Name, "HD Graphics 630->HDMI-A-1");
    ASSERT_NE(byPath(records, kCard1 + "/card1-DVI-D-1"), nullptr);
    EXPECT_STREQ(byPath(records, kCard1 + "/card1-DVI-D-1")->Name, "GP107 [GeForce GTX 1050 Ti]->DVI-D-1");
    std::ifstream log("morvqv.log");
    const std::string text(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(text.find("lspci did not end within 2000 ms and was ended"), std::string::npos) << text;
    OqvUninitialize();
}
