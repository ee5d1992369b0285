#pragma once

// The workplace views offscreen over the fake engine with three workplaces,
// with the real service on the private bus behind the data store (the views
// keep settings and workplace names there). Set up once for the program.

#include "support/QtTestSupport.h"
#include "support/RunningService.h"

#include "FakeEngineControl.h"
#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/store/GuiDataStore.h"
#include "model/Terminal.h"
#include "views/DevImage.h"

#include <gtest/gtest.h>

#include <memory>

class ViewsEnvironment : public ::testing::Environment {
public:
    explicit ViewsEnvironment(int workplaces = 3) : workplaces_(workplaces) {}

    void SetUp() override {
        prepare();
        if (::testing::Test::HasFatalFailure())
            return;
        ensureQtApplication();
        ready();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        Brand::init(false, nullptr);
        store_ = std::make_unique<ServiceStore>();
        MiscUtils::selectLocale(QStringLiteral("en"));
        fakeEngineReset();
        fakeEngineSetTerminals(workplaces_);
        Terminal::clearTerminals();
        ASSERT_EQ(Terminal::workplaceCount(), workplaces_);
    }
    void TearDown() override {
        Terminal::clearTerminals();
        fakeEngineReset();
        store_.reset();
        finish();
    }

protected:
    // Before the application: an X server of the program's own.
    virtual void prepare() {}
    // Once the application is up.
    virtual void ready() {}
    // Once the engine and the service are gone.
    virtual void finish() {}

private:
    const int workplaces_;
    std::unique_ptr<ServiceStore> store_;
};

// Each test starts with three workplaces and the pictures' usual sizes.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setTerminalsCount(3);
        DevImage::setDefaultZoom(10);
    }
    void TearDown() override {
        setTerminalsCount(3);
        DevImage::setDefaultZoom(10);
    }
};
