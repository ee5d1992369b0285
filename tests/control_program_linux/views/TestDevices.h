#pragma once

// Device objects for the picture tests, built by hand rather than by the
// enumerator, so each test has exactly the devices it names.

#include "FakeEngineControl.h"
#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"

#include <QString>

namespace testdevices {

// A device object on no engine list, with a name and its own mask.
inline DevIfcPtr device(const QUuid& classGuid, const QString& name, std::uint32_t mask = 0) {
    const DevIfcPtr dev = DevIfc::createDevice(classGuid, classGuid.toString() + QLatin1Char('/') + name);
    dev->setName(name);
    dev->setStationMask(mask, false);
    return dev;
}

// A device bound to an engine record of its own; queued on the fake engine,
// which frees it with the others.
inline DevIfcPtr deviceWithRecord(const char* classExportName, const QString& name, ORVEL_DEVICE** record) {
    static int serial = 0;
    const QByteArray path = QStringLiteral("/sys/test/pictures/%1").arg(++serial).toUtf8();
    *record = fakeEngineNewDevice(classExportName, name.toUtf8().constData(), path.constData(), 0);
    fakeEngineQueueAdded(*record);
    const DevIfcPtr dev = DevIfc::createDevice(DevIfc::classGuidOf(*record), DevIfc::deviceKeyOf(*record));
    dev->setOrvelDevice(*record);
    dev->setName(name);
    return dev;
}

// A display output of the card, with a monitor on it or not.
inline DevIfcPtr output(const VideoCardPtr& card, std::uint16_t surface, bool withMonitor, std::uint32_t mask = 0b1) {
    const DevIfcPtr dev =
        device(DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("Card %1 out %2").arg(card->cardId()).arg(surface), mask);
    auto* display = qobject_cast<DisplayIfc*>(dev.data());
    display->setSurfaceIndex(surface);
    display->setVideoCard(card);
    card->addDisplay(dev);
    if (withMonitor) {
        const DevIfcPtr monitor = device(DevClassIds::UUID_DEVINTERFACE_MONITOR, QStringLiteral("Monitor %1").arg(surface));
        auto* m = qobject_cast<MonitorIfc*>(monitor.data());
        m->setDisplayIndex(surface);
        m->setVideoCard(card);
        card->addMonitor(monitor);
    }
    return dev;
}

// Plugs the device into the hub.
inline void plug(const DevIfcPtr& hub, const DevIfcPtr& dev) {
    dev->setParentDevice(hub);
    qobject_cast<DevNodeIfc*>(hub.data())->addChildDevice(dev);
}

}  // namespace testdevices
