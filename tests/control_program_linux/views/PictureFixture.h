#pragma once

#include "model/FakeEngineFixture.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"
#include "views/DevImage.h"

#include <QImage>
#include <QPixmap>

#include <memory>

// Device objects and their pictures over the fake engine, offscreen. The
// pictures' process-wide settings go back to their defaults after each test.
class PictureFixture : public FakeEngineFixture {
public:
    static QImage image(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

protected:
    void TearDown() override {
        DevImage::setSecondsToFlashInsertedDevice(4);
        DevImage::setDefaultZoom(10);
        FakeEngineFixture::TearDown();
    }

    // A device object on no engine list, with a name and its own mask.
    static DevIfcPtr device(const QUuid& classGuid, const QString& name, std::uint32_t mask = 0) {
        const DevIfcPtr dev = DevIfc::createDevice(classGuid, classGuid.toString() + QLatin1Char('/') + name);
        dev->setName(name);
        dev->setStationMask(mask, false);
        return dev;
    }

    // A device object bound to an engine record of its own.
    static DevIfcPtr deviceWithRecord(const char* classExportName, const QString& name, ORVEL_DEVICE** record) {
        *record = fakeEngineNewDevice(classExportName, name.toUtf8().constData(),
                                      pathFor(classExportName).toUtf8().constData(), 0);
        // Queued, the fake engine frees it with the others.
        fakeEngineQueueAdded(*record);
        const DevIfcPtr dev = DevIfc::createDevice(DevIfc::classGuidOf(*record), DevIfc::deviceKeyOf(*record));
        dev->setOrvelDevice(*record);
        dev->setName(name);
        return dev;
    }

    // The device's own picture, from its factory, showing it.
    static std::unique_ptr<DevImage> pictureOf(const DevIfcPtr& dev) {
        std::unique_ptr<DevImage> picture(dev->createImage(nullptr, false));
        picture->addDevice(dev);
        return picture;
    }

    // Plugs the device into the hub.
    static void plug(const DevIfcPtr& hub, const DevIfcPtr& dev) {
        dev->setParentDevice(hub);
        qobject_cast<DevNodeIfc*>(hub.data())->addChildDevice(dev);
    }

    static QImage imageOf(const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    static QList<QImage> images(const QList<QPixmap>& pixmaps) {
        QList<QImage> result;
        for (const QPixmap& pixmap : pixmaps)
            result << pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return result;
    }

    static QList<QImage> images(const QStringList& paths) {
        QList<QImage> result;
        for (const QString& path : paths)
            result << image(path);
        return result;
    }
};
