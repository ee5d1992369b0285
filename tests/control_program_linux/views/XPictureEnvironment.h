#pragma once

// The pictures on a real X server (Xvfb) of the test program's own, with the
// fake engine of two workplaces and, for the main window's data store, the
// real service on the private bus. Set up once for the program: the
// application and its X connection go before the server does.

#include "ViewsEnvironment.h"

#include "support/PrivateXServer.h"

#include "foundation/engine/DeviceClassIds.h"

#include <QApplication>

class XPictureEnvironment : public ViewsEnvironment {
public:
    XPictureEnvironment() : ViewsEnvironment(2) {}

protected:
    void prepare() override {
        server_ = std::make_unique<orvel::test::PrivateXServer>("1920x1600x24");
        ASSERT_TRUE(server_->ready());
        qputenv("DISPLAY", QByteArray::fromStdString(server_->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    void ready() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void finish() override {
        delete qApp;
        server_.reset();
    }

private:
    std::unique_ptr<orvel::test::PrivateXServer> server_;
};
