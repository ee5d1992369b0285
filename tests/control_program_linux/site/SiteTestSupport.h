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
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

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

// The network manager's thread ends only as the program exits, when the
// manager goes, and frees OpenSSL's per-thread state (left by a TLS
// handshake) on its very way out, after the manager has stopped waiting for
// it. Were OpenSSL's own clean-up at exit to run first, that state would be
// left for the leak checker. Registered after OpenSSL's clean-up and before
// the manager is made, this runs between the two and waits for the thread
// to be gone.
inline void awaitNetworkThreadAtExit() {
    static const bool registered = [] {
        QSslSocket::supportsSsl();  // loads OpenSSL, which registers its clean-up
        std::atexit([] {
            for (int i = 0; i < 500 && threadsNamed("QNetworkAccessM") > 0; ++i)
                ::usleep(10000);
        });
        return true;
    }();
    (void)registered;
}

// Every test starts and ends with no request of the site client alive.
class SiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        awaitNetworkThreadAtExit();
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

