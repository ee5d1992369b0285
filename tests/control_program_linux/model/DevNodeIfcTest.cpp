/*
 * Tests the hub object: its address-ordered list of child devices and the insert and remove
 * signals, the order of signals from its setters and the picture it picks, how a hub's workplace
 * assignment reaches the devices below it and is reported by the enumerator, and how hubs with one
 * container identifier are matched by USB type. The helpers cast a device object to the hub type,
 * and create a device of a class given by export name at a given address.
 */
#include "FakeEngineFixture.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "views/DevNodeImage.h"

#include <QSignalSpy>

#include <memory>

using namespace DevClassIds;

namespace {

using DevNodeIfcTest = FakeEngineFixture;

// qobject_cast gives null when the object is not a hub.
DevNodeIfc* hubOf(const DevIfcPtr& dev) { return qobject_cast<DevNodeIfc*>(dev.data()); }

// Finds the class identifier text by export name in orvel::kClassIdentifiers, then creates the
// object and sets its address.
DevIfcPtr deviceAt(const char* classExportName, const QString& key, std::uint32_t address) {
    QUuid guid;
    for (const auto& id : orvel::kClassIdentifiers) {
        if (qstrcmp(id.exportName, classExportName) == 0)
            guid = QUuid(QString::fromLatin1(id.text));
    }
    DevIfcPtr dev = DevIfc::createDevice(guid, key);
    dev->setDevAddress(address);
    return dev;
}

TEST_F(DevNodeIfcTest, ChildrenAreKeptInAddressOrder) {
    const DevIfcPtr hub = deviceAt("UUID_DEVINTERFACE_USB_HUB", "hub", 0);
    hub->setHubText(QStringLiteral("front panel"));
    QSignalSpy inserted(hubOf(hub), &DevNodeIfc::sigDeviceInserted);
    const DevIfcPtr at3 = deviceAt("UUID_DEVINTERFACE_USB_HUB", "at3", 3);
    const DevIfcPtr at1 = deviceAt("UUID_DEVINTERFACE_USB_HUB", "at1", 1);
    const DevIfcPtr at2 = deviceAt("UUID_DEVINTERFACE_USB_HUB", "at2", 2);
    const DevIfcPtr keyboard = deviceAt("UUID_DEVINTERFACE_KEYBOARD", "kbd", 2);

    // at1 is added twice, and the keyboard has the same address as at2.
    for (const DevIfcPtr& child : {at3, at1, at2, at1, keyboard})
        hubOf(hub)->addChildDevice(child);

    EXPECT_EQ(hubOf(hub)->children(), DevIfcList({at1, keyboard, at2, at3}));
    // The second signal argument is the insert index: at3 goes in at 0, at1 at 0 before it, at2 at
    // 1 between them, the repeated at1 adds nothing, and the keyboard goes in at 1 before at2.
    QList<int> indices;
    for (const QList<QVariant>& args : inserted)
        indices << args.at(1).toInt();
    // The repeated child is ignored; an equal address goes first.
    EXPECT_EQ(indices, QList<int>({0, 0, 1, 1}));
    // The hub's text reaches the keyboard below it but not the child hub at1.
    EXPECT_EQ(keyboard->hubText(), QStringLiteral("front panel"));
    EXPECT_TRUE(at1->hubText().isEmpty());

    QSignalSpy removedSpy(hubOf(hub), &DevNodeIfc::sigDeviceRemoved);
    hubOf(hub)->removeChildDevice(keyboard);
    // Removing a child that is no longer there emits nothing; the one signal gives index 1, where
    // the keyboard stood.
    hubOf(hub)->removeChildDevice(keyboard);
    ASSERT_EQ(removedSpy.count(), 1);
    EXPECT_EQ(removedSpy.at(0).at(1).toInt(), 1);
}

TEST_F(DevNodeIfcTest, SettersSignalInOrderOnlyOnChange) {
    const DevIfcPtr dev = deviceAt("UUID_DEVINTERFACE_USB_HUB", "hub", 0);
    DevNodeIfc* hub = hubOf(dev);
    QStringList seen;
    QObject::connect(hub, &DevNodeIfc::sigHubTypeChanged, [&](USB_HUB_TYPE before, USB_HUB_TYPE after) {
        seen << QStringLiteral("type %1>%2").arg(before, 0, 16).arg(after, 0, 16);
    });
    QObject::connect(hub, &DevNodeIfc::sigImageChangeRequired, [&] { seen << QStringLiteral("image"); });
    QObject::connect(hub, &DevNodeIfc::sigNumOfPortsChanged,
                     [&](uint before, uint after) { seen << QStringLiteral("ports %1>%2").arg(before).arg(after); });
    QObject::connect(hub, &DevIfc::sigNameChanged, [&] { seen << QStringLiteral("name"); });
    // The picture is made before the changes and follows them, as the paths checked below show.
    std::unique_ptr<DevImage> image(hub->createImage(nullptr, false));
    auto* picture = qobject_cast<DevNodeImage*>(image.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picturePath(), QStringLiteral(":/images/usb/usb_hub.png"));

    // These equal the starting values (type 0x200, no ports, video kind 0), so nothing is emitted.
    hub->setHubType(0x200);
    hub->setNumOfPorts(0);
    hub->setVideoHubKind(0);
    EXPECT_TRUE(seen.isEmpty());

    hub->setHubType(0x300);
    // A type change emits the type signal first, then an image request, then a name change.
    EXPECT_EQ(seen, QStringList({"type 200>300", "image", "name"}));
    EXPECT_EQ(picture->picturePath(), QStringLiteral(":/images/usb/usb3_hab.png"));
    seen.clear();
    hub->setNumOfPorts(4);
    hub->setVideoHubKind(3);
    // A port change gives ports then name; a video-kind change gives image then name.
    EXPECT_EQ(seen, QStringList({"ports 0>4", "name", "image", "name"}));
    EXPECT_EQ(picture->picturePath(), QStringLiteral(":/images/usb_hub_with_video_gen3.png"));
    EXPECT_EQ(hub->description(), QStringLiteral("USB hub: \nQuanta PC+1 Video\n USB-3\n"));
}

TEST_F(DevNodeIfcTest, HubAssignmentCarriesTheDevicesBelowIt) {
    setTerminalsCount(3);
    ORVEL_DEVICE* hubRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "Hub", pathFor("hub"), 1);
    ORVEL_DEVICE* displayRecord = addRecord("UUID_DEVINTERFACE_DISPLAY_ADAPTER", "Card", pathFor("hub/out"), 1, hubRecord);
    ORVEL_DEVICE* keyboardRecord = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keyboard", pathFor("hub/kbd"), 1, hubRecord);
    const DevIfcPtr display = build(displayRecord);
    const DevIfcPtr keyboard = build(keyboardRecord);
    // Only the output and keyboard are built; the hub object comes from their records' Parent and
    // is shared by both.
    const DevIfcPtr hub = display->parentDevice();
    ASSERT_TRUE(hub);
    ASSERT_EQ(keyboard->parentDevice(), hub);
    QSignalSpy reports(DevEnumerator::instance(), &DevEnumerator::sigStationMaskChangedDueHubAssignment);
    QSignalSpy displayNames(display.data(), &DevIfc::sigNameChanged);
    QSignalSpy keyboardNames(keyboard.data(), &DevIfc::sigNameChanged);

    hub->setStationMask(2, true);

    // One report per child, each with the device, the old mask 1, the new mask 2 and false.
    ASSERT_EQ(reports.count(), 2);
    // Equal addresses: the keyboard, added last, stands first.
    EXPECT_EQ(reports.at(0).at(0).value<DevIfcPtr>(), keyboard);
    EXPECT_EQ(reports.at(1).at(0).value<DevIfcPtr>(), display);
    for (const QList<QVariant>& report : reports) {
        EXPECT_EQ(report.at(1).toUInt(), 1u);
        EXPECT_EQ(report.at(2).toUInt(), 2u);
        EXPECT_FALSE(report.at(3).toBool());
    }
    EXPECT_EQ(hubRecord->StationsMask, 2u);
    EXPECT_EQ(displayRecord->StationsMask, 2u);
    // Only own masks reach the engine; the keyboard keeps its own.
    EXPECT_EQ(keyboardRecord->StationsMask, 1u);
    EXPECT_GE(displayNames.count(), 1);
    EXPECT_GE(keyboardNames.count(), 1);

    // Shared by every workplace: the output is parked on the first one.
    reports.clear();
    // With three workplaces 7 means all: the output's own mask goes back to 1 in the object and
    // the record, and the keyboard falls back to its own 1.
    hub->setStationMask(7, true);
    EXPECT_EQ(display->ownStationMask(), 1u);
    EXPECT_EQ(displayRecord->StationsMask, 1u);
    EXPECT_EQ(keyboard->stationMask(), 1u);
    EXPECT_EQ(reports.count(), 2);
}

TEST_F(DevNodeIfcTest, SameContainerHubsNeedAContainerIdentifier) {
    const QUuid container = QUuid::createUuid();
    ORVEL_DEVICE* usb2 = addRecord("UUID_DEVINTERFACE_USB_HUB", "Hub 2", pathFor("usb2"));
    ORVEL_DEVICE* usb3 = addRecord("UUID_DEVINTERFACE_USB_HUB", "Hub 3", pathFor("usb3"));
    ORVEL_DEVICE* other = addRecord("UUID_DEVINTERFACE_USB_HUB", "Other", pathFor("other"));
    // The container identifier is copied into the record as its RFC 4122 bytes, and containerId
    // reads it back the same way.
    const QByteArray id = container.toRfc4122();
    for (ORVEL_DEVICE* record : {usb2, usb3}) {
        std::memcpy(record->u.Hub.HubGuid, id.constData(), 16);
        record->u.Hub.UsbVersion = record == usb2 ? 0x200 : 0x300;
    }
    const DevIfcPtr hub2 = build(usb2);
    const DevIfcPtr hub3 = build(usb3);
    const DevIfcPtr lone = build(other);

    EXPECT_EQ(hubOf(hub2)->containerId(), container);
    EXPECT_EQ(hubOf(hub3)->hubType(), 0x300);
    // sameContainerHubs returns the hubs with this container and the given type, the hub itself
    // included.
    EXPECT_EQ(hubOf(hub2)->sameContainerHubs(0x200), DevIfcList({hub2}));
    EXPECT_EQ(hubOf(hub2)->sameContainerHubs(0x300), DevIfcList({hub3}));
    // A hub whose record was not given the shared identifier gets no matches.
    EXPECT_TRUE(hubOf(lone)->sameContainerHubs(0x200).isEmpty());
}

}  // namespace
