// The video-output dialog opened from a surface's device menu, with the
// fake engine offering the capability: forcing monitors onto the surface,
// undoing it, a refusal of the engine; and the hardware pointer flag of a
// surface written through the same check.

#include "DeviceActionsFixture.h"

#include "mainwindow/MonitorConnection.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>

namespace deviceactions {
namespace {

using Devices = std::vector<const ORVEL_DEVICE*>;

// Fixture for the video-output dialog. `records` is read from the static forcedOutputs(), so it
// outlives one case, and each case must start from both monitors unforced. A reading of {0, 0}
// from forcedOutputs() therefore means that nothing was forced.
class VideoOutputsTest : public DeviceActionsTest {
protected:
    void SetUp() override {
        DeviceActionsTest::SetUp();
        // Both the engine record and the device object are cleared, because the cases check both.
        // A forcing left on either one by an earlier case would otherwise show up in the next
        // case.
        for (ORVEL_DEVICE* monitor : {records.monitorA, records.monitorB}) {
            monitor->u.Monitor.ForcedOutput = 0;
            monitorOf(monitor)->setForcedDisplayIndex(0);
        }
    }

    // Opens the dialog from the device menu of a picture of the surfaces.
    bool openFor(const Devices& surfaces, const std::function<void(MonitorConnection&)>& drive) {
        // The flag is ORed in, so a flag the case set just before, such as display cloning, stays
        // on beside it.
        engineStatus()->CapabilityFlags |= OQV_CAPABILITY_VIDEO_OUTPUTS;
        DevImage* picture = pictureOf(surfaces);
        // The dialog is reached through the menu entry's text. If no dialog opens, openFor returns
        // false, and each case's ASSERT_TRUE stops there.
        return whileOpen<MonitorConnection>([&] { menuOf(picture, QStringLiteral("Assign video outputs...")); },
                                            drive);
    }

    // The check boxes on screen, one a monitor, in row order.
    static QList<QCheckBox*> shownBoxes(MonitorConnection& dialog) {
        // Buttons that are hidden are skipped, such as those for a surface that rides along
        // unseen. Only the boxes a user could click are returned.
        QList<QCheckBox*> boxes;
        for (QButtonGroup* group : dialog.findChildren<QButtonGroup*>()) {
            for (QAbstractButton* button : group->buttons()) {
                if (button->isVisibleTo(&dialog))
                    boxes << qobject_cast<QCheckBox*>(button);
            }
        }
        // The boxes are sorted by their y position, so index 0 is the top row. The cases pick a
        // monitor by that index.
        std::sort(boxes.begin(), boxes.end(), [](QCheckBox* a, QCheckBox* b) { return a->y() < b->y(); });
        return boxes;
    }

    static QList<std::uint16_t> forcedOutputs() {
        // These values are read from the engine records, monitor A first. For example, {0, 1}
        // means monitor B is forced to output 1 and monitor A is not forced.
        return {records.monitorA->u.Monitor.ForcedOutput, records.monitorB->u.Monitor.ForcedOutput};
    }
};

TEST_F(VideoOutputsTest, ASharedCardsSurfaceListsTheCardsMonitorsAndMarksTheOneOnIt) {
    const Records& r = records;
    ASSERT_TRUE(openFor({r.surface1}, [&](MonitorConnection& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Video outputs assignment");
        EXPECT_FALSE(dialog.windowIcon().isNull());
        // openFor adds only the video-outputs capability, so without the cloning flag the clone
        // box stays hidden.
        EXPECT_FALSE(child<QCheckBox>(dialog, "enableClone")->isVisibleTo(&dialog));
        const QList<QCheckBox*> boxes = shownBoxes(dialog);
        // The shared card has two monitors, and they come in row order: the Dell first, then the
        // LG.
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_EQ(boxes[0]->text(), "Dell U2412M (Used with 1.1)");
        EXPECT_EQ(boxes[1]->text(), "LG 24MP59G (Used with 1.2)");
        // Monitor A is on this surface: its box stands out.
        EXPECT_TRUE(boxes[0]->font().bold() && boxes[0]->font().underline());
        EXPECT_FALSE(boxes[1]->font().bold() || boxes[1]->font().underline());
        for (QCheckBox* box : boxes) {
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(box->isChecked());
        }
        // Surface 2 is in use as well and rides along unseen; the free dark
        // surface 3 is left out.
        int all = 0;
        for (QButtonGroup* group : dialog.findChildren<QButtonGroup*>())
            all += group->buttons().size();
        // Two of these four buttons are shown and two are hidden.
        EXPECT_EQ(all, 4);
        EXPECT_EQ(child<QLabel>(dialog, "label")->text(),
                  "Warning! There are advanced settings for experienced users only!");
        picture(dialog, QStringLiteral("video-outputs"));
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Close)->click();
    }));
}

TEST_F(VideoOutputsTest, ForcingAMonitorWritesItsRecordAndUncheckingUndoesIt) {
    const Records& r = records;
    // Every step below is run twice, once without cloning and once with it. This is because
    // forcing a second monitor onto a surface behaves differently in the two modes.
    for (bool cloning : {false, true}) {
        SCOPED_TRACE(cloning ? "cloning" : "no cloning");
        // Here the flags are assigned rather than ORed, which drops any earlier flag. openFor then
        // adds the video-outputs flag on top.
        engineStatus()->CapabilityFlags = cloning ? OQV_CAPABILITY_DISPLAY_CLONING : 0;
        ASSERT_TRUE(openFor({r.surface1}, [&](MonitorConnection& dialog) {
            auto* clone = child<QCheckBox>(dialog, "enableClone");
            EXPECT_EQ(clone->isVisibleTo(&dialog), cloning);
            EXPECT_TRUE(clone->isEnabled());
            clone->setChecked(cloning);
            const QList<QCheckBox*> boxes = shownBoxes(dialog);
            ASSERT_EQ(boxes.size(), 2);

            // A click writes at once. Monitor B's record and its device object both get output 1,
            // and its label gains the forced target.
            boxes[1]->click();
            EXPECT_EQ(forcedOutputs(), (QList<std::uint16_t>{0, 1}));
            EXPECT_EQ(monitorOf(r.monitorB)->forcedIndex(), 1);
            EXPECT_EQ(boxes[1]->text(), "LG 24MP59G (Used with 1.2) (Forced to 1.1)");
            EXPECT_TRUE(applyButton()->isEnabled());
            // The engine asks for no reboot, and none is noted.
            EXPECT_FALSE(window->configRebootPending);

            // One surface takes one monitor unless cloning is on.
            boxes[0]->click();
            EXPECT_TRUE(boxes[0]->isChecked());
            EXPECT_EQ(boxes[1]->isChecked(), cloning);
            // With cloning, both records hold 1. Without it, forcing monitor A takes monitor B
            // off, which gives {1, 0}.
            EXPECT_EQ(forcedOutputs(), (QList<std::uint16_t>{1, std::uint16_t(cloning ? 1 : 0)}));
            if (cloning)
                picture(dialog, QStringLiteral("video-outputs-cloning"));

            // Each box that is still checked is clicked off, one or two of them depending on the
            // mode. After that, every record and label must be back to its unforced state.
            for (QCheckBox* box : boxes) {
                if (box->isChecked())
                    box->click();
            }
            EXPECT_EQ(forcedOutputs(), (QList<std::uint16_t>{0, 0}));
            EXPECT_EQ(monitorOf(r.monitorA)->forcedIndex(), 0);
            EXPECT_EQ(boxes[0]->text(), "Dell U2412M (Used with 1.1)");
            // The dialog is closed without applying anything. Each forcing was already written
            // when its box was clicked.
            dialog.reject();
        }));
    }
}

TEST_F(VideoOutputsTest, AConflictTheEngineReportsPutsEverythingBackAndSaysWhy) {
    const Records& r = records;
    // The engine hands back a copy of the refused record, on no list.
    ORVEL_DEVICE refused = *r.monitorB;
    // The copy is cut off from the engine's list, so the conflict message names only this one
    // record.
    refused.Next = nullptr;
    ScriptedFakeEngine::wholeConflicts = &refused;
    ASSERT_TRUE(openFor({r.surface1}, [&](MonitorConnection& dialog) {
        QCheckBox* box = shownBoxes(dialog).value(1);
        ASSERT_NE(box, nullptr);
        // The click sets off the refusal. messageBoxText returns the text of the message box that
        // comes up, so the wording can be checked.
        const QString text = messageBoxText([&] { box->click(); });
        EXPECT_EQ(text, "Can't reassign video output\nConflicting devices:\n[LG 24MP59G]");
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(box->text(), "LG 24MP59G (Used with 1.2)");
        dialog.reject();
    }));
    // Once the dialog is closed, the refusal must leave the records as SetUp made them. Apply
    // stays disabled because nothing changed.
    EXPECT_EQ(forcedOutputs(), (QList<std::uint16_t>{0, 0}));
    EXPECT_EQ(r.monitorB->u.Monitor.CurrentOutput, 2);
    EXPECT_EQ(r.monitorB->u.Monitor.OutputIndex, 2);
    EXPECT_EQ(monitorOf(r.monitorB)->forcedIndex(), 0);
    EXPECT_FALSE(applyButton()->isEnabled());
}

TEST_F(VideoOutputsTest, ACardOfOneWorkplaceOrSeveralSurfacesAreShownReadOnly) {
    const Records& r = records;
    engineStatus()->CapabilityFlags = OQV_CAPABILITY_DISPLAY_CLONING;
    // The lone card belongs to a single workplace. Its box is disabled, and so is the clone box,
    // even though cloning is offered.
    ASSERT_TRUE(openFor({r.lone}, [&](MonitorConnection& dialog) {
        const QList<QCheckBox*> boxes = shownBoxes(dialog);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->text(), "Samsung S22D300 (Used with 2.1)");
        EXPECT_FALSE(boxes[0]->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(dialog, "enableClone")->isEnabled());
        dialog.reject();
    }));
    // Given two surfaces, the lower output comes first.
    ASSERT_TRUE(openFor({r.surface2, r.surface1}, [&](MonitorConnection& dialog) {
        const QList<QCheckBox*> boxes = shownBoxes(dialog);
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_FALSE(boxes[0]->isEnabled());
        EXPECT_TRUE(boxes[0]->font().bold());
        QList<DevIfcPtr> shownSurfaces;
        // Surface 2 is named first, but among the dialog's display pictures only surface 1's
        // device is shown.
        for (DevImage* picture : dialog.findChildren<DevImage*>()) {
            if (qobject_cast<DisplayIfc*>(picture->devices.value(0).data()))
                shownSurfaces << picture->devices;
        }
        EXPECT_EQ(shownSurfaces, QList<DevIfcPtr>{deviceOf(r.surface1)});
        dialog.reject();
    }));
}

TEST_F(VideoOutputsTest, DisplayFlagsStandOnlyWhereTheEngineAcceptsThem) {
    const Records& r = records;
    struct Case {
        const char* what;
        const ORVEL_DEVICE* device;
        bool refused;
        bool keep;
        bool quiet;
        bool result;
        std::uint32_t flagsAfter;
        QString message;
    };
    const QString conflict = "Can't set display flags:\nConflicting devices:\n[Dell U2412M on GeForce GTX 1050 Ti]";
    const Case cases[] = {
        {"accepted and kept", r.surface1, false, true, true, true, 1, {}},
        {"accepted, only tried", r.surface1, false, false, true, true, 0, {}},
        // A refusal told to no one is still a refusal.
        {"refused quietly", r.surface1, true, true, true, false, 0, {}},
        {"refused quietly, only tried", r.surface1, true, false, true, false, 0, {}},
        {"refused", r.surface1, true, true, false, false, 0, conflict},
        {"not a surface", keyboard_, false, true, false, false, 0,
         "Can't set display flags:\nDevice is not found in the system"},
    };
    // Each row resets the flags and chooses whether the fake engine refuses. This way no row
    // depends on the row before it.
    for (const Case& c : cases) {
        r.surface1->u.Display.Flags = 0;
        refusedRecord = c.refused ? c.device : nullptr;
        // result starts opposite to the expected value, and needReboot starts as true. A call that
        // never writes them therefore fails the checks below.
        bool result = !c.result;
        bool needReboot = true;
        const QString message = messageBoxText(
            [&] { result = MonitorConnection::setDisplayFlags(deviceOf(c.device), 1, c.keep, &needReboot, c.quiet); });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_FALSE(needReboot) << c.what;
        EXPECT_EQ(r.surface1->u.Display.Flags, c.flagsAfter) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // The object is its caller's to change.
        EXPECT_EQ(surfaceOf(r.surface1)->displayFlags(), 0u) << c.what;
    }
    // The flags are cleared after the loop, so later cases start from 0.
    r.surface1->u.Display.Flags = 0;
}

TEST_F(VideoOutputsTest, TheDialogsPointerSlotWritesTheFlagOfTheSurfaceItNames) {
    const Records& r = records;
    ASSERT_TRUE(openFor({r.surface1}, [&](MonitorConnection& dialog) {
        QCheckBox pointer;
        pointer.setCheckable(true);
        // A separate checkbox is wired to the slot. Its "DisplayIndex" property picks the surface,
        // and 5 names none.
        QObject::connect(&pointer, &QCheckBox::clicked, &dialog, &MonitorConnection::slotHwPointerClicked);
        pointer.setProperty("DisplayIndex", 5);
        // This click checks the box, but nothing is written for index 5. The next click unchecks
        // it, which writes 0. The one after that checks it again, which writes 1 to surface 1.
        pointer.click();
        EXPECT_EQ(r.surface1->u.Display.Flags, 0u);
        pointer.setProperty("DisplayIndex", 0);
        pointer.click();
        EXPECT_EQ(r.surface1->u.Display.Flags, 0u);
        pointer.click();
        EXPECT_EQ(r.surface1->u.Display.Flags, 1u);
        // The slot writes both the engine record and the surface's device object, and it enables
        // Apply.
        EXPECT_EQ(surfaceOf(r.surface1)->displayFlags(), 1u);
        EXPECT_TRUE(applyButton()->isEnabled());
        pointer.click();
        EXPECT_EQ(r.surface1->u.Display.Flags, 0u);
        dialog.reject();
    }));
}

}  // namespace
}  // namespace deviceactions
