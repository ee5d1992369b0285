/*
 * Drives OrvelqvLibRealImplementation against the linked fake engine, whose control functions set
 * up answers and record calls, and checks that each bound entry point passes arguments and results
 * through unchanged. The SingletonTest fixture installs a bound engine as the singleton so that
 * status-based helpers can be tested by writing the shared OqvStatus block directly. The
 * StartedStations tests cover how logind seat names become a station mask and a padded map string.
 * The fake is reset before and after every binding test, so call counts and queued devices start
 * from zero.
 */
#include "FakeEngineControl.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/LoginSeats.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/engine/TerminalsCount.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

// The fake's own objects: this program links it, and the binding loads the
// very same library file, so both see one engine.
extern "C" OQV_STATUS OqvStatus;

namespace {

const QString kFakeDir = QStringLiteral(ORVEL_FAKE_ENGINE_DIR);

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override { fakeEngineReset(); }
    void TearDown() override { fakeEngineReset(); }
};

TEST_F(BindingTest, ForwardsEveryOperationToTheEngine) {
    OrvelqvLibRealImplementation engine(kFakeDir);
    ASSERT_TRUE(engine.initialize());

    // The binding hands out the address of the engine's own exported status block, not a copy.
    EXPECT_EQ(engine.OqvStatus(), &OqvStatus);

    EXPECT_TRUE(engine.OqvInitialize(&engineAdminCallback));
    EXPECT_EQ(fakeEngineAdminCallback(), &engineAdminCallback);

    fakeEngineSetTerminals(3);
    ASSERT_NE(engine.TerminalsList(), nullptr);
    // Three terminals are linked through Next, and the third one carries index 3.
    EXPECT_EQ(engine.TerminalsList()->Next->Next->index, 3u);

    // The list head is read at each call, not once at binding time.
    EXPECT_EQ(engine.DeviceListFirst(), nullptr);
    ORVEL_DEVICE* keyboard = fakeEngineNewDevice("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", "/sys/kbd", 1);
    ORVEL_DEVICE* mouse = fakeEngineNewDevice("UUID_DEVINTERFACE_MOUSE", "Mouse", "/sys/mouse", 1);
    fakeEngineQueueAdded(keyboard);
    fakeEngineQueueAdded(mouse);
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    // Two devices are queued, but this first query reports only the keyboard as added, and it
    // becomes the list head.
    EXPECT_TRUE(engine.QueryDeviceListUpdates(&added, &removed));
    EXPECT_EQ(added, keyboard);
    EXPECT_EQ(removed, nullptr);
    EXPECT_EQ(engine.DeviceListFirst(), keyboard);

    fakeEngineQueueRemoved(keyboard);
    EXPECT_TRUE(engine.QueryDeviceListUpdates(&added, &removed));
    EXPECT_EQ(removed, keyboard);
    // With the keyboard removed, the mouse is now at the head of the list.
    EXPECT_EQ(engine.DeviceListFirst(), mouse);
    engine.OqvLocalFree(removed);
    EXPECT_EQ(fakeEngineFreedCount(), 1);

    // The validator accepts only mask 1. On acceptance ValidateSettings returns null and clears
    // needReboot; on rejection it returns the offending device. A null needReboot pointer is
    // allowed.
    fakeEngineSetValidator([](const ORVEL_DEVICE*, uint32_t mask) { return mask == 1; });
    bool needReboot = true;
    EXPECT_EQ(engine.ValidateSettings(mouse, 1, &needReboot), nullptr);
    EXPECT_FALSE(needReboot);
    const ORVEL_DEVICE* rejected = engine.ValidateSettings(mouse, 2, nullptr);
    ASSERT_NE(rejected, nullptr);
    EXPECT_STREQ(rejected->Path, "/sys/mouse");
    uint32_t validatedMask = 0;
    EXPECT_EQ(fakeEngineLastValidated(&validatedMask), mouse);
    EXPECT_EQ(validatedMask, 2u);

    fakeEngineSetApplyResult(7, true);
    needReboot = false;
    // Both the engine's result code and its reboot flag come through unchanged.
    EXPECT_EQ(engine.ApplySettings(&needReboot), 7);
    EXPECT_TRUE(needReboot);

    fakeEngineSetEnableResult(false);
    // The engine's refusal is returned, and both flags still reach it as passed.
    EXPECT_FALSE(engine.EnableServices(true, true));
    bool enable = false;
    bool reboot = false;
    fakeEngineLastEnableServices(&enable, &reboot);
    EXPECT_TRUE(enable);
    EXPECT_TRUE(reboot);

    fakeEngineSetTickCount(1234);
    EXPECT_EQ(engine.OqvGetTickCount(), 1234u);

    // Support info is null until the fake has some; the buffer returned afterwards is freed
    // through the engine, which makes the second counted free.
    EXPECT_EQ(engine.GetSuppInfoBuffer(), nullptr);
    fakeEngineSetSuppInfo("support text");
    void* info = engine.GetSuppInfoBuffer();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(static_cast<const char*>(info), "support text");
    engine.OqvLocalFree(info);
    EXPECT_EQ(fakeEngineFreedCount(), 2);

    EXPECT_EQ(engine.OqvGetSetPathCaps(nullptr), 0);
    EXPECT_EQ(fakeEngineCallCount("OqvGetSetPathCaps"), 1);

    // Indication is the engine's: each call reaches it as made, answer included.
    EXPECT_EQ(engine.IndicateDevice(mouse, true), 0);
    fakeEngineSetIndicatable(mouse);
    EXPECT_EQ(engine.IndicateDevice(mouse, false), 1);
    bool on = true;
    EXPECT_EQ(fakeEngineLastIndicated(&on), mouse);
    EXPECT_FALSE(on);
    // A null device is forwarded as well, which makes the third call counted.
    engine.IndicateDevice(nullptr, false);
    EXPECT_EQ(fakeEngineLastIndicated(&on), nullptr);
    EXPECT_EQ(fakeEngineCallCount("IndicateDevice"), 3);

    engine.OqvUninitialize();
    EXPECT_EQ(fakeEngineCallCount("OqvUninitialize"), 1);
    // After uninitialising, the list head reads null again, and no pointer was freed that the
    // engine had not handed out.
    EXPECT_EQ(engine.DeviceListFirst(), nullptr);
    EXPECT_EQ(fakeEngineBadFreeCount(), 0);
}

TEST_F(BindingTest, AdminCallsReachTheCallbackAndAreLogged) {
    OrvelqvLibRealImplementation engine(kFakeDir);
    ASSERT_TRUE(engine.initialize());
    QtMessageCapture capture;
    // Without a callback the engine answers 1.
    std::uint32_t data = 0;
    EXPECT_EQ(engine.OqvCallAdminI(AdminContextResetSettings, &data, sizeof data), 1);

    // From here on, each context reaches the registered callback, and it answers 22 both through
    // the binding and when called directly.
    engine.OqvInitialize(&engineAdminCallback);
    for (std::uint32_t context : {AdminContextStartStations, AdminContextInputSwitchHotKey, AdminContextResetSettings}) {
        EXPECT_EQ(engine.OqvCallAdminI(context, &data, sizeof data), 22) << context;
        EXPECT_EQ(engineAdminCallback(context, nullptr, 0), 22) << context;
    }
    // Log lines are counted by the context number they carry.
    EXPECT_EQ(capture.count(QStringLiteral("\"OrvelqvLibRealImplementation::OqvCallAdminI context=21\"")), 2);
    EXPECT_EQ(capture.count(QStringLiteral("\"OrvelqvLibRealImplementation::OqvCallAdminI context=3\"")), 1);
}

class SingletonTest : public BindingTest {
protected:
    // The engine is created on the heap and given to the singleton; TearDown restores the previous
    // instance.
    void SetUp() override {
        BindingTest::SetUp();
        auto* engine = new OrvelqvLibRealImplementation(kFakeDir);
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
    }
    void TearDown() override {
        OrvelqvLibSingleton::restoreInstance();
        // Puts back the default workplace count of 12, because tests here change it.
        setTerminalsCount(12);
        BindingTest::TearDown();
    }
};

TEST_F(SingletonTest, StationsCanStartOnlyWhenEnabledAndInAStartableState) {
    struct Case {
        uint8_t serviceEnabled;
        int32_t engineState;
        bool canStart;
    };
    // Among the tried values, stations can start only when the service is enabled and the engine
    // state is 0 or 3.
    const Case cases[] = {
        {0, 0, false}, {0, 3, false}, {1, 0, true}, {1, 1, false}, {1, 2, false}, {1, 3, true}, {1, 4, false},
    };
    for (const Case& c : cases) {
        OqvStatus.ServiceEnabled = c.serviceEnabled;
        OqvStatus.EngineState = c.engineState;
        EXPECT_EQ(OrvelqvLibSingleton::canStartStations(), c.canStart) << int(c.serviceEnabled) << "/" << c.engineState;
    }
}

TEST_F(SingletonTest, TerminalNumberAndDirectServiceSwitchUseTheStatusBlock) {
    OqvStatus.TerminalNumber = 5;
    EXPECT_EQ(currentTerminalNumber(), 5);
    OqvStatus.RebootPending = 1;
    // Switching the service on directly writes ServiceEnabled into the status block and clears
    // RebootPending.
    EXPECT_TRUE(OrvelqvLibSingleton::getInstance()->setServiceEnabledDirect(true));
    EXPECT_EQ(OqvStatus.ServiceEnabled, 1);
    EXPECT_EQ(OqvStatus.RebootPending, 0);
}

TEST(StartedStations, MaskFollowsLogindSeats) {
    // "seatN" sets bit N for N in 0..31. For example seat1, seat0, seat7, seat3 give 2|1|0x80|8 =
    // 0x8b. A number past 31, a leading zero, a missing or trailing-garbage number, or a capital S
    // sets no bit.
    const std::pair<QStringList, std::uint32_t> cases[] = {
        {{}, 0u},
        {{"seat0"}, 1u},
        {{"seat0", "seat2"}, 5u},
        {{"seat1", "seat0", "seat7", "seat3"}, 0x8bu},
        {{"seat31"}, 0x80000000u},
        {{"seat32", "seat01", "seat", "seat-extra", "seat1x", "Seat0"}, 0u},
    };
    for (const auto& [seats, mask] : cases)
        EXPECT_EQ(LoginSeats::stationsMask(seats), mask) << seats.join(',').toStdString();
}

TEST(StartedStations, MapIsPaddedToTheWorkplaceCount) {
    OrvelqvLibRealImplementation engine(kFakeDir);
    struct Case {
        QStringList seats;
        int workplaces;
        const char* map;
    };
    const QStringList eightSeats = {"seat0", "seat1", "seat2", "seat3", "seat4", "seat5", "seat6", "seat7"};
    // The map has one character per station, with seat0 as the last character ("0101" for seat0
    // and seat2). It is padded on the left with zeros up to the workplace count, and it is never
    // cut shorter than the seats give.
    const Case cases[] = {
        {eightSeats, 4, "11111111"},
        {eightSeats, 8, "11111111"},
        {eightSeats, 12, "000011111111"},
        {{"seat0", "seat2"}, 4, "0101"},
        {{}, 4, "0000"},
    };
    for (const Case& c : cases) {
        // The seat source replaces the logind lookup, so each case sets its own seats.
        engine.setSeatSource([&c] { return c.seats; });
        setTerminalsCount(c.workplaces);
        EXPECT_EQ(engine.getStartedStationsMap(), QString::fromLatin1(c.map)) << c.workplaces;
    }
    setTerminalsCount(12);
}

TEST(StartedStations, StartingNeedsARebootSoNothingStarts) {
    OrvelqvLibRealImplementation engine(kFakeDir);
    QtMessageCapture capture;
    // StartStations only logs the bypass pair and reports failure, and it leaves no core error
    // message.
    EXPECT_FALSE(engine.StartStations(0x3));
    EXPECT_EQ(capture.messages(),
              QStringList({QStringLiteral("orvel_BYPASS_LOG StartStations"), QStringLiteral("orvel_BYPASS_RET StartStations")}));
    EXPECT_FALSE(engine.getCoreErrorMessage(true).has_value());
}

}  // namespace
