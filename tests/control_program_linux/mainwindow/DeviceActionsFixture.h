#pragma once

// The main window of MainWindowFixture.h with the devices a device menu is
// about: a video card whose surfaces serve workplaces 1 and 2, with two
// monitors and a third surface that is free and dark; a card that serves
// workplace 1 alone; a keyboard below a hub shared by all workplaces; a
// mouse of workplaces 1 and 2. The window is shown, with the pictures a test
// asks for in it.

#include "DialogDriving.h"
#include "MainWindowFixture.h"

#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "views/DevImage.h"
#include "views/ViewOptions.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace deviceactions {

struct Records {
    ORVEL_DEVICE* surface1 = nullptr;  // card 1, output 1, workplace 1, monitor A
    ORVEL_DEVICE* surface2 = nullptr;  // card 1, output 2, workplace 2, monitor B
    ORVEL_DEVICE* surface3 = nullptr;  // card 1, output 3, free, no monitor
    ORVEL_DEVICE* monitorA = nullptr;
    ORVEL_DEVICE* monitorB = nullptr;
    ORVEL_DEVICE* lone = nullptr;  // card 2, output 1, workplace 1, monitor C
    ORVEL_DEVICE* monitorC = nullptr;
    ORVEL_DEVICE* hub = nullptr;
    ORVEL_DEVICE* hubKeyboard = nullptr;  // below the hub, workplace 2
    ORVEL_DEVICE* sharedMouse = nullptr;  // workplaces 1 and 2
};
inline Records records;

// The records are on the engine's list before the first window builds the
// device objects.
class RecordsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Records& r = records;
        r.surface1 = addSurface("GeForce GTX 1050 Ti", "/sys/test/card1-1", 1, 1, 0b001);
        r.surface2 = addSurface("GeForce GTX 1050 Ti", "/sys/test/card1-2", 1, 2, 0b010);
        r.surface3 = addSurface("GeForce GTX 1050 Ti", "/sys/test/card1-3", 1, 3, 0);
        r.monitorA = addMonitor("Dell U2412M", "/sys/test/card1-1-monitor", 1, 1);
        r.monitorB = addMonitor("LG 24MP59G", "/sys/test/card1-2-monitor", 1, 2);
        r.lone = addSurface("Intel HD Graphics 630", "/sys/test/card2-1", 2, 1, 0b001);
        r.monitorC = addMonitor("Samsung S22D300", "/sys/test/card2-1-monitor", 2, 1);
        r.hub = addRecord("UUID_DEVINTERFACE_USB_HUB", "USB2.0 Hub", "/sys/test/hub", 0b111);
        r.hubKeyboard = addRecord("UUID_DEVINTERFACE_KEYBOARD", "Dell KB216", "/sys/test/hub/keyboard", 0b010);
        r.hubKeyboard->Parent = r.hub;
        r.sharedMouse = addRecord("UUID_DEVINTERFACE_MOUSE", "Logitech M90", "/sys/test/shared-mouse", 0b011);
    }
};
inline ::testing::Environment* const kRecordsEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordsEnvironment);

inline DevIfcPtr deviceOf(const ORVEL_DEVICE* record) { return DevEnumerator::instance()->deviceFor(record); }

inline DisplayIfc* surfaceOf(const ORVEL_DEVICE* record) { return qobject_cast<DisplayIfc*>(deviceOf(record).data()); }

inline MonitorIfc* monitorOf(const ORVEL_DEVICE* record) { return qobject_cast<MonitorIfc*>(deviceOf(record).data()); }

// The engine refuses any mask for this record; null refuses nothing.
inline const ORVEL_DEVICE* refusedRecord = nullptr;
inline bool refuseTheRefusedRecord(const ORVEL_DEVICE* device, std::uint32_t) { return device != refusedRecord; }

class DeviceActionsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        refusedRecord = nullptr;
        fakeEngineSetValidator(&refuseTheRefusedRecord);
        engineStatus()->CapabilityFlags = 0;
        window = std::make_unique<ControlForm>(nullptr);
        host = new QWidget(window.get());
        host->setObjectName(QStringLiteral("testPictures"));
        host->setGeometry(0, 0, 900, 300);
        new QHBoxLayout(host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        host->raise();
        host->show();
    }
    void TearDown() override {
        window.reset();
        fakeEngineSetValidator(nullptr);
        engineStatus()->CapabilityFlags = 0;
        ScriptedFakeEngine::wholeConflicts = nullptr;
        ViewOptions::sharedShownInWorkplaces = false;
    }

    static OQV_STATUS* engineStatus() { return OrvelqvLibSingleton::getInstance()->OqvStatus(); }

    // A picture of the devices, shown in the window as the views show them.
    DevImage* pictureOf(const std::vector<const ORVEL_DEVICE*>& devices) {
        DevImage* picture = deviceOf(devices.front())->createImage(nullptr, false);
        for (const ORVEL_DEVICE* record : devices)
            picture->addDevice(deviceOf(record));
        host->layout()->addWidget(picture);
        picture->show();
        return picture;
    }

    struct Entry {
        QString text;
        QVariant code;
        QString toolTip;
    };

    // Asks for the picture's device menu as a right-click does, notes its
    // entries and chooses the one with the text, or none.
    std::vector<Entry> menuOf(DevImage* picture, const QString& choose = QString(),
                              const std::function<void(QMenu&)>& whileOpen = nullptr) {
        std::vector<Entry> entries;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            timer.stop();
            EXPECT_EQ(menu->objectName(), "deviceMenu");
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                QString text = action->text();
                if (action->isCheckable())
                    text += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
                if (!action->isEnabled())
                    text += QStringLiteral(" (disabled)");
                EXPECT_FALSE(action->icon().isNull()) << text.toStdString();
                entries.push_back({text, action->property("MenuIdentifier"), action->toolTip()});
                if (action->text() == choose)
                    chosen = action;
            }
            if (whileOpen)
                whileOpen(*menu);
            // A disabled entry cannot be chosen: the menu is closed instead,
            // and the test sees that nothing was done.
            if (chosen && chosen->isEnabled()) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                EXPECT_TRUE(!chosen) << choose.toStdString() << " is disabled";
                menu->close();
            }
        });
        timer.start();
        window->slotDeviceContextMenu(picture, true, 1);
        return entries;
    }

    static QStringList texts(const std::vector<Entry>& entries) {
        QStringList list;
        for (const Entry& entry : entries)
            list << entry.text;
        return list;
    }

    QPushButton* applyButton() const { return window->findChild<QPushButton*>(QStringLiteral("applyBtn")); }

    std::unique_ptr<ControlForm> window;
    QWidget* host = nullptr;
};

}  // namespace deviceactions
