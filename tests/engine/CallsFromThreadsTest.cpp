// The exports called from several threads at once on a machine whose devices
// come and go, with the real service holding the settings: the engine's call
// lock is all that keeps a poll's changes to the device list, the parent
// links and the settings' masks apart from the walks and writes of the other
// calls. A missing lock shows as a data race under ThreadSanitizer; a freed
// record read or a wrong result shows it only when the calls happen to meet
// at the wrong moment, so the engine's tests run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "EnginePoller.hpp"
#include "Harness.hpp"
#include "MockMachine.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "RunTogether.hpp"
#include "ServiceTestSupport.hpp"

using namespace orvel::test;

namespace {

// hotplug-hub.umockdev: a hub on root port 2 of usb1 with a keyboard and a mouse.
const std::string kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
const std::string kHub = kUsb1 + "/1-2";
const std::string kHubKeyboard = kHub + "/1-2.1/1-2.1:1.0/0003:04F2:0833.0028/input/input40/event40";
const std::string kHubMouse = kHub + "/1-2.3/1-2.3:1.0/0003:093A:2510.0029/input/input41/event41";
// The hub and the USB devices on it, as the kernel adds them. The engine sees
// these through libusb alone and the keyboard's and mouse's input devices
// through udev alone: uevents of the USB devices take the hub away and bring
// it back while its keyboard and mouse stay listed. (libusb must see the
// devices on the hub go first, as the kernel sends them: a hub that goes
// alone leaves libusb crashing in libusb_exit.)
const std::vector<std::string> kHubUsbDevices = {kHub, kHub + "/1-2.1", kHub + "/1-2.3"};
// The sample PC's 18 devices and the hub's three.
constexpr std::size_t kDevices = 5u + 6u + 7u + 3u;
constexpr std::uint32_t kHubWorkplace = 2;

// Stored: the hub given to workplace 2 of three, and named workplaces.
const char* kStored = R"({
    "Devices" : [ { "Path" : "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2", "StationsMask" : 2 } ],
    "Terminals" : [ { "index" : 1, "DefaultUserName" : "ada" }, { "index" : 3, "DefaultUserName" : "max" } ],
    "MaxTerminals" : 3,
    "ServiceEnabled" : 0
})";

const SamplePcMachine machine({"hotplug-hub.umockdev"});

constexpr int kMinHubCycles = 10;
// Each round of a calling thread lasts at least until the poller's next poll.
constexpr int kRoundsPerThread = 60;
// Generous: only a hub event that never comes runs into it.
constexpr std::chrono::milliseconds kEventDeadline(60000);

std::string settingsPath() { return std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json"; }

}  // namespace

// One thread polls as the control program does, taking the hub away and
// bringing it back over and over: each time it is handed over as removed
// (and freed here) its keyboard's and mouse's parent links are moved to the
// root hub, and back to the new hub record when it returns. Meanwhile two
// threads validate masks of that keyboard and mouse, whose verdict follows
// the parent link, and two save the settings, which walks the device list.
TEST(CallsFromThreads, PollsValidationsAndSavesWhileAHubComesAndGoes) {
    std::ofstream(settingsPath()) << kStored;
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    ASSERT_EQ(OqvInitialize(nullptr), 1);
    ASSERT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED);
    EnginePoller poller;
    ASSERT_EQ(poller.poll().added.size(), kDevices);
    const ORVEL_DEVICE* keyboard = EnginePoller::listed(kHubKeyboard);
    const ORVEL_DEVICE* mouse = EnginePoller::listed(kHubMouse);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(mouse, nullptr);
    ASSERT_NE(EnginePoller::listed(kHub), nullptr);
    ASSERT_EQ(EnginePoller::listed(kHub)->StationsMask, kHubWorkplace);

    // Relaxed: the threads share nothing but the engine, so that its lock
    // alone orders their calls.
    std::atomic<unsigned> polls{0};
    std::atomic<bool> pollerDone{false};
    std::atomic<int> callersLeft{4};
    int hubCycles = 0;
    const auto poll = [&] {
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag.store(true, std::memory_order_relaxed); }
        } done{pollerDone};
        const auto seen = [&polls](const std::string& path, bool added) {
            return [&polls, path, added](const std::vector<EnginePoller::Poll>& seenPolls) {
                polls.fetch_add(1, std::memory_order_relaxed);
                return added ? sawAdded(seenPolls, path) : sawRemoved(seenPolls, path);
            };
        };
        while (hubCycles < kMinHubCycles || callersLeft.load(std::memory_order_relaxed) > 0) {
            SCOPED_TRACE(hubCycles);
            for (auto device = kHubUsbDevices.rbegin(); device != kHubUsbDevices.rend(); ++device) {
                machine->uevent(*device, "remove");
            }
            ASSERT_TRUE(poller.pollUntil(seen(kHub, false), kEventDeadline));
            for (const std::string& device : kHubUsbDevices) {
                machine->uevent(device, "add");
            }
            ASSERT_TRUE(poller.pollUntil(seen(kHub, true), kEventDeadline));
            ++hubCycles;
        }
    };
    // The calls, again and again until the poller has polled once more, in
    // each of the thread's rounds: every round meets a poll.
    const auto inRounds = [&](const std::function<void()>& calls) {
        return [&, calls] {
            for (int round = 0; round < kRoundsPerThread; ++round) {
                const unsigned before = polls.load(std::memory_order_relaxed);
                do {
                    calls();
                    std::this_thread::yield();
                } while (polls.load(std::memory_order_relaxed) == before &&
                         !pollerDone.load(std::memory_order_relaxed));
            }
            callersLeft.fetch_sub(1, std::memory_order_relaxed);
        };
    };
    const auto validate = inRounds([keyboard, mouse] {
        for (const ORVEL_DEVICE* device : {keyboard, mouse}) {
            EXPECT_EQ(ValidateSettings(device, kHubWorkplace, nullptr), nullptr);
            // Refused by the hub while it is there; with the hub away only
            // the root hub, shared by all, is above the device. (The copy's
            // texts are the hub record's, which the poller may free.)
            const ORVEL_DEVICE* verdict = ValidateSettings(device, 4, nullptr);
            if (verdict) {
                EXPECT_TRUE(isClass(verdict, UUID_DEVINTERFACE_USB_HUB));
                EXPECT_EQ(verdict->Address, 2u);
                EXPECT_EQ(verdict->StationsMask, kHubWorkplace);
            }
        }
    });
    const auto save = inRounds([] {
        bool saved = false;
        EXPECT_EQ(ApplySettings(&saved), 0);
        EXPECT_TRUE(saved);
    });
    // Bounded by rounds, not by the clock: ctest's time limit ends a hang.
    runTogether("the threaded calls", {poll, validate, validate, save, save}, std::chrono::hours(1));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_GE(hubCycles, kMinHubCycles);

    // Every record handed over and not removed is listed once, the hub again
    // the parent of its devices.
    EXPECT_FALSE(poller.poll().changed);
    EXPECT_EQ(EnginePoller::listSize(), kDevices);
    EXPECT_EQ(poller.live().size(), kDevices);
    const ORVEL_DEVICE* hub = EnginePoller::listed(kHub);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(keyboard->Parent, hub);
    EXPECT_EQ(mouse->Parent, hub);

    // The last save holds exactly the masks the list holds, and the workplaces.
    std::map<std::string, std::uint64_t> listed;
    for (const ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
        const std::string path = MorvqvSettings::canonicalPath(d);
        if (!path.empty() && !isClass(d, UUID_DEVINTERFACE_MONITOR)) {
            listed[path] = d->StationsMask;
        }
    }
    const auto stored = parseConfigText(readWholeFile(settingsPath()));
    ASSERT_TRUE(stored);
    std::map<std::string, std::uint64_t> saved;
    for (const auto& element : stored->at("Devices").as_array()) {
        EXPECT_TRUE(saved.emplace(jsonStringOr(element, "Path", ""), jsonUnsignedOr(element, "StationsMask", 0)).second);
    }
    EXPECT_EQ(saved, listed);
    EXPECT_EQ(saved[kHub], kHubWorkplace);
    std::vector<std::string> names;
    for (const auto& element : stored->at("Terminals").as_array()) {
        names.push_back(jsonStringOr(element, "DefaultUserName", "?"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ada", "", "max"}));
    OqvUninitialize();
}
