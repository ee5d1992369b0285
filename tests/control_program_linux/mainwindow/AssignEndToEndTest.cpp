// The device-to-workplace dialog on the sample PC (umockdev) with the real
// engine beside this program, the real service and the logind stand-in on
// the private bus: the engine judges every click; a refused one is undone
// without a word, an accepted one is in force at once and kept by Save for
// Apply; Cancel puts back every mask the dialog changed, Escape and the
// window's close button keep them.

#include "DialogDriving.h"
#include "SamplePcWithService.h"
#include "support/ModalAnswers.h"
#include "support/WorkplaceModel.h"
#include "support/SamplePcPaths.h"

#include "mainwindow/ControlForm.h"
#include "mainwindow/SetTermToDev.h"
#include "mainwindow/TermSelector.h"
#include "views/DevImage.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

using samplepc::deviceAt;
using samplepc::storedMask;

using namespace samplepc::paths;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new samplepc::Environment);

class AssignEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        // The views of workplaces 1 and 2 are the visible ones.
        ASSERT_EQ(window->visibleTermMask >> 2, 0b11u);
    }

    static DevIfcPtr device(const QString& path) {
        const DevIfcPtr dev = deviceAt(path);
        EXPECT_TRUE(dev) << path.toStdString();
        return dev;
    }

    // Opens the dialog for the devices as the main window does and drives
    // it; the result it ended with.
    int assign(const DevIfcList& devices, const std::function<void(SetTermToDev&)>& drive) {
        int result = -1;
        EXPECT_TRUE(whileOpen<SetTermToDev>([&] { window->assignTermsToDev(devices); }, [&](SetTermToDev& dialog) {
            drive(dialog);
            result = dialog.result();
        }));
        return result;
    }

    static TermSelector* selectorOf(SetTermToDev& dialog, const DevIfcPtr& dev) {
        for (TermSelector* selector : dialog.findChildren<TermSelector*>()) {
            if (selector->device == dev)
                return selector;
        }
        ADD_FAILURE() << "no selector for " << dev->name().toStdString();
        return nullptr;
    }

    static QAbstractButton* button(TermSelector* selector, const QString& text) {
        for (QAbstractButton* candidate : selector->findChildren<QAbstractButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // The texts of the selector's buttons, checked ones marked with "*".
    static QStringList buttons(TermSelector* selector) {
        QStringList texts;
        for (QAbstractButton* candidate : selector->findChildren<QAbstractButton*>())
            texts << candidate->text() + (candidate->isChecked() ? QStringLiteral("*") : QString());
        return texts;
    }

    // The texts the dialog shows besides its pictures.
    static QStringList notes(SetTermToDev& dialog) {
        QStringList texts;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!qobject_cast<DevImage*>(label) && label->isVisibleTo(&dialog) && !label->text().isEmpty())
                texts << label->text();
        }
        return texts;
    }

    static bool inWorkplace(int number, const DevIfcPtr& dev) {
        return Terminal::terminalByNumber(number)->devices.contains(dev);
    }

    bool applyEnabled() const { return window->findChild<QPushButton*>(QStringLiteral("applyBtn"))->isEnabled(); }

    std::unique_ptr<ControlForm> window;
};

TEST_F(AssignEndToEnd, AClickTheEngineRefusesLeavesItsButtonUncheckedAndNothingIsSaid) {
    // The outputs of the boot graphics card stay with workplace 1.
    const DevIfcPtr output = device(kIntelHdmi);
    const int result = assign({output}, [&](SetTermToDev& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Device to workplace(s) assignment");
        TermSelector* selector = selectorOf(dialog, output);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->title(), output->name());
        // One radio button a visible workplace; the engine takes neither no
        // workplace nor all of them for an output.
        EXPECT_EQ(buttons(selector), (QStringList{"01*", "02"}));
        EXPECT_TRUE(qobject_cast<QRadioButton*>(button(selector, "02")));

        ModalAnswers answers({});
        button(selector, "02")->click();
        QTest::qWait(20);
        EXPECT_EQ(buttons(selector), (QStringList{"01*", "02"}));
        EXPECT_TRUE(notes(dialog).isEmpty()) << notes(dialog).join('\n').toStdString();
        EXPECT_TRUE(answers.seen().empty());
        EXPECT_EQ(output->stationMask(), 0b1u);
        EXPECT_EQ(output->orvelDevice()->StationsMask, 0b1u);
        picture(dialog, QStringLiteral("device-to-workplace-refused"));
        dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(inWorkplace(1, output));
    EXPECT_FALSE(inWorkplace(2, output));
    EXPECT_FALSE(applyEnabled());
}

TEST_F(AssignEndToEnd, AnAcceptedClickIsInForceAtOnceAndSaveKeepsItForApply) {
    const DevIfcPtr output = device(kGeForceDp);
    const int result = assign({output}, [&](SetTermToDev& dialog) {
        TermSelector* selector = selectorOf(dialog, output);
        ASSERT_NE(selector, nullptr);
        button(selector, "02")->click();
        EXPECT_EQ(buttons(selector), (QStringList{"01", "02*"}));
        EXPECT_EQ(output->stationMask(), 0b10u);
        EXPECT_TRUE(inWorkplace(2, output));
        EXPECT_FALSE(inWorkplace(1, output));
        EXPECT_TRUE(applyEnabled());
        dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(output->stationMask(), 0b10u);
    ASSERT_TRUE(window->applyConfig(true));
    EXPECT_EQ(storedMask(kGeForce), 0b10u);

    // And back, the same way.
    assign({output}, [&](SetTermToDev& dialog) {
        button(selectorOf(dialog, output), "01")->click();
        dialog.findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    });
    ASSERT_TRUE(window->applyConfig(true));
    EXPECT_EQ(storedMask(kGeForce), 0b1u);
}

TEST_F(AssignEndToEnd, CancelPutsBackEveryMaskTheDialogChangedEscapeAndCloseKeepThem) {
    const DevIfcPtr hub = device(kHub13);
    const DevIfcPtr keyboard = device(kDellKeyboard);
    const DevIfcPtr mouse = device(kLogitechMouse);
    const QByteArray stored = samplepc::storedConfigText();
    struct Way {
        const char* what;
        std::function<void(SetTermToDev&)> leave;
        bool putsBack;
    };
    const Way ways[] = {
        {"Cancel", [](SetTermToDev& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); },
         true},
        {"Escape", [](SetTermToDev& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }, false},
        {"close", [](SetTermToDev& dialog) { dialog.close(); }, false},
    };
    bool pictured = false;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const int result = assign({hub, keyboard}, [&](SetTermToDev& dialog) {
            TermSelector* hubSelector = selectorOf(dialog, hub);
            TermSelector* keyboardSelector = selectorOf(dialog, keyboard);
            ASSERT_TRUE(hubSelector && keyboardSelector);
            // A hub may serve all workplaces, never none.
            EXPECT_EQ(buttons(hubSelector), (QStringList{"01", "02", "To all*"}));
            EXPECT_EQ(buttons(keyboardSelector), (QStringList{"01*", "02"}));

            // The keyboard to workplace 2, then its hub, which takes the
            // other devices below it along.
            button(keyboardSelector, "02")->click();
            EXPECT_EQ(keyboard->ownStationMask(), 0b10u);
            EXPECT_TRUE(inWorkplace(2, keyboard));
            button(hubSelector, "02")->click();
            EXPECT_EQ(hub->stationMask(), 0b10u);
            EXPECT_EQ(mouse->stationMask(), 0b10u);
            EXPECT_TRUE(inWorkplace(2, mouse));
            EXPECT_FALSE(inWorkplace(1, mouse));
            if (!std::exchange(pictured, true))
                picture(dialog, QStringLiteral("device-to-workplace-hub-and-keyboard"));
            way.leave(dialog);
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        const std::uint32_t keyboardMask = way.putsBack ? 0b1u : 0b10u;
        const std::uint32_t hubMask = way.putsBack ? 0b111u : 0b10u;
        EXPECT_EQ(hub->ownStationMask(), hubMask);
        EXPECT_EQ(hub->orvelDevice()->StationsMask, hubMask);
        EXPECT_EQ(keyboard->ownStationMask(), keyboardMask);
        EXPECT_EQ(keyboard->orvelDevice()->StationsMask, keyboardMask);
        EXPECT_EQ(mouse->stationMask(), keyboardMask);
        for (const DevIfcPtr& dev : {keyboard, mouse}) {
            EXPECT_EQ(inWorkplace(1, dev), way.putsBack) << dev->name().toStdString();
            EXPECT_EQ(inWorkplace(2, dev), !way.putsBack) << dev->name().toStdString();
        }
        // The next way starts from the saved assignment again.
        window->slotDevConfigChanged(hub, 0b111, false);
        window->slotDevConfigChanged(keyboard, 0b1, false);
    }
    // Nothing of it reached the stored configuration.
    EXPECT_EQ(samplepc::storedConfigText(), stored);
}

}  // namespace
