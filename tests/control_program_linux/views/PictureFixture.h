/*
 * Test base that builds device objects over the fake engine and the DevImage pictures that show
 * them. It also turns pixmaps and resource paths into images of one pixel format, so they can be
 * compared with ==. TearDown puts DevImage's static flash time and zoom back, so one test's
 * settings never reach the next.
 */
#pragma once

#include "model/FakeEngineFixture.h"

#include "TestDevices.h"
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
    // Loading and converting in one step gives resource pictures the same premultiplied ARGB32
    // format as imageOf and images(), so a picture read from disk can be compared with one grabbed
    // from a pixmap.
    static QImage image(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied); }

protected:
    void TearDown() override {
        // Restores 4 seconds of flash and zoom 10 before the engine fixture goes, whatever a test
        // set.
        DevImage::setSecondsToFlashInsertedDevice(4);
        DevImage::setDefaultZoom(10);
        FakeEngineFixture::TearDown();
    }

    static DevIfcPtr device(const QUuid& classGuid, const QString& name, std::uint32_t mask = 0) {
        return testdevices::device(classGuid, name, mask);
    }
    static DevIfcPtr deviceWithRecord(const char* classExportName, const QString& name, ORVEL_DEVICE** record) {
        return testdevices::deviceWithRecord(classExportName, name, record);
    }

    // The device's own picture, from its factory, showing it.
    static std::unique_ptr<DevImage> pictureOf(const DevIfcPtr& dev) {
        // The picture has no parent and the unique_ptr owns it; addDevice is what makes it show
        // dev, since createImage alone only builds the picture.
        std::unique_ptr<DevImage> picture(dev->createImage(nullptr, false));
        picture->addDevice(dev);
        return picture;
    }

    static void plug(const DevIfcPtr& hub, const DevIfcPtr& dev) { testdevices::plug(hub, dev); }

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
