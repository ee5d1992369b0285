#pragma once

// The pictures on a real X server (Xvfb) of the test program's own, with the
// fake engine of two workplaces and, for the main window's data store, the
// real service on the private bus. Set up once for the program: the
// application and its X connection go before the server does.

#include "support/PrivateXServer.h"
#include "support/QtTestSupport.h"
#include "support/RunningService.h"

#include "FakeEngineControl.h"
#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/store/GuiDataStore.h"
#include "model/DevNodeIfc.h"
#include "model/Terminal.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

class XPictureEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<orvel::test::PrivateXServer>("1920x1600x24");
        ASSERT_TRUE(server_->ready());
        qputenv("DISPLAY", QByteArray::fromStdString(server_->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        ensureQtApplication();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        Brand::init(false, nullptr);
        service_ = std::make_unique<RunningService>();
        engine_ = std::make_unique<BoundFakeEngine>();
        ASSERT_EQ(GuiDataStore::open(nullptr), "");
        MiscUtils::selectLocale(QStringLiteral("en"));
        fakeEngineReset();
        fakeEngineSetTerminals(2);
        Terminal::clearTerminals();
        ASSERT_EQ(Terminal::workplaceCount(), 2);
    }
    void TearDown() override {
        Terminal::clearTerminals();
        fakeEngineReset();
        engine_.reset();
        service_.reset();
        delete qApp;
        server_.reset();
    }

private:
    std::unique_ptr<orvel::test::PrivateXServer> server_;
    std::unique_ptr<RunningService> service_;
    std::unique_ptr<BoundFakeEngine> engine_;
};

namespace xpictures {

inline DevIfcPtr device(const QUuid& classGuid, const QString& name, std::uint32_t mask = 0) {
    const DevIfcPtr dev = DevIfc::createDevice(classGuid, classGuid.toString() + QLatin1Char('/') + name);
    dev->setName(name);
    dev->setStationMask(mask, false);
    return dev;
}

// A device bound to an engine record of its own, which the fake engine frees.
inline DevIfcPtr deviceWithRecord(const char* classExportName, const QString& name, ORVEL_DEVICE** record) {
    static int serial = 0;
    const QByteArray path = QStringLiteral("/sys/test/x/%1").arg(++serial).toUtf8();
    *record = fakeEngineNewDevice(classExportName, name.toUtf8().constData(), path.constData(), 0);
    fakeEngineQueueAdded(*record);
    const DevIfcPtr dev = DevIfc::createDevice(DevIfc::classGuidOf(*record), DevIfc::deviceKeyOf(*record));
    dev->setOrvelDevice(*record);
    dev->setName(name);
    return dev;
}

inline void plug(const DevIfcPtr& hub, const DevIfcPtr& dev) {
    dev->setParentDevice(hub);
    qobject_cast<DevNodeIfc*>(hub.data())->addChildDevice(dev);
}

}  // namespace xpictures
