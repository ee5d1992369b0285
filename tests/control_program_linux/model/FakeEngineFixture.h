#pragma once

#include "FakeEngineControl.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "model/DevEnumerator.h"
#include "foundation/engine/TerminalsCount.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

// Binds the fake engine as the program's engine for one test and builds
// engine records on its device list. The enumerator and the video cards live
// for the whole test program, so each test uses paths and card numbers of
// its own.
class FakeEngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        qRegisterMetaType<DevIfcPtr>();
        qRegisterMetaType<std::uint32_t>("std::uint32_t");
        fakeEngineReset();
        auto* engine = new OrvelqvLibRealImplementation(QStringLiteral(ORVEL_FAKE_ENGINE_DIR));
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
    }
    void TearDown() override {
        OrvelqvLibSingleton::restoreInstance();
        fakeEngineReset();
        setTerminalsCount(12);
    }

    // A record on the engine's list, as the engine would hand it over.
    ORVEL_DEVICE* addRecord(const char* classExportName, const QString& name, const QString& path,
                            std::uint32_t mask = 1, ORVEL_DEVICE* parent = nullptr, std::uint32_t address = 0) {
        ORVEL_DEVICE* record = fakeEngineNewDevice(classExportName, name.toUtf8().constData(),
                                                   path.toUtf8().constData(), mask);
        record->Parent = parent;
        record->Address = address;
        fakeEngineQueueAdded(record);
        ORVEL_DEVICE* added = nullptr;
        ORVEL_DEVICE* removed = nullptr;
        OrvelqvLibSingleton::getInstance()->QueryDeviceListUpdates(&added, &removed);
        return record;
    }

    // The device object the enumerator builds for a record.
    DevIfcPtr build(ORVEL_DEVICE* record) { return DevEnumerator::instance()->createDevice(record); }

    // A unique sysfs-like path for this test.
    static QString pathFor(const char* name) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("/sys/test/%1/%2/%3")
            .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()),
                 QString::fromLatin1(name));
    }
};
