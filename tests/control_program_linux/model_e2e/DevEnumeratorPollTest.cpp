// The enumerator's first fill, its 1000 ms poll, its activity refresh and its
// questions to the engine, against the fake engine.

#include "FakeEngineFixture.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"

#include <QObject>

#include <string>
#include <vector>

namespace {

// Every sigDevAdded and sigDevRemoved, in the order they came.
struct Announcement {
    // The flag of sigDevAdded; removals always log it as false.
    char kind;  // '+' added, '-' removed
    DevIfcPtr dev;
    bool flash;
};

// Records the enumerator singleton's signals while the log is alive. The lambdas capture this, so
// the destructor must disconnect them before the object goes away.
class AnnouncementLog {
public:
    AnnouncementLog() {
        DevEnumerator* enumerator = DevEnumerator::instance();
        added_ = QObject::connect(enumerator, &DevEnumerator::sigDevAdded,
                                  [this](DevIfcPtr dev, bool flash) { log.push_back({'+', dev, flash}); });
        removed_ = QObject::connect(enumerator, &DevEnumerator::sigDevRemoved,
                                    [this](DevIfcPtr dev) { log.push_back({'-', dev, false}); });
    }
    ~AnnouncementLog() {
        QObject::disconnect(added_);
        QObject::disconnect(removed_);
    }
    // "+name" / "-name" per announcement, "+!name" when flashed.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Announcement& a : log) {
            // A flashed addition of "hub" gives "+!hub". A null device is written as "<null>"
            // rather than dereferenced.
            const QString mark = QString(QLatin1Char(a.kind)) + (a.flash ? QStringLiteral("!") : QString());
            result.push_back((mark + (a.dev ? a.dev->name() : QStringLiteral("<null>"))).toStdString());
        }
        return result;
    }
    std::vector<Announcement> log;

private:
    QMetaObject::Connection added_;
    QMetaObject::Connection removed_;
};

// Turns C-string literals into std::string so they compare directly with names().
std::vector<std::string> expected(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

class PollTest : public FakeEngineFixture {
protected:
    void SetUp() override {
        FakeEngineFixture::SetUp();
        // Past the first fill, which needs a record on the engine's list.
        addRecord("UUID_DEVINTERFACE_KEYBOARD", "seed", pathFor("seed"));
        // Does the first fill here, so every later checkDevChanges in these tests is a poll.
        DevEnumerator::instance()->initDeviceList();
    }

    // A record the next poll reports as added.
    ORVEL_DEVICE* arriving(const char* classExportName, const char* name, ORVEL_DEVICE* parent = nullptr,
                           std::uint32_t address = 0) {
        // Makes a fake record whose path comes from pathFor(name), sets its parent and address,
        // and queues it to be reported as added by the next update query.
        ORVEL_DEVICE* record = fakeEngineNewDevice(classExportName, name, pathFor(name).toUtf8().constData(), 1);
        record->Parent = parent;
        record->Address = address;
        fakeEngineQueueAdded(record);
        return record;
    }
};

using FirstFill = FakeEngineFixture;

// The engine may list a device before the hub it hangs on.
TEST_F(FirstFill, AnnouncesEveryObjectOnceParentsFirstWithoutFlash) {
    ORVEL_DEVICE* hub = fakeEngineNewDevice("UUID_DEVINTERFACE_USB_HUB", "Hub", "/sys/ff/hub", 1);
    ORVEL_DEVICE* keyboard = fakeEngineNewDevice("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", "/sys/ff/hub/kbd", 1);
    ORVEL_DEVICE* camera = fakeEngineNewDevice("UUID_DEVINTERFACE_VIDEO_CAPTURE", "Camera", "/sys/ff/cam", 1);
    ORVEL_DEVICE* mouse = fakeEngineNewDevice("UUID_DEVINTERFACE_MOUSE", "Mouse", "/sys/ff/hub/mouse", 1);
    keyboard->Parent = hub;
    mouse->Parent = hub;
    // Queued with the keyboard ahead of its hub.
    for (ORVEL_DEVICE* record : {keyboard, camera, hub, mouse})
        fakeEngineQueueAdded(record);
    ORVEL_DEVICE* added = nullptr;
    ORVEL_DEVICE* removed = nullptr;
    // Drains the queue onto the engine's list, so the first fill below finds all four records
    // already listed.
    OrvelqvLibSingleton::getInstance()->QueryDeviceListUpdates(&added, &removed);

    AnnouncementLog log;
    QtMessageCapture quiet;
    DevEnumerator* enumerator = DevEnumerator::instance();
    // This call returns an empty list yet performs the fill: the three announcements below come
    // from it. The default call at the end returns the three objects.
    EXPECT_TRUE(enumerator->enumDevices(QUuid(), false).isEmpty());
    // The hub comes first even though it was queued after the keyboard. The camera gets no object,
    // and nothing is flashed.
    EXPECT_EQ(log.names(), expected({"+Hub", "+Keyboard", "+Mouse"}));
    const DevIfcPtr hubDev = enumerator->deviceFor(hub);
    ASSERT_TRUE(hubDev);
    EXPECT_EQ(enumerator->deviceFor(keyboard)->parentDevice(), hubDev);
    // The hub has both of its children: the keyboard and the mouse.
    EXPECT_EQ(qobject_cast<DevNodeIfc*>(hubDev.data())->children().size(), 2);
    EXPECT_EQ(enumerator->enumDevices(QUuid()).size(), 3);

    // The next call polls rather than filling again.
    enumerator->checkDevChanges();
    EXPECT_EQ(log.log.size(), 3u);
    // Two calls: the test's own drain and the poll. The first fill made none.
    EXPECT_EQ(fakeEngineCallCount("QueryDeviceListUpdates"), 2);
}

TEST_F(PollTest, RemovalBeforeArrivalInOnePollEachRecordFreedOnce) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    ORVEL_DEVICE* first = arriving("UUID_DEVINTERFACE_KEYBOARD", "kbd");
    enumerator->checkDevChanges();
    const DevIfcPtr before = enumerator->deviceFor(first);
    ASSERT_TRUE(before);

    // The same device leaves and comes back between two polls.
    AnnouncementLog log;
    // The removal and the re-arrival of the same key reach a single poll.
    fakeEngineQueueRemoved(first);
    ORVEL_DEVICE* again = arriving("UUID_DEVINTERFACE_KEYBOARD", "kbd");
    const int freesBefore = fakeEngineCallCount("OqvLocalFree");
    enumerator->checkDevChanges();

    // The removal is announced first; the arrival after it is flashed, because it comes after the
    // first fill.
    ASSERT_EQ(log.log.size(), 2u);
    EXPECT_EQ(log.log[0].kind, '-');
    EXPECT_EQ(log.log[0].dev, before);
    EXPECT_EQ(log.log[1].kind, '+');
    EXPECT_TRUE(log.log[1].flash);
    const DevIfcPtr after = enumerator->deviceFor(again);
    EXPECT_EQ(log.log[1].dev, after);
    EXPECT_NE(after, before);
    EXPECT_TRUE(before->removed());
    // The old object never reaches the new record of its key.
    EXPECT_EQ(before->orvelDevice(), nullptr);
    EXPECT_EQ(after->orvelDevice(), again);
    // Exactly one record was freed during this poll: the old one. The fake reports no bad frees
    // and nothing outstanding.
    EXPECT_EQ(fakeEngineCallCount("OqvLocalFree") - freesBefore, 1);
    EXPECT_EQ(fakeEngineBadFreeCount(), 0);
    EXPECT_EQ(fakeEngineOutstandingCount(), 0);
}

TEST_F(PollTest, HubAndChildrenArriveAndLeaveTogether) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    AnnouncementLog log;
    ORVEL_DEVICE* hub = fakeEngineNewDevice("UUID_DEVINTERFACE_USB_HUB", "hub", pathFor("hub").toUtf8().constData(), 1);
    // Port count on the hub record, checked through the node below.
    hub->u.Hub.NumberOfPorts = 4;
    // The child is reported before its hub.
    ORVEL_DEVICE* keyboard = arriving("UUID_DEVINTERFACE_KEYBOARD", "hub-kbd", hub, 1);
    fakeEngineQueueAdded(hub);
    ORVEL_DEVICE* mouse = arriving("UUID_DEVINTERFACE_MOUSE", "hub-mouse", hub, 3);
    enumerator->checkDevChanges();
    // The hub is announced before its children, and all three are flashed.
    EXPECT_EQ(log.names(), expected({"+!hub", "+!hub-kbd", "+!hub-mouse"}));
    const DevIfcPtr hubDev = enumerator->deviceFor(hub);
    ASSERT_TRUE(hubDev);
    auto* node = qobject_cast<DevNodeIfc*>(hubDev.data());
    EXPECT_EQ(node->numOfPorts(), 4u);
    // Both children hang under the hub's node, keyboard first and mouse second.
    EXPECT_EQ(node->children(), (DevIfcList{enumerator->deviceFor(keyboard), enumerator->deviceFor(mouse)}));

    log.log.clear();
    const DevIfcPtr keyboardDev = enumerator->deviceFor(keyboard);
    // Removals are queued child, hub, child; the announcements below keep exactly that order.
    for (ORVEL_DEVICE* record : {keyboard, hub, mouse})
        fakeEngineQueueRemoved(record);
    enumerator->checkDevChanges();
    EXPECT_EQ(log.names(), expected({"-hub-kbd", "-hub", "-hub-mouse"}));
    EXPECT_TRUE(hubDev->removed());
    EXPECT_TRUE(keyboardDev->removed());
    // The removed hub's node is left with no children, and its key is no longer found.
    EXPECT_TRUE(node->children().isEmpty());
    EXPECT_FALSE(enumerator->findDevice(hubDev->key()));
    // Each of the three records was freed once.
    EXPECT_EQ(fakeEngineFreedCount(), 3);
    EXPECT_EQ(fakeEngineBadFreeCount(), 0);
    EXPECT_EQ(fakeEngineOutstandingCount(), 0);
}

TEST_F(PollTest, DevicesWithoutObjectClassAreNeverAnnouncedButFreed) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    AnnouncementLog log;
    QtMessageCapture quiet;
    ORVEL_DEVICE* camera = arriving("UUID_DEVINTERFACE_VIDEO_CAPTURE", "camera");
    enumerator->checkDevChanges();
    // A camera has no object class: it is never announced and has no object.
    EXPECT_TRUE(log.log.empty());
    EXPECT_FALSE(enumerator->deviceFor(camera));

    fakeEngineQueueRemoved(camera);
    enumerator->checkDevChanges();
    EXPECT_TRUE(log.log.empty());
    // Its record is still freed when it leaves.
    EXPECT_EQ(fakeEngineFreedCount(), 1);
    EXPECT_EQ(fakeEngineOutstandingCount(), 0);
}

TEST_F(PollTest, OutputsAndMonitorsTakeOverWhatTheEngineChangedInPlace) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    ORVEL_DEVICE* out = arriving("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "out");
    // The output and the monitor share adapter index 77, which puts them on the same card.
    out->u.Display.AdapterIndex = 77;
    out->u.Display.OutputIndex = 1;
    ORVEL_DEVICE* monitor = arriving("UUID_DEVINTERFACE_MONITOR", "Old monitor");
    monitor->u.Monitor.AdapterIndex = 77;
    monitor->u.Monitor.OutputIndex = 1;
    monitor->u.Monitor.CurrentOutput = 1;
    // The current name points at the record's own name, so the first poll finds no change.
    monitor->u.Monitor.CurrentName = monitor->Name;
    enumerator->checkDevChanges();
    auto* display = qobject_cast<DisplayIfc*>(enumerator->deviceFor(out).data());
    const DevIfcPtr monitorDev = enumerator->deviceFor(monitor);
    ASSERT_TRUE(display && monitorDev);
    // The output takes its monitor's name: "<monitor> on <output>".
    EXPECT_EQ(display->name(), QStringLiteral("Old monitor on out"));

    char openName[] = "\\\\.\\DISPLAY7";
    char newName[] = "New monitor";
    // The engine's "current" fields change in place; the next poll copies them into the fields the
    // objects read.
    out->u.Display.CurrentOpenName = openName;
    monitor->u.Monitor.CurrentName = newName;
    enumerator->checkDevChanges();
    // OpenName has taken CurrentOpenName, and the record's Name has taken CurrentName.
    EXPECT_EQ(out->u.Display.OpenName, openName);
    EXPECT_EQ(display->windowsOpenName(), QString::fromLatin1(openName));
    EXPECT_EQ(monitor->Name, newName);
    EXPECT_EQ(monitorDev->name(), QStringLiteral("New monitor"));
    // The output's name follows the monitor's new name.
    EXPECT_EQ(display->name(), QStringLiteral("New monitor on out"));

    // The monitor moves to no output and loses its name.
    monitor->u.Monitor.CurrentName = nullptr;
    monitor->u.Monitor.CurrentOutput = 0;
    enumerator->checkDevChanges();
    // With CurrentOutput 0 the monitor is on no output, and with no current name it takes the
    // standard name for its class.
    EXPECT_EQ(qobject_cast<MonitorIfc*>(monitorDev.data())->displayIndex(), 0);
    EXPECT_EQ(monitorDev->name(), DevIfc::standardName(monitorDev->classGuid(), true));
    EXPECT_FALSE(display->hasMonitors(true));
    // The records must not point at the test's arrays once it ends.
    out->u.Display.OpenName = out->u.Display.CurrentOpenName = nullptr;
    monitor->Name = nullptr;
}

TEST_F(PollTest, ActivityFollowsTheLastActivityTick) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    ORVEL_DEVICE* record = arriving("UUID_DEVINTERFACE_MOUSE", "mouse");
    enumerator->checkDevChanges();
    const DevIfcPtr dev = enumerator->deviceFor(record);
    struct Case {
        std::uint32_t now, last;
        bool active;
    };
    // Traced: active means at most 4 ticks ago, counted with 32-bit wrap. For 2 − 0xFFFFFFFE the
    // result is 4, which is active. For 0xFFFFFFFD the result is 5, which is too old, the same as
    // 100 − 95.
    const Case cases[] = {
        {100, 0, false},         // never active
        {100, 96, true},         {100, 100, true},
        {100, 95, false},        // 5 ticks ago is too long
        {2, 0xFFFFFFFEu, true},  // across the counter's wrap
        {2, 0xFFFFFFFDu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " " << c.last);
        // The fake clock the activity check compares each record's tick against.
        fakeEngineSetTickCount(c.now);
        record->LastActivityTick = c.last;
        enumerator->checkDevActivity();
        EXPECT_EQ(dev->active(), c.active);
    }
}

// The activity poll keeps each record's object from one run to the next: it
// follows the objects that came and went since, and never reads a record
// that went (AddressSanitizer watches the freed ones). Only input devices
// have activity of their own: a hub lights through the devices below it.
TEST_F(PollTest, ActivityFollowsDevicesThatCameAndWentBetweenPolls) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    fakeEngineSetTickCount(100);
    ORVEL_DEVICE* mouse = arriving("UUID_DEVINTERFACE_MOUSE", "mouse");
    ORVEL_DEVICE* keyboard = arriving("UUID_DEVINTERFACE_KEYBOARD", "keyboard");
    enumerator->checkDevChanges();
    const DevIfcPtr mouseDev = enumerator->deviceFor(mouse);
    const DevIfcPtr keyboardDev = enumerator->deviceFor(keyboard);
    // Only the mouse acted recently: 1 tick before 100.
    mouse->LastActivityTick = 99;
    enumerator->checkDevActivity();
    ASSERT_TRUE(mouseDev->active());
    ASSERT_FALSE(keyboardDev->active());

    // The mouse goes; the keyboard leaves and comes back as a new object;
    // a gamepad and a hub arrive.
    fakeEngineQueueRemoved(mouse);
    fakeEngineQueueRemoved(keyboard);
    ORVEL_DEVICE* keyboardAgain = arriving("UUID_DEVINTERFACE_KEYBOARD", "keyboard");
    ORVEL_DEVICE* gamepad = arriving("UUID_DEVINTERFACE_HID", "gamepad");
    ORVEL_DEVICE* hub = arriving("UUID_DEVINTERFACE_USB_HUB", "hub");
    enumerator->checkDevChanges();
    const DevIfcPtr keyboardAgainDev = enumerator->deviceFor(keyboardAgain);
    const DevIfcPtr gamepadDev = enumerator->deviceFor(gamepad);
    const DevIfcPtr hubDev = enumerator->deviceFor(hub);
    ASSERT_NE(keyboardAgainDev, keyboardDev);
    // 2 and 3 ticks ago: recent for the keyboard and the gamepad, but not enough to light the hub.
    keyboardAgain->LastActivityTick = 98;
    gamepad->LastActivityTick = 97;
    hub->LastActivityTick = 97;
    enumerator->checkDevActivity();
    EXPECT_TRUE(keyboardAgainDev->active());
    EXPECT_TRUE(gamepadDev->active());
    EXPECT_FALSE(hubDev->active());
    // The old keyboard object is not touched by the new record's activity.
    EXPECT_FALSE(keyboardDev->active());
    // Gone from the engine's list, the mouse is polled no more.
    EXPECT_TRUE(mouseDev->active());

    // At 200, ticks 97 and 98 are far too old, so both objects go inactive.
    fakeEngineSetTickCount(200);
    enumerator->checkDevActivity();
    EXPECT_FALSE(keyboardAgainDev->active());
    EXPECT_FALSE(gamepadDev->active());
}

// A validator that refuses any mask containing bit 2 (workplace 2) and accepts all others; the
// record is ignored.
bool refuseWorkplace2(const ORVEL_DEVICE*, std::uint32_t mask) { return (mask & 2u) == 0; }

TEST_F(PollTest, StationMaskCheckLeavesTheRecordAsItWas) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    ORVEL_DEVICE* record = arriving("UUID_DEVINTERFACE_KEYBOARD", "kbd");
    enumerator->checkDevChanges();
    const DevIfcPtr dev = enumerator->deviceFor(record);
    fakeEngineSetValidator(&refuseWorkplace2);

    // Starts true so the test can see the call write false.
    bool needReboot = true;
    EXPECT_TRUE(enumerator->checkStationMask(dev, 4u, false, &needReboot));
    EXPECT_FALSE(needReboot);
    std::uint32_t validatedMask = 0;
    // The validator was asked about this very record, with the mask that was checked.
    EXPECT_EQ(fakeEngineLastValidated(&validatedMask), record);
    EXPECT_EQ(validatedMask, 4u);
    EXPECT_FALSE(enumerator->checkStationMask(dev, 2u, false));
    // After an accepted and a refused check, the record's mask still reads 1.
    EXPECT_EQ(record->StationsMask, 1u);

    // With the flag true, mask 2 passes. The validator saw no record and a mask of 4095, which
    // covers all 12 workplaces.
    EXPECT_TRUE(enumerator->checkStationMask(dev, 2u, true));
    EXPECT_EQ(fakeEngineLastValidated(&validatedMask), nullptr);
    EXPECT_EQ(validatedMask, 4095u);

    // Gone from the engine: nothing to ask about.
    fakeEngineQueueRemoved(record);
    enumerator->checkDevChanges();
    // From here on the engine must not be asked at all.
    const int asked = fakeEngineCallCount("ValidateSettings");
    EXPECT_FALSE(enumerator->checkStationMask(dev, 4u, false));
    // Both a removed device and a null pointer are refused without asking the engine.
    EXPECT_FALSE(enumerator->checkStationMask(nullptr, 4u, false));
    EXPECT_EQ(fakeEngineCallCount("ValidateSettings"), asked);
}

TEST_F(PollTest, ConflictsTextNamesTheKnownDevicesOfTheChain) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    ORVEL_DEVICE* keyboard = arriving("UUID_DEVINTERFACE_KEYBOARD", "Keyboard A");
    ORVEL_DEVICE* mouse = arriving("UUID_DEVINTERFACE_MOUSE", "Mouse <b>");
    enumerator->checkDevChanges();

    // A chain as ValidateSettings hands it out: copies linked through Next.
    ORVEL_DEVICE unknown = *keyboard;
    unknown.Path = const_cast<char*>("/sys/not/mirrored");
    ORVEL_DEVICE second = *mouse;
    second.Next = nullptr;
    unknown.Next = &second;
    ORVEL_DEVICE first = *keyboard;
    first.Next = &unknown;

    // Each record that has an object gives "[name]", joined by newlines. The unknown middle record
    // is skipped, and "<b>" stays as written.
    EXPECT_EQ(enumerator->conflictsText(&first), QStringLiteral("[Keyboard A]\n[Mouse <b>]"));
    unknown.Next = nullptr;
    // A chain of only unknown records, or no chain at all, gives an empty string.
    EXPECT_EQ(enumerator->conflictsText(&unknown), QString());
    EXPECT_EQ(enumerator->conflictsText(nullptr), QString());
}

TEST_F(PollTest, DisplayAdapterCountFollowsArrivalsAndRemovals) {
    DevEnumerator* enumerator = DevEnumerator::instance();
    const unsigned before = enumerator->displayAdapterCount();
    ORVEL_DEVICE* out = arriving("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "out");
    out->u.Display.AdapterIndex = 78;
    // A monitor on adapter 78, the same card as the output.
    arriving("UUID_DEVINTERFACE_MONITOR", "monitor")->u.Monitor.AdapterIndex = 78;
    enumerator->checkDevChanges();
    // One more output; card 78 now holds it.
    EXPECT_EQ(enumerator->displayAdapterCount(), before + 1);
    const VideoCardPtr card = VideoCard::findOrCreate(78);
    EXPECT_EQ(card->displays().size(), 1);
    fakeEngineQueueRemoved(out);
    enumerator->checkDevChanges();
    EXPECT_EQ(enumerator->displayAdapterCount(), before);
    EXPECT_TRUE(card->displays().isEmpty());
    // Removing the output leaves the card's monitor in place.
    EXPECT_EQ(card->monitors().size(), 1);
}

}  // namespace
