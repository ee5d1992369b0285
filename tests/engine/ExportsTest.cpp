/*
 * Exercises the engine's exported functions on a bus where no service runs. It covers
 * ValidateSettings verdicts for single devices and for hub trees, carrying on without the service
 * or without a system bus, the TerminalsList built from settings slots, polls on an empty machine,
 * and calls from several threads during the first udev pass. The fixture enters a test folder,
 * frees the records made by record() in TearDown and resets OqvStatus. slots() sets only
 * MaxTerminals through MorvqvSettings.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "RunTogether.hpp"
#include "TestFolder.hpp"
#include "UdevEnumerator.hpp"

namespace fs = std::filesystem;

namespace {

// The engine on a private bus where no service runs.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        dir = enterTestFolder();
    }
    void TearDown() override {
        OqvUninitialize();
        OqvStatus = {};
        // Records from record() are never put on the device list, so the fixture frees them
        // itself.
        for (ORVEL_DEVICE* d : records) {
            std::free(d);
        }
    }
    void slots(unsigned count) {
        // Loads a settings object that holds only MaxTerminals, which sets the workplace count for
        // the case.
        MorvqvSettings::instance()->parseFromJson(*parseConfigText("{\"MaxTerminals\":" + std::to_string(count) + "}"), 12);
    }
    ORVEL_DEVICE* record(const ORVEL_GUID& guid, std::uint32_t flags = 0) {
        ORVEL_DEVICE* d = morvqvAllocateOrvelDevice("name", "/sys/devices/x", nullptr, 0);
        d->ClassGuid = guid;
        d->u.Display.Flags = flags;
        // Self-linked, so a verdict copy that kept Next would fail the null check on
        // verdict->Next.
        d->Next = d;  // must not leak into the copy
        records.push_back(d);
        return d;
    }

    fs::path dir;
    std::vector<ORVEL_DEVICE*> records;
};

// Each callback call appends three numbers: the context, the first 32-bit word of the data, and
// the size.
std::vector<std::uint32_t> calls;
std::int64_t recordingCallback(std::uint32_t context, void* data, std::uint64_t size) {
    calls.push_back(context);
    calls.push_back(*static_cast<std::uint32_t*>(data));
    calls.push_back(static_cast<std::uint32_t>(size));
    // 22 is distinct from the engine's own result of 1, so the test can see the callback's value
    // passed through.
    return 22;
}

}  // namespace

// Mask bit n stands for workplace n+1. The cases show that a hub takes exactly one workplace or
// all configured ones, a keyboard exactly one, and a boot output only workplace 1, and that any
// bit beyond the slots is refused. For example, mask 3 for a hub is refused with 3 slots but
// accepted with 2.
TEST_F(Exports, ValidateSettingsVerdicts) {
    const ORVEL_DEVICE* hub = record(UUID_DEVINTERFACE_USB_HUB);
    const ORVEL_DEVICE* keyboard = record(UUID_DEVINTERFACE_KEYBOARD);
    const ORVEL_DEVICE* output = record(UUID_DEVINTERFACE_DISPLAY_ADAPTER);
    const ORVEL_DEVICE* bootOutput = record(UUID_DEVINTERFACE_DISPLAY_ADAPTER, ORVEL_DISPLAY_FLAG_BOOT_VGA);
    const ORVEL_DEVICE* monitor = record(UUID_DEVINTERFACE_MONITOR, ORVEL_DISPLAY_FLAG_BOOT_VGA);
    const struct {
        unsigned slots;
        const ORVEL_DEVICE* device;
        std::uint32_t mask;
        bool accepted;
    } cases[] = {
        {3, nullptr, 0, true},
        {3, nullptr, 0xFF, true},
        {3, hub, 0, false},
        {3, keyboard, 0, false},
        {3, hub, 4, true},
        {3, hub, 7, true},       // all workplaces
        {3, hub, 3, false},
        {2, hub, 3, true},
        {3, keyboard, 2, true},
        {3, keyboard, 3, false},
        {3, output, 4, true},
        {3, bootOutput, 1, true},
        {3, bootOutput, 2, false},
        {3, bootOutput, 3, false},
        {3, monitor, 2, true},   // the boot flag counts for outputs only
        // A workplace beyond the configured ones.
        {3, keyboard, 8, false},
        {3, hub, 8, false},
        {3, keyboard, 0x80000000u, false},
        {32, keyboard, 0x80000000u, true},
        {32, hub, 0xFFFFFFFFu, true},
    };
    for (const auto& c : cases) {
        slots(c.slots);
        // Seeded true; every case expects the call to clear it.
        bool out = true;
        const ORVEL_DEVICE* verdict = ValidateSettings(c.device, c.mask, &out);
        EXPECT_FALSE(out);
        if (c.accepted) {
            EXPECT_EQ(verdict, nullptr) << c.slots << " slots, mask " << c.mask;
            continue;
        }
        ASSERT_NE(verdict, nullptr) << c.slots << " slots, mask " << c.mask;
        // A refusal returns a copy, never the device passed in.
        EXPECT_NE(verdict, c.device);
        EXPECT_EQ(verdict->Next, nullptr);
        // The copy's 120 bytes from NextInBatch onward must match the device's.
        EXPECT_EQ(std::memcmp(&verdict->NextInBatch, &c.device->NextInBatch, 120), 0);
        // Compared as pointers: the copy points at the same Path string as the device.
        EXPECT_EQ(verdict->Path, c.device->Path);
    }
    // A null output pointer is accepted, and a null device is never refused.
    EXPECT_EQ(ValidateSettings(nullptr, 0, nullptr), nullptr);
    // Both refusals are expected to come back at the same address.
    EXPECT_EQ(ValidateSettings(keyboard, 0, nullptr), ValidateSettings(hub, 0, nullptr));
}

// Below a hub given to one workplace a device goes where the hub goes: the
// refusal names that hub. Hubs shared with all workplaces leave the choice
// to the device.
TEST_F(Exports, ADeviceBelowAnAssignedHubGoesOnlyWhereTheHubGoes) {
    // The tree: root → outer → {inner → innerKeyboard, keyboard, output}. root is shared by all
    // three workplaces and inner is on workplace 3.
    slots(3);
    ORVEL_DEVICE* root = record(UUID_DEVINTERFACE_USB_HUB);
    ORVEL_DEVICE* outer = record(UUID_DEVINTERFACE_USB_HUB);
    ORVEL_DEVICE* inner = record(UUID_DEVINTERFACE_USB_HUB);
    ORVEL_DEVICE* keyboard = record(UUID_DEVINTERFACE_KEYBOARD);
    ORVEL_DEVICE* innerKeyboard = record(UUID_DEVINTERFACE_KEYBOARD);
    ORVEL_DEVICE* output = record(UUID_DEVINTERFACE_DISPLAY_ADAPTER);
    outer->Parent = root;
    inner->Parent = outer;
    keyboard->Parent = outer;
    innerKeyboard->Parent = inner;
    output->Parent = outer;
    root->StationsMask = 7;
    inner->StationsMask = 4;
    const struct {
        const char* what;
        std::uint32_t outerMask;
        const ORVEL_DEVICE* device;
        std::uint32_t mask;
        const ORVEL_DEVICE* decides;  // null: accepted
    } cases[] = {
        {"hubs shared: the keyboard's own choice", 7, keyboard, 4, nullptr},
        {"hubs shared: the inner hub decides below it", 7, innerKeyboard, 1, inner},
        {"hubs shared: the keyboard goes with the inner hub", 7, innerKeyboard, 4, nullptr},
        {"outer hub on workplace 2: not to workplace 1", 2, keyboard, 1, outer},
        {"outer hub on workplace 2: not to workplace 3", 2, keyboard, 4, outer},
        {"outer hub on workplace 2: where the hub is", 2, keyboard, 2, nullptr},
        {"the top-most assigned hub decides", 2, innerKeyboard, 4, outer},
        {"a hub below it may not be shared", 2, inner, 7, outer},
        {"nor given elsewhere", 2, inner, 1, outer},
        {"a display output keeps its own workplace", 2, output, 1, nullptr},
        {"the device's own faults come first", 2, keyboard, 0, keyboard},
    };
    // Only outer's mask changes between cases.
    for (const auto& c : cases) {
        outer->StationsMask = c.outerMask;
        const ORVEL_DEVICE* verdict = ValidateSettings(c.device, c.mask, nullptr);
        if (!c.decides) {
            EXPECT_EQ(verdict, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(verdict, nullptr) << c.what;
        // The verdict is a copy of the record that decides: the device itself or the top-most hub
        // that is assigned to a single workplace.
        EXPECT_EQ(std::memcmp(&verdict->NextInBatch, &c.decides->NextInBatch, 120), 0) << c.what;
        EXPECT_EQ(verdict->Next, nullptr) << c.what;
    }
}

TEST_F(Exports, WithoutTheServiceTheEngineCarriesOn) {
    calls.clear();
    // Before initialising, the call returns 1 and does not invoke any callback.
    EXPECT_EQ(OqvCallAdmin(3, nullptr, 4), 1);
    EXPECT_FALSE(EnableServices(true, false));  // before initialising: nothing to save

    // Initialising succeeds even though the settings fail to load, and the CPU mask is filled
    // anyway.
    EXPECT_EQ(OqvInitialize(recordingCallback), 1);
    EXPECT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_FAILED);
    EXPECT_NE(OqvStatus.AllCpusMask, 0u);
    EXPECT_EQ(OqvStatus.RebootPending, 0);

    bool reboot = true;
    EXPECT_NE(ApplySettings(&reboot), 0);
    EXPECT_FALSE(reboot);
    EXPECT_FALSE(EnableServices(true, false));
    EXPECT_EQ(OqvStatus.RebootPending, 0);

    std::uint32_t mask = 5;
    // The callback gets context 21, the data and size 4, and its 22 is returned unchanged.
    EXPECT_EQ(OqvCallAdmin(21, &mask, sizeof mask), 22);
    EXPECT_EQ(calls, (std::vector<std::uint32_t>{21, 5, 4}));
    OqvUninitialize();
    // After uninitialising, the callback is no longer reached: the result is 1 and calls keeps its
    // three entries.
    EXPECT_EQ(OqvCallAdmin(21, &mask, sizeof mask), 1);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Exports, AFailedSwitchLeavesTheModeAsItWas) {
    slots(2);  // kept by the failed load below
    OqvInitialize(nullptr);
    ASSERT_NE(TerminalsList, nullptr);
    ORVEL_DEVICE* hub = morvqvAllocateOrvelDevice(nullptr, "/usb1", nullptr, 0);
    hub->ClassGuid = UUID_DEVINTERFACE_USB_HUB;
    appendNewOrvelDevicesToFullList(hub);
    // Fails with no service to save to, and the setting and the pending flag stay as they were.
    EXPECT_FALSE(EnableServices(true, false));
    EXPECT_EQ(MorvqvSettings::instance()->serviceEnabled(), 0u);
    EXPECT_EQ(OqvStatus.RebootPending, 0);
}

TEST_F(Exports, WithoutASystemBusTheEngineCarriesOn) {
    // The bus address is saved so it can be restored straight after OqvInitialize for the rest of
    // this test and later ones.
    const std::string bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // A socket path inside the test folder where nothing listens.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
    EXPECT_EQ(OqvInitialize(nullptr), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    EXPECT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_FAILED);
    bool reboot = true;
    EXPECT_NE(ApplySettings(&reboot), 0);
    EXPECT_FALSE(EnableServices(false, true));
}

TEST_F(Exports, TerminalsListFollowsTheSlotsUpToTheFirstEmptyOne) {
    // A failed load keeps the slots the settings already hold.
    MorvqvSettings::instance()->parseFromJson(
        *parseConfigText(R"({"MaxTerminals":0,"Terminals":[{"index":1,"DefaultUserName":"a"},{"index":2},{"index":4}]})"),
        12);
    OqvInitialize(nullptr);
    std::vector<unsigned> indexes;
    for (ORVEL_TERMINAL* t = TerminalsList; t; t = t->Next) {
        indexes.push_back(t->index);
    }
    // Index 3 is missing, so the list ends after 2 and the slot with index 4 is dropped.
    EXPECT_EQ(indexes, (std::vector<unsigned>{1, 2}));
    EXPECT_STREQ(TerminalsList->DefaultUserName, "a");
    OqvUninitialize();
    // Uninitialising empties TerminalsList.
    EXPECT_EQ(TerminalsList, nullptr);
}

TEST_F(Exports, PollsOfAnEmptyMachineDoNotStartOver) {
    OqvInitialize(nullptr);
    // Both outputs are seeded with a real record so the test sees them overwritten with null.
    // records frees it later.
    ORVEL_DEVICE* added = records.emplace_back(morvqvAllocateOrvelDevice(nullptr, nullptr, nullptr, 0));
    ORVEL_DEVICE* removed = added;
    EXPECT_FALSE(QueryDeviceListUpdates(&added, &removed));
    EXPECT_EQ(added, nullptr);
    EXPECT_EQ(removed, nullptr);

    // Starting over would truncate the engine's log.
    UdevEnumerator::instance()->logPrintf("marker\n");
    EXPECT_FALSE(QueryDeviceListUpdates(&added, &removed));
    EXPECT_FALSE(QueryDeviceListUpdates(&added, &removed));
    // The marker must still be in the log after the two later polls.
    std::ifstream in(dir / "morvqv.log");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("marker\n"), std::string::npos);

    // A tick of 0 would read as "never active".
    EXPECT_NE(OqvGetTickCount(), 0u);
    // Null arguments give 0 or null, and OqvLocalFree accepts null.
    EXPECT_EQ(IndicateDevice(nullptr, true), 0);
    EXPECT_EQ(GetSuppInfoBuffer(), nullptr);
    EXPECT_EQ(OqvGetSetPathCaps(nullptr), 0);
    OqvLocalFree(nullptr);
}

// A host may call in from any thread, also while the first udev pass still
// runs beside it: every call waits for that one pass, and each gives what it
// gives on a single thread.
TEST_F(Exports, CallsFromSeveralThreadsDuringTheFirstPassAllWaitForIt) {
    const ORVEL_DEVICE* keyboard = record(UUID_DEVINTERFACE_KEYBOARD);
    // Mask 1 is accepted; mask 3 puts a keyboard on two workplaces and is refused with a copy that
    // shares its Path.
    const auto validate = [keyboard] {
        EXPECT_EQ(ValidateSettings(keyboard, 1, nullptr), nullptr);
        const ORVEL_DEVICE* rejected = ValidateSettings(keyboard, 3, nullptr);
        ASSERT_NE(rejected, nullptr);
        EXPECT_EQ(rejected->Path, keyboard->Path);
    };
    const auto apply = [] {
        bool saved = true;
        // Returns 1 and clears the flag because no service runs on this bus.
        EXPECT_EQ(ApplySettings(&saved), 1);  // no service on this bus
        EXPECT_FALSE(saved);
    };
    const auto enable = [] { EXPECT_FALSE(EnableServices(true, false)); };
    const auto poll = [] {
        ORVEL_DEVICE* added = nullptr;
        ORVEL_DEVICE* removed = nullptr;
        QueryDeviceListUpdates(&added, &removed);
        // The first poll has nothing to remove.
        EXPECT_EQ(removed, nullptr);
    };
    const struct {
        const char* what;
        std::vector<std::function<void()>> calls;
    } cases[] = {
        {"ValidateSettings twice", {validate, validate}},
        {"ApplySettings and ValidateSettings", {apply, validate}},
        {"EnableServices and ApplySettings", {enable, apply}},
        {"the first poll and ApplySettings", {poll, apply}},
        {"all of them", {validate, apply, enable, poll, validate}},
    };
    for (const auto& c : cases) {
        // The pass lasts as long as lspci's run: a few rounds meet it.
        for (int round = 0; round < 10; ++round) {
            // Each round initialises again, so the first pass starts anew while the calls run
            // together.
            OqvInitialize(nullptr);
            runTogether(c.what, c.calls);
        }
    }
}
