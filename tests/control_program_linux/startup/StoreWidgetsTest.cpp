// Widgets that keep their choices in the data store, with the real service on
// the private bus.

#include "support/RunningService.h"

#include "foundation/store/GuiDataStore.h"
#include "foundation/widgets/NoAgainMsgBox.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

class StoreWidgetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureQtApplication();
        store_ = std::make_unique<ServiceStore>();
    }
    static void TearDownTestSuite() {
        store_.reset();
    }

    static bool storedFlag(const QString& key) {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        return GuiDataStore::value(settings, key, false).toBool();
    }
    static void storeFlag(const QString& key, bool value) {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        GuiDataStore::setValue(settings, key, value);
    }

    static inline std::unique_ptr<ServiceStore> store_;
};


// Shows the notice; when it comes up, ticks the box or not and closes it.
// Returns whether it came up.
bool showNotice(const QString& key, bool tick) {
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<NoAgainMsgBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown = true;
        auto* check = box->findChild<QCheckBox*>();
        ASSERT_NE(check, nullptr);
        check->click();
        // The check box toggles without closing the box.
        EXPECT_TRUE(box->isVisible());
        if (!tick) {
            check->click();
        }
        box->button(QMessageBox::Close)->click();
    });
    timer.start(10);
    NoAgainMsgBox::information(nullptr, "Note", "Workplaces start with the computer", key);
    return shown;
}

TEST_F(StoreWidgetsTest, DontShowThisAgainSilencesTheNotice) {
    EXPECT_TRUE(showNotice("notice_a", false));
    EXPECT_FALSE(storedFlag("notice_a"));
    EXPECT_TRUE(showNotice("notice_a", true));
    EXPECT_TRUE(storedFlag("notice_a"));
    EXPECT_FALSE(showNotice("notice_a", false));

    storeFlag("notice_b", true);
    EXPECT_FALSE(showNotice("notice_b", false));
}

}  // namespace
