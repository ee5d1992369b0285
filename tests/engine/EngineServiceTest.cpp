// The engine against the real morvsvc on the private bus, with the logind
// stand-in behind the service: what the administrator's actions leave on disk.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "ConfigJson.hpp"
#include "DeviceList.hpp"
#include "Harness.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "ServiceTestSupport.hpp"
#include "TestFolder.hpp"

namespace fs = std::filesystem;
using namespace orvel::test;

namespace {


// The stored settings every test starts from: one device, workplace 2 with a user, domain and
// password, three slots, and the service off.
const char* kStored = R"({
    "Devices" : [ { "Path" : "/sys/devices/pci0000:00/0000:00:02.0", "StationsMask" : 2 } ],
    "Terminals" : [
        { "index" : 2, "DefaultUserName" : "anna", "DefaultDomainName" : "office", "DefaultPassword" : "s3cret" }
    ],
    "MaxTerminals" : 3,
    "ServiceEnabled" : 0
})";

class EngineService : public ::testing::Test {
protected:
    void SetUp() override {
        enterTestFolder();
        settingsFile = fs::path(std::getenv("MORVSVC_CONFIG_DIR")) / "morvqv_settings.json";
        // The file is written before the service starts, so the service serves this content.
        std::ofstream(settingsFile) << kStored;
        service = std::make_unique<ServiceProcess>();
        // If the service never serves, the test stops here and the message shows the service's
        // output.
        ASSERT_TRUE(service->waitUntilServing()) << service->process().output();
    }
    void TearDown() override {
        // OqvStatus is reset to all zeros, so the next test's status checks start from nothing.
        OqvUninitialize();
        OqvStatus = {};
    }

    // Reads the file afresh on each call; on a parse failure it records a failure and returns a
    // null JSON value.
    boost::json::value stored() const {
        std::ifstream in(settingsFile);
        const auto value = parseConfigText(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_TRUE(value);
        return value ? *value : boost::json::value{};
    }
    static ORVEL_TERMINAL* terminal(unsigned index) {
        for (ORVEL_TERMINAL* t = TerminalsList; t; t = t->Next) {
            if (t->index == index) {
                return t;
            }
        }
        return nullptr;
    }
    // EnableServices needs a device list; the enumerators are not part of this test.
    void addHubRecord() {
        // StationsMask 7 sets bits 0..2, which are workplaces 1 to 3. Later it is saved as the
        // second Devices entry.
        ORVEL_DEVICE* hub = morvqvAllocateOrvelDevice("hub", "/sys/devices/pci0000:00/usb1", nullptr, 0);
        hub->ClassGuid = UUID_DEVINTERFACE_USB_HUB;
        hub->StationsMask = 7;
        appendNewOrvelDevicesToFullList(hub);
    }

    LogindStandin logind;
    std::unique_ptr<ServiceProcess> service;
    fs::path settingsFile;
};

}  // namespace

TEST_F(EngineService, InitializeLoadsTheStoredWorkplaces) {
    EXPECT_EQ(OqvInitialize(nullptr), 1);
    EXPECT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED);
    EXPECT_EQ(OqvStatus.ServiceEnabled, 0);
    std::vector<unsigned> indexes;
    for (ORVEL_TERMINAL* t = TerminalsList; t; t = t->Next) {
        indexes.push_back(t->index);
    }
    // Only workplace 2 is stored, but MaxTerminals 3 yields records 1, 2 and 3.
    ASSERT_EQ(indexes, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_STREQ(terminal(2)->DefaultUserName, "anna");
    EXPECT_STREQ(terminal(2)->DefaultDomainName, "office");
    // Automatic login needs no password: a stored one is not handed on.
    EXPECT_STREQ(terminal(2)->DefaultPassword, "");
    // Workplace 1 never had a password stored.
    EXPECT_STREQ(terminal(1)->DefaultPassword, "");
}

TEST_F(EngineService, ApplyWritesTheEditsAndDropsEveryPassword) {
    OqvInitialize(nullptr);
    ASSERT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED);
    ORVEL_TERMINAL* first = terminal(1);
    ORVEL_TERMINAL* third = terminal(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    // The edits are written straight into the engine's records before ApplySettings saves them.
    std::strcpy(first->DefaultUserName, "bob");
    std::strcpy(third->DefaultPassword, "new-pass");
    bool needReboot = false;
    // 0 means the save succeeded.
    EXPECT_EQ(ApplySettings(&needReboot), 0);
    EXPECT_TRUE(needReboot);

    const auto file = stored();
    const auto& terminals = file.at("Terminals").as_array();
    ASSERT_EQ(terminals.size(), 3u);
    EXPECT_EQ(jsonStringOr(terminals[0], "DefaultUserName", ""), "bob");
    // The one stored before and one a caller wrote into a record alike.
    for (const auto& entry : terminals) {
        // A default of "?" tells a missing key apart from an empty one: each entry must carry the
        // key with an empty value.
        EXPECT_EQ(jsonStringOr(entry, "DefaultPassword", "?"), "");
    }
    EXPECT_EQ(jsonUnsignedOr(file, "MaxTerminals", 0), 3u);
    EXPECT_EQ(file.at("Devices").at(0).at("Path").as_string(), "/sys/devices/pci0000:00/0000:00:02.0");

    // Loading again checks what was saved: the new name survives and the password does not.
    OqvInitialize(nullptr);
    ASSERT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_LOADED);
    EXPECT_STREQ(terminal(3)->DefaultPassword, "");
    EXPECT_STREQ(terminal(1)->DefaultUserName, "bob");
}

TEST_F(EngineService, EnablingWithARebootSavesAndAsksLogind) {
    OqvInitialize(nullptr);
    // Fails while no device record exists, and the file keeps ServiceEnabled 0. A default of 9
    // shows a missing key.
    EXPECT_FALSE(EnableServices(true, true));  // no device list yet
    EXPECT_EQ(jsonUnsignedOr(stored(), "ServiceEnabled", 9), 0u);

    addHubRecord();
    EXPECT_TRUE(EnableServices(true, true));
    const auto file = stored();
    EXPECT_EQ(jsonUnsignedOr(file, "ServiceEnabled", 9), 1u);
    // The appended hub becomes Devices[1] together with its mask.
    EXPECT_EQ(jsonUnsignedOr(file.at("Devices").at(1), "StationsMask", 0), 7u);
    // Exactly one Reboot call reaches logind; since that reboot is taken, RebootPending stays 0.
    EXPECT_EQ(logind.control().calls("Reboot").size(), 1u);
    EXPECT_EQ(OqvStatus.ServiceEnabled, 1);
    EXPECT_EQ(OqvStatus.RebootPending, 0);
}

// The status block follows every switch at once: the control program shows
// the mode from it.
TEST_F(EngineService, SwitchingWithoutARebootMarksItPending) {
    OqvInitialize(nullptr);
    addHubRecord();
    ASSERT_EQ(OqvStatus.ServiceEnabled, 0);
    // Switching on without a reboot changes the status at once and marks a reboot pending.
    EXPECT_TRUE(EnableServices(true, false));
    EXPECT_EQ(OqvStatus.ServiceEnabled, 1);
    EXPECT_EQ(OqvStatus.RebootPending, 1);
    EXPECT_EQ(jsonUnsignedOr(stored(), "ServiceEnabled", 9), 1u);
    // Switching back off saves 0 but leaves the pending mark.
    EXPECT_TRUE(EnableServices(false, false));
    EXPECT_EQ(OqvStatus.ServiceEnabled, 0);
    EXPECT_EQ(OqvStatus.RebootPending, 1);
    EXPECT_EQ(jsonUnsignedOr(stored(), "ServiceEnabled", 9), 0u);
    EXPECT_TRUE(logind.control().calls("Reboot").empty());
}

// A switch without a reboot leaves one pending, and nothing clears it: a
// reboot that logind takes brings the machine down anyway.
TEST_F(EngineService, APendingRebootIsSetAndNeverCleared) {
    OqvInitialize(nullptr);
    addHubRecord();
    ASSERT_TRUE(EnableServices(true, false));
    ASSERT_EQ(OqvStatus.RebootPending, 1);
    // Reboot now fails with an error, so EnableServices fails and the pending mark stays.
    logind.control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    EXPECT_FALSE(EnableServices(false, true));
    EXPECT_EQ(OqvStatus.RebootPending, 1);
    // With empty arguments the next Reboot goes through, as the true result below shows.
    logind.control().failCall("Reboot", "", "");
    EXPECT_TRUE(EnableServices(false, true));
    EXPECT_EQ(OqvStatus.RebootPending, 1);
    // Both the failed and the accepted attempt reached logind.
    EXPECT_EQ(logind.control().calls("Reboot").size(), 2u);
}

TEST_F(EngineService, AFailedRebootLeavesTheModeAsItWas) {
    OqvInitialize(nullptr);
    addHubRecord();
    logind.control().failCall("Reboot", "org.freedesktop.login1.OperationInProgress", "busy");
    // A refused reboot makes the whole switch fail: the file and the status both keep the service
    // off.
    EXPECT_FALSE(EnableServices(true, true));
    EXPECT_EQ(jsonUnsignedOr(stored(), "ServiceEnabled", 9), 0u);
    EXPECT_EQ(OqvStatus.ServiceEnabled, 0);
    EXPECT_EQ(OqvStatus.RebootPending, 0);
}

TEST_F(EngineService, WithTheServiceGoneNothingIsSavedAndNothingBreaks) {
    OqvInitialize(nullptr);
    addHubRecord();
    // Waiting after SIGKILL ensures that every call below finds no service.
    service->process().signal(SIGKILL);
    service->process().wait();
    // Snapshot of the settings file, compared at the end to show that nothing was written.
    const std::string before = [&] {
        std::ifstream in(settingsFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    // Seeded true to check that a failed save clears it.
    bool needReboot = true;
    EXPECT_NE(ApplySettings(&needReboot), 0);
    EXPECT_FALSE(needReboot);
    EXPECT_FALSE(EnableServices(true, false));
    EXPECT_EQ(OqvStatus.RebootPending, 0);

    // Initialising still reports 1 even though the settings cannot be loaded.
    EXPECT_EQ(OqvInitialize(nullptr), 1);
    EXPECT_EQ(OqvStatus.SettingsState, OQV_SETTINGS_FAILED);
    EXPECT_FALSE(EnableServices(true, false));
    std::ifstream in(settingsFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}
