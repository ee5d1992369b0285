/*
 * Exercises the device object base class and its factory, mostly without the enumerator.
 * createDevice picks a subclass from the class identifier. The tests then drive names,
 * descriptions, signals, activity and workplace masks directly on those objects. Parent links are
 * set by hand with setParentDevice, and hub child lists with addChildDevice. Fixture records are
 * used only where a test checks what an object finds in, or writes to, the engine's device list.
 */
#include "FakeEngineFixture.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/AudioIfc.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/HidIfc.h"
#include "model/KeyboardIfc.h"
#include "model/MicIfc.h"
#include "model/MonitorIfc.h"
#include "model/MouseIfc.h"
#include "model/Terminal.h"
#include "views/DevImage.h"

#include <QSignalSpy>

#include <memory>

using namespace DevClassIds;

namespace {

using DevIfcTest = FakeEngineFixture;

TEST_F(DevIfcTest, FactoryMakesTheClassOfEachIdentifier) {
    // One row per class identifier: the expected QObject class name, the "helpctx" property and
    // the start of the What's This text.
    struct Case {
        QUuid classGuid;
        const char* className;
        const char* helpContext;
        const char* whatsThisStart;
    };
    const Case cases[] = {
        {UUID_DEVINTERFACE_AUDIO_RENDER, "AudioIfc", "glo_devaudio", "<b>Sound card</b><br>Audio render device<br>"},
        {UUID_DEVINTERFACE_USB_HUB, "DevNodeIfc", "glo_devdevnode", "<b>USB hub</b><br>This class represents USB Hubs"},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "DisplayIfc", "glo_devdisplay", "<b>Display</b><br>This is display device"},
        {UUID_DEVINTERFACE_HID, "HidIfc", "glo_devhid", "<b>HID device</b><br>HID (human interface devices)<br>"},
        {UUID_DEVINTERFACE_KEYBOARD, "KeyboardIfc", "glo_devkeyboard", "<b>Keyboard</b><br>This class represents Keyboard"},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, "MicIfc", "glo_devmic", "<b>Microphone</b><br>Audio capture device<br>"},
        {UUID_DEVINTERFACE_MONITOR, "MonitorIfc", "glo_device", "<br><b>Device</b><br>Tooltip to device"},
        {UUID_DEVINTERFACE_MOUSE, "MouseIfc", "glo_devmouse", "<b>Mouse</b><br>This class represents Mouse devices"},
    };
    for (const Case& c : cases) {
        // Any key will do here; no record exists for it, so only class-level behaviour is checked.
        const QString key = c.classGuid.toString() + QStringLiteral("/sys/x");
        const DevIfcPtr dev = DevIfc::createDevice(c.classGuid, key);
        ASSERT_TRUE(dev) << c.className;
        EXPECT_STREQ(dev->metaObject()->className(), c.className);
        EXPECT_EQ(dev->classGuid(), c.classGuid) << c.className;
        EXPECT_EQ(dev->key(), key);
        EXPECT_EQ(dev->property("helpctx").toString(), QString::fromLatin1(c.helpContext)) << c.className;
        EXPECT_TRUE(dev->whatsThisText().startsWith(QString::fromLatin1(c.whatsThisStart))) << c.className;
        // Every class's What's This text ends with the same legend line about devices shared by
        // all workplaces.
        EXPECT_TRUE(dev->whatsThisText().endsWith(QStringLiteral("Blue dots triangle - device shared for all workplaces")));
        // The picture is of the device's kind and belongs to the caller.
        std::unique_ptr<DevImage> image(dev->createImage(nullptr, false));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->classGuid(), c.classGuid) << c.className;
    }
    // Both a known class without an object type and a random identifier give a null object.
    EXPECT_FALSE(DevIfc::createDevice(UUID_DEVINTERFACE_VIDEO_CAPTURE, QStringLiteral("x")));
    EXPECT_FALSE(DevIfc::createDevice(QUuid::createUuid(), QStringLiteral("x")));
}

TEST_F(DevIfcTest, ClassNamesAndDescriptions) {
    // className gives the same text whatever the second argument is; classes without their own
    // name, video capture included, give "Unknown device".
    const std::pair<QUuid, const char*> names[] = {
        {COMPUTER_CLASS, "Computer"},          {UUID_DEVINTERFACE_DISPLAY_ADAPTER, "Display"},
        {UUID_DEVINTERFACE_KEYBOARD, "Keyboard"}, {UUID_DEVINTERFACE_MOUSE, "Mouse"},
        {UUID_DEVINTERFACE_MONITOR, "Monitor"}, {UUID_DEVINTERFACE_USB_HUB, "USB hub"},
        {UUID_DEVINTERFACE_HID, "HID device"}, {UUID_DEVINTERFACE_AUDIO_RENDER, "Sound card"},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE, "Microphone"}, {UUID_DEVINTERFACE_VIDEO_CAPTURE, "Unknown device"},
    };
    for (const auto& [guid, name] : names) {
        EXPECT_EQ(DevIfc::className(guid, true), QString::fromLatin1(name));
        EXPECT_EQ(DevIfc::className(guid, false), QString::fromLatin1(name));
    }
    // standardName puts "Standard " before the keyboard and HID names but gives the plain name for
    // a hub.
    EXPECT_EQ(DevIfc::standardName(UUID_DEVINTERFACE_KEYBOARD, true), QStringLiteral("Standard keyboard"));
    EXPECT_EQ(DevIfc::standardName(UUID_DEVINTERFACE_USB_HUB, true), QStringLiteral("USB hub"));
    EXPECT_EQ(DevIfc::standardName(UUID_DEVINTERFACE_HID, true), QStringLiteral("Standard HID device"));

    const DevIfcPtr keyboard = DevIfc::createDevice(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"));
    keyboard->setName(QStringLiteral("Two\nline\nkeyboard"));
    // description is "ClassName: name"; descriptionLine swaps each newline for ';' so the text
    // fits on one line.
    EXPECT_EQ(keyboard->description(), QStringLiteral("Keyboard: Two\nline\nkeyboard"));
    EXPECT_EQ(keyboard->descriptionLine(), QStringLiteral("Keyboard: Two;line;keyboard"));
    EXPECT_EQ(countBits(0), 0);
    // countBits counts set bits: 0x80000101 has bits 31, 8 and 0 set, which gives 3.
    EXPECT_EQ(countBits(0x80000101u), 3);
}

TEST_F(DevIfcTest, KeyTiesAnObjectToItsRecord) {
    ORVEL_DEVICE* record = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", pathFor("kbd"));
    const QString key = DevEnumerator::deviceKey(record);
    // The key is the class identifier's braced text, then "/", then the record's path.
    EXPECT_EQ(key, QStringLiteral("{884b96c3-56ef-11d1-bc8c-00a0c91405dd}/") + pathFor("kbd"));
    // An object without a stored record finds it in the engine's list.
    const DevIfcPtr dev = DevIfc::createDevice(UUID_DEVINTERFACE_KEYBOARD, key);
    EXPECT_EQ(dev->orvelDevice(), record);
    EXPECT_EQ(orvelDeviceOf(dev), record);
    // A null pointer gives a null record instead of a lookup.
    EXPECT_EQ(orvelDeviceOf(DevIfcPtr()), nullptr);
    dev->setRemoved();
    // A key with no matching record on the list gives no record.
    EXPECT_EQ(DevIfc::createDevice(UUID_DEVINTERFACE_KEYBOARD, key + QStringLiteral("x"))->orvelDevice(), nullptr);
    // After setRemoved the object cannot indicate, and indicate(true) reports failure.
    EXPECT_FALSE(dev->canIndicate());
    EXPECT_FALSE(dev->indicate(true));
    EXPECT_FALSE(dev->indicating());
}

TEST_F(DevIfcTest, SignalsOfTheBaseSetters) {
    const DevIfcPtr dev = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, QStringLiteral("m"));
    QSignalSpy removed(dev.data(), &DevIfc::sigRemoved);
    QSignalSpy state(dev.data(), &DevIfc::sigStateChanged);
    QSignalSpy names(dev.data(), &DevIfc::sigNameChanged);

    // Only the first setRemoved call emits sigRemoved.
    dev->setRemoved();
    dev->setRemoved();
    EXPECT_EQ(removed.count(), 1);
    // Setting 0 emits nothing, so a new object's state is already 0; setting 5 twice emits once.
    dev->setState(0);
    EXPECT_EQ(state.count(), 0);
    dev->setState(5);
    dev->setState(5);
    EXPECT_EQ(state.count(), 1);
    dev->setName(QString());
    dev->setName(QString());
    dev->setShortName(QStringLiteral("s"));
    dev->setPath(QStringLiteral("/p"));
    dev->setDevAddress(4);
    dev->setParentDevice(DevIfcPtr());
    dev->refreshTips();
    dev->setStationMask(2, false);
    // Eight setter calls give eight sigNameChanged signals. Unlike setState and setRemoved, these
    // setters also emit for an unchanged value (the second empty name) and for refreshTips.
    EXPECT_EQ(names.count(), 8);
    EXPECT_EQ(dev->devAddress(), 4u);
    // With false the own mask changes but no record is written (see the record test below).
    EXPECT_EQ(dev->ownStationMask(), 2u);
}

TEST_F(DevIfcTest, ActivityLightsTheHubsAbove) {
    const DevIfcPtr upper = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("u"));
    const DevIfcPtr lower = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("l"));
    const DevIfcPtr mouse = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, QStringLiteral("m"));
    lower->setParentDevice(upper);
    mouse->setParentDevice(lower);
    QSignalSpy upperActivity(upper.data(), &DevIfc::sigActivityChanged);

    // Activity climbs the parent links: both the lower and the upper hub turn active.
    mouse->setActivity(true);
    EXPECT_TRUE(lower->active());
    EXPECT_TRUE(upper->active());
    upper->setActivity(false);
    // Already active: nothing happens, the hubs above are not touched.
    mouse->setActivity(true);
    EXPECT_FALSE(upper->active());
    // The timer turns the mouse off; the upper hub is already off and stays off.
    mouse->slotTimer();
    EXPECT_FALSE(mouse->active());
    EXPECT_FALSE(upper->active());
    // Two changes on the upper hub: on through the mouse, then off through the direct call;
    // neither the repeated mouse call nor the timer adds one.
    EXPECT_EQ(upperActivity.count(), 2);
}

// A keyboard, a gamepad and a mouse on one hub, used in overlapping bursts:
// the hub, and the hub above it, stay in use while any of them is, and a
// device pulled out while in use leaves them to the others.
TEST_F(DevIfcTest, AHubIsInUseWhileAnyDeviceBelowItIs) {
    const DevIfcPtr upper = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("upper"));
    const DevIfcPtr hub = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("hub"));
    const DevIfcPtr keyboard = DevIfc::createDevice(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("keyboard"));
    const DevIfcPtr gamepad = DevIfc::createDevice(UUID_DEVINTERFACE_HID, QStringLiteral("gamepad"));
    const DevIfcPtr mouse = DevIfc::createDevice(UUID_DEVINTERFACE_MOUSE, QStringLiteral("mouse"));
    // Sets both sides of the link: the child's parent and the hub's child list.
    const auto plugInto = [](const DevIfcPtr& parent, const DevIfcPtr& child) {
        child->setParentDevice(parent);
        qobject_cast<DevNodeIfc*>(parent.data())->addChildDevice(child);
    };
    plugInto(upper, hub);
    for (const DevIfcPtr& dev : {keyboard, gamepad, mouse})
        plugInto(hub, dev);

    const struct {
        DevIfcPtr dev;
        bool on;
        bool hubActive;
    } steps[] = {
        {keyboard, true, true}, {gamepad, true, true}, {keyboard, false, true}, {mouse, true, true},
        {gamepad, false, true}, {keyboard, true, true}, {mouse, false, true},   {keyboard, false, false},
    };
    for (const auto& step : steps) {
        step.dev->setActivity(step.on);
        EXPECT_EQ(hub->active(), step.hubActive) << step.dev->key().toStdString() << " " << step.on;
        EXPECT_EQ(upper->active(), step.hubActive) << step.dev->key().toStdString() << " " << step.on;
    }

    gamepad->setActivity(true);
    mouse->setActivity(true);
    // Removing an active child drops it from the count; the keyboard is already off, so once the
    // mouse is removed too no active child is left, and both hubs go off.
    qobject_cast<DevNodeIfc*>(hub.data())->removeChildDevice(gamepad);
    EXPECT_TRUE(hub->active());
    qobject_cast<DevNodeIfc*>(hub.data())->removeChildDevice(mouse);
    EXPECT_FALSE(hub->active());
    EXPECT_FALSE(upper->active());
}

TEST_F(DevIfcTest, EffectiveMaskFollowsTheTopMostAssignedHub) {
    // upper hub -> lower hub -> keyboard and display output
    const DevIfcPtr upper = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("u"));
    const DevIfcPtr lower = DevIfc::createDevice(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("l"));
    const DevIfcPtr keyboard = DevIfc::createDevice(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"));
    const DevIfcPtr display = DevIfc::createDevice(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("d"));
    lower->setParentDevice(upper);
    keyboard->setParentDevice(lower);
    display->setParentDevice(lower);

    struct Case {
        int workplaces;
        std::uint32_t upper, lower, keyboard, display;
        std::uint32_t keyboardEffective, lowerEffective;
    };
    const Case cases[] = {
        {3, 7, 2, 1, 1, 2, 2},  // upper shared: the lower hub decides
        {3, 1, 2, 4, 4, 1, 1},  // upper assigned: it decides for everything below
        {3, 7, 7, 4, 2, 4, 7},  // every hub shared: own masks count
        {4, 7, 7, 1, 1, 7, 7},  // with a fourth workplace 7 is no longer "all"
        {4, 15, 15, 2, 1, 2, 15},
    };
    for (const Case& c : cases) {
        // The workplace count sets which mask means "all": 7 for three workplaces, 15 for four.
        setTerminalsCount(c.workplaces);
        upper->setStationMask(c.upper, false);
        lower->setStationMask(c.lower, false);
        keyboard->setStationMask(c.keyboard, false);
        display->setStationMask(c.display, false);
        // The effective mask goes up the parent links and takes the top-most hub whose own mask is
        // not "all". Where there is none, the device's own mask counts: in the third row that
        // gives the keyboard 4 and the lower hub 7.
        EXPECT_EQ(keyboard->stationMask(), c.keyboardEffective) << c.workplaces << "/" << c.upper << "/" << c.lower;
        EXPECT_EQ(lower->stationMask(), c.lowerEffective);
        // A display output carries its own assignment below any hub.
        EXPECT_EQ(display->stationMask(), c.display);
    }
}

TEST_F(DevIfcTest, MaskIsWrittenOnlyIntoTheRecordOfTheSameClassAndPath) {
    const QString path = pathFor("shared");
    // Both records share one path; the key also holds the class, so a keyboard's mask cannot reach
    // the mouse's record.
    ORVEL_DEVICE* mouseRecord = addRecord("UUID_DEVINTERFACE_MOUSE", "Mouse", path, 1);
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", path, 1);
    const DevIfcPtr keyboard = build(keyboardRecord);
    // With false the record keeps 1; only true writes the new mask into it.
    keyboard->setStationMask(4, false);
    EXPECT_EQ(keyboardRecord->StationsMask, 1u);
    keyboard->setStationMask(4, true);
    EXPECT_EQ(keyboardRecord->StationsMask, 4u);
    EXPECT_EQ(mouseRecord->StationsMask, 1u);

    keyboard->setSavedStationMask(2);
    // restoreStationMask takes the saved 2 as the own mask and, as the record shows, writes it
    // through.
    keyboard->restoreStationMask();
    EXPECT_EQ(keyboard->ownStationMask(), 2u);
    EXPECT_EQ(keyboardRecord->StationsMask, 2u);
}

}  // namespace
