/*
 * Checks that the device enumerator turns fake engine records into typed device objects. Each test
 * adds records through the fixture and builds objects with the enumerator. It then compares the
 * objects' names, masks and class-specific fields with what the records carry. It also checks that
 * a built object is found again by its key or record, that a parent which is no hub gives no
 * parent object, and that a class without an object type gives nothing.
 */
#include "FakeEngineFixture.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"

#include <QSignalSpy>

using namespace DevClassIds;

namespace {

using DevEnumeratorTest = FakeEngineFixture;

TEST_F(DevEnumeratorTest, BuildsObjectsWithWhatTheirRecordsSay) {
    // With two workplaces only mask bits 0 and 1 are valid; the output record's mask 0x5 below is
    // checked against that.
    setTerminalsCount(2);
    ORVEL_DEVICE* hubRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "", pathFor("hub"), 3);
    hubRecord->u.Hub.NumberOfPorts = 4;
    hubRecord->u.Hub.UsbVersion = 0x310;
    // Mask 0x5 has bits 0 and 2; bit 2 lies above the two workplaces, so only 1 is left.
    ORVEL_DEVICE* outRecord = addRecord("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "Radeon HDMI-A-1", pathFor("out"), 0x5);
    outRecord->u.Display.AdapterIndex = 120;
    outRecord->u.Display.OutputIndex = 1;
    outRecord->u.Display.Flags = ORVEL_DISPLAY_FLAG_BOOT_VGA;
    // The monitor's path lies below the output's, and it has the same adapter index 120 and output
    // index 1, so the checks below tie it to the output's video card and put its name into the
    // output's.
    ORVEL_DEVICE* monitorRecord = addRecord("UUID_DEVINTERFACE_MONITOR", "DELL U2412M", pathFor("out/monitor"), 1);
    monitorRecord->u.Monitor.AdapterIndex = 120;
    monitorRecord->u.Monitor.OutputIndex = 1;
    monitorRecord->u.Monitor.MonitorOrder = 7;

    const DevIfcPtr hub = build(hubRecord);
    const DevIfcPtr out = build(outRecord);
    const DevIfcPtr monitor = build(monitorRecord);

    EXPECT_EQ(hub->name(), QStringLiteral("USB hub"));
    EXPECT_EQ(qobject_cast<DevNodeIfc*>(hub.data())->numOfPorts(), 4u);
    // The hub type is taken from the record's UsbVersion as it stands.
    EXPECT_EQ(qobject_cast<DevNodeIfc*>(hub.data())->hubType(), 0x310);
    EXPECT_EQ(hub->ownStationMask(), 3u);
    // Bits above the existing workplaces go, in the object and the record.
    EXPECT_EQ(out->ownStationMask(), 1u);
    EXPECT_EQ(outRecord->StationsMask, 1u);
    auto* display = qobject_cast<DisplayIfc*>(out.data());
    EXPECT_EQ(display->displayFlags(), ORVEL_DISPLAY_FLAG_BOOT_VGA);
    // The short name is "adapter.output", made from the record's 120 and 1.
    EXPECT_EQ(display->shortName(), QStringLiteral("120.1"));
    // The output's name joins the monitor's record name and the output's own record name with " on
    // ".
    EXPECT_EQ(display->name(), QStringLiteral("DELL U2412M on Radeon HDMI-A-1"));
    auto* monitorObject = qobject_cast<MonitorIfc*>(monitor.data());
    EXPECT_EQ(monitorObject->videoCard(), display->videoCard());
    EXPECT_EQ(monitorObject->orderKey(), 7u);
    // Lookup by key and lookup by record both return the very object that build made.
    EXPECT_EQ(DevEnumerator::instance()->findDevice(DevEnumerator::deviceKey(outRecord)), out);
    EXPECT_EQ(DevEnumerator::instance()->deviceFor(monitorRecord), monitor);
}

TEST_F(DevEnumeratorTest, AParentThatIsNoHubGivesNoHub) {
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", pathFor("kbd"));
    // The mouse record's Parent is the keyboard record; a keyboard is no hub, so the mouse gets no
    // parent object and its effective mask is its own 1.
    ORVEL_DEVICE* mouseRecord = addRecord("UUID_DEVINTERFACE_MOUSE", "Mouse", pathFor("kbd/mouse"), 1, keyboardRecord);
    const DevIfcPtr mouse = build(mouseRecord);
    ASSERT_TRUE(mouse);
    EXPECT_FALSE(mouse->parentDevice());
    EXPECT_EQ(mouse->stationMask(), 1u);
}

TEST_F(DevEnumeratorTest, UnknownClassesGiveNoObject) {
    ORVEL_DEVICE* camera = addRecord("UUID_DEVINTERFACE_VIDEO_CAPTURE", "Camera", pathFor("camera"));
    QtMessageCapture capture;
    // A video-capture record has no object class, so build returns null and no object is
    // registered under that record.
    EXPECT_FALSE(build(camera));
    EXPECT_FALSE(DevEnumerator::instance()->deviceFor(camera));
}

}  // namespace
