#pragma once

// What the site client's tests share: the program's data store on the real
// service, the fake engine, a receiver for repeaters, and the live counts
// that must be back at zero after every test.

#include "support/QtTestSupport.h"
#include "support/RunningService.h"
#include "foundation/store/GuiDataStore.h"
#include "support/NetworkWrappers.h"
#include "support/SiteInterface.h"
#include "support/SiteRequestRepeater.h"

#include <QObject>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The slot a repeater's finishedRequest() reaches.
class ReplyReceiver : public QObject {
    Q_OBJECT
public:
    int calls = 0;
    QPointer<SiteRequestRepeater> repeater;

public slots:
    void gotReply() {
        ++calls;
        repeater = qobject_cast<SiteRequestRepeater*>(sender());
    }
};

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

inline bool anyMessageContains(const QtMessageCapture& capture, const QString& text) {
    for (const QString& message : capture.messages()) {
        if (message.contains(text)) {
            return true;
        }
    }
    return false;
}

// Every test starts and ends with no request of the site client alive.
class SiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureQtApplication();
        store_ = std::make_unique<ServiceStore>();
    }
    static void TearDownTestSuite() {
        store_.reset();
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntil([] { return SiteRequestRepeater::liveCount() == 0; }))
            << SiteRequestRepeater::liveCount() << " repeaters alive";
        EXPECT_EQ(SiteInterface::liveRepeaters(), 0);
        EXPECT_EQ(NetworkReplyQT::liveCount(), 0);
        EXPECT_EQ(NetworkRequestQT::liveCount(), 0);
        EXPECT_LE(NetworkAccessManagerQT::liveCount(), 1);
    }

    static void setSetting(const QString& key, const QVariant& value) {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        GuiDataStore::setValue(settings, key, value);
    }
    static void removeSetting(const QString& key) {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        GuiDataStore::remove(settings, key);
    }
    static QVariant setting(const QString& key) {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        return GuiDataStore::value(settings, key);
    }

    static inline std::unique_ptr<ServiceStore> store_;
};

