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
