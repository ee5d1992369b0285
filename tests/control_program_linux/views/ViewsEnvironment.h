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
    void SetUp() override {
        ensureQtApplication();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        Brand::init(false, nullptr);
        service_ = std::make_unique<RunningService>();
        engine_ = std::make_unique<BoundFakeEngine>();
        ASSERT_EQ(GuiDataStore::open(nullptr), "");
        MiscUtils::selectLocale(QStringLiteral("en"));
        fakeEngineReset();
        fakeEngineSetTerminals(3);
        Terminal::clearTerminals();
        ASSERT_EQ(Terminal::workplaceCount(), 3);
    }
    void TearDown() override {
        Terminal::clearTerminals();
        fakeEngineReset();
        engine_.reset();
        service_.reset();
    }

private:
    std::unique_ptr<RunningService> service_;
    std::unique_ptr<BoundFakeEngine> engine_;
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
