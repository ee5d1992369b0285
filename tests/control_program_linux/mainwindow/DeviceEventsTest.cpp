// Device events in the main window: where an announced device goes, the
// workplaces' views following their shown flags, the containers that
// refused a drag, and the pictures' zoom.

#include "MainWindowFixture.h"
#include "WindowViews.h"

#include "views/TestDevices.h"
#include "foundation/engine/DeviceClassIds.h"
#include "views/DevContainer.h"
#include "views/DevImage.h"
#include "views/TerminalButton.h"

#include <QPushButton>

#include <memory>

using namespace DevClassIds;
using testdevices::device;

namespace {

// Each test gets a fresh ControlForm built after the start stations are stored as 0b011. The tests
// then expect the views of workplaces 1 and 2 to be shown and the view of workplace 3 to be
// hidden.
class DeviceEventsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        storeStartStations(0b011);
        window = std::make_unique<ControlForm>(nullptr);
    }
    void TearDown() override {
        // The window goes first. The picture default is then set back to 10, because the zoom
        // test's fitToScreen changes that static value and later tests would otherwise see 6.
        window.reset();
        DevImage::setDefaultZoom(10);
    }

    DevContainer* container(int number) const { return windowviews::containerOf(*window, number); }
    QWidget* viewOf(int number) const { return windowviews::viewOf(*window, number); }
    // The terminals that hold the device.
    static QList<int> heldBy(const DevIfcPtr& dev) {
        QList<int> numbers;
        for (const TerminalPtr& terminal : Terminal::terminals()) {
            if (terminal->devices.contains(dev))
                numbers << terminal->number;
        }
        return numbers;
    }

    std::unique_ptr<ControlForm> window;
};

TEST_F(DeviceEventsTest, AnAnnouncedDeviceGoesWhereItsMaskSaysAndShowsTheWorkplacesItNames) {
    ASSERT_TRUE(viewOf(3)->isHidden());
    // Cleared here so that a case setting startFlag shows the announcement did it, not the stored
    // start stations.
    Terminal::terminalByNumber(3)->startFlag = false;
    struct Case {
        std::uint32_t mask;
        QList<int> terminals;
        bool thirdShown;
    };
    // Mask 0b000 lands only in System (-1). Mask 0b101 lands in 1 and 3, and naming 3 alone is
    // what shows its view and sets its start flag.
    const Case cases[] = {
        {0b000, {-1}, false},
        // Shared with all: in every view's list, but no view is shown for it.
        {0b111, {-1, 1, 2, 3}, false},
        {0b101, {1, 3}, true},
    };
    for (const Case& c : cases) {
        const DevIfcPtr dev = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse %1").arg(c.mask), c.mask);
        window->slotDevAdded(dev, true);
        EXPECT_EQ(heldBy(dev), c.terminals) << c.mask;
        EXPECT_EQ(!viewOf(3)->isHidden(), c.thirdShown) << c.mask;
        EXPECT_EQ(Terminal::terminalByNumber(3)->startFlag, c.thirdShown) << c.mask;
        // Removal must leave no terminal holding the device, so the next case starts from the same
        // lists. View 3, once shown by the last case, stays shown.
        window->slotDevRemoved(dev);
        EXPECT_TRUE(heldBy(dev).isEmpty()) << c.mask;
    }
    EXPECT_EQ(window->visibleTermMask & 0b10000, 0b10000u);
}

// The first enumeration comes as one batch: each device still goes where
// its own mask says, and only a workplace one of them names is shown.
TEST_F(DeviceEventsTest, ABatchGoesWhereEachMaskSaysAndShowsOnlyTheWorkplacesItNames) {
    ASSERT_TRUE(viewOf(3)->isHidden());
    Terminal::terminalByNumber(3)->startFlag = false;
    const DevIfcPtr shared = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Batch shared"), 0b111);
    const DevIfcPtr free = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Batch free"), 0b000);
    // Announced as a batch with false, neither the shared nor the free device shows workplace 3,
    // although 0b111 includes it.
    window->slotDevsAdded({shared, free}, false);
    EXPECT_EQ(heldBy(shared), (QList<int>{-1, 1, 2, 3}));
    EXPECT_EQ(heldBy(free), (QList<int>{-1}));
    EXPECT_TRUE(viewOf(3)->isHidden());
    EXPECT_FALSE(Terminal::terminalByNumber(3)->startFlag);

    const DevIfcPtr second = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Batch second"), 0b010);
    const DevIfcPtr third = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Batch third"), 0b100);
    // The batch order differs from the mask order, and the shared device comes again. It still
    // ends in exactly four terminals, so a repeated announcement adds no duplicate entry.
    window->slotDevsAdded({third, shared, second}, true);
    EXPECT_EQ(heldBy(second), (QList<int>{2}));
    EXPECT_EQ(heldBy(third), (QList<int>{3}));
    EXPECT_EQ(heldBy(shared), (QList<int>{-1, 1, 2, 3}));
    EXPECT_FALSE(viewOf(3)->isHidden());
    EXPECT_TRUE(Terminal::terminalByNumber(3)->startFlag);
    // Every device is removed so that none is left in the terminals for later tests.
    for (const DevIfcPtr& dev : {shared, free, second, third}) {
        window->slotDevRemoved(dev);
        EXPECT_TRUE(heldBy(dev).isEmpty()) << dev->name().toStdString();
    }
}

// A hub's new mask moves a device below it: out of every workplace of the
// old mask, into every one of the new, flashing; into System when the new
// mask is none or all. A workplace that lost or got the device is a change
// of the configuration, with the reboot need the hub's change reported.
TEST_F(DeviceEventsTest, AHubsNewMaskMovesTheDevicesBelowItAndIsAChange) {
    auto* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));
    struct Case {
        const char* what;
        std::uint32_t oldMask, newMask;
        bool needReboot;
        QList<int> heldBefore;
        QStringList events;
        QList<int> heldAfter;
    };
    const Case cases[] = {
        {"0b011 to 0b010: put back into workplace 2", 0b011, 0b010, false, {1, 2},
         {"removed from 1", "removed from 2", "inserted into 2, flashing"}, {2}},
        {"0b001 to none: into System", 0b001, 0b000, true, {1},
         {"removed from 1", "inserted into -1, flashing"}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DevIfcPtr dev = device(UUID_DEVINTERFACE_KEYBOARD, QString::fromLatin1(c.what), c.oldMask);
        window->slotDevAdded(dev, false);
        ASSERT_EQ(heldBy(dev), c.heldBefore);
        // Apply and the reboot flag are reset so that the expectations show that the hub call set
        // them.
        apply->setEnabled(false);
        window->configRebootPending = false;
        QStringList events;
        // Connections made with this context end when it is destroyed at the end of the iteration.
        // Without that, the lambdas would outlive the events list they capture.
        QObject context;
        // Every terminal, System included, is watched, so the order of removals and insertions
        // across all of them is recorded.
        for (const TerminalPtr& terminal : Terminal::terminals()) {
            const int number = terminal->number;
            QObject::connect(terminal.data(), &Terminal::sigDevRemoved, &context, [&events, number](DevIfcPtr) {
                events << QStringLiteral("removed from %1").arg(number);
            });
            QObject::connect(terminal.data(), &Terminal::sigDevInserted, &context,
                             [&events, number](DevIfcPtr, bool flash) {
                                 events << QStringLiteral("inserted into %1%2").arg(number).arg(flash ? ", flashing" : "");
                             });
        }
        // For 0b011 to 0b010, the device is first removed from both 1 and 2, even though it stays
        // in 2, and is then inserted into 2 with flashing.
        window->slotDevConfigChangedDueHubReassignment(dev, c.oldMask, c.newMask, c.needReboot);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(heldBy(dev), c.heldAfter);
        EXPECT_TRUE(apply->isEnabled());
        // The pending reboot follows the needReboot argument exactly: false in the first case,
        // true in the second.
        EXPECT_EQ(window->configRebootPending, c.needReboot);
        window->slotDevRemoved(dev);
    }
}

TEST_F(DeviceEventsTest, HidingAWorkplaceHidesItsViewStopsItAndOffersApply) {
    auto* apply = window->findChild<QPushButton*>(QStringLiteral("applyBtn"));
    ASSERT_FALSE(apply->isEnabled());
    ASSERT_FALSE(viewOf(2)->isHidden());
    // Hiding is driven from the terminal, not the window. The window must react by hiding the
    // view, clearing startFlag and enabling Apply.
    Terminal::terminalByNumber(2)->setDisplayed(false);
    EXPECT_EQ(window->visibleTermMask & 0b1000, 0u);
    EXPECT_TRUE(viewOf(2)->isHidden());
    EXPECT_FALSE(Terminal::terminalByNumber(2)->startFlag);
    EXPECT_TRUE(apply->isEnabled());
}

TEST_F(DeviceEventsTest, ContainersThatRefusedADragGetTheirTextsBackWhenItEnds) {
    DevContainer* second = container(2);
    const QString normal = second->toolTip();
    // An empty message records nothing.
    emit second->sigDragEnterError(QString());
    EXPECT_TRUE(window->dragErrorContainers.isEmpty());
    // The tooltip is changed first so that the final check proves the one saved before the drag is
    // put back.
    second->setToolTip(QStringLiteral("Device X is imposible to move to workplace"));
    emit second->sigDragEnterError(QStringLiteral("Device X is imposible to move to workplace"));
    emit second->sigDragEnterError(QStringLiteral("Device Y is imposible to move to workplace"));
    // Each non-empty error is appended, so one container refusing twice appears twice.
    EXPECT_EQ(window->dragErrorContainers, (QList<DevContainer*>{second, second}));
    // The end of the drag must clear the whole list and restore each container's text.
    emit second->sigStartStopDrag(false);
    EXPECT_TRUE(window->dragErrorContainers.isEmpty());
    EXPECT_EQ(second->toolTip(), normal);
}

TEST_F(DeviceEventsTest, TheWorkplaceButtonsAreFoundByNumber) {
    for (int n : {1, 2, 3}) {
        // Each header button must be bound to the container of the same number, not just exist.
        TerminalButton* button = window->findTerminalButton(n);
        ASSERT_NE(button, nullptr) << n;
        EXPECT_EQ(button->container(), container(n));
    }
    // System and Inventory have no header button.
    EXPECT_EQ(window->findTerminalButton(-1), nullptr);
    EXPECT_EQ(window->findTerminalButton(0), nullptr);
}

TEST_F(DeviceEventsTest, ZoomReachesEveryViewAndTheFitSetsThePicturesDefault) {
    const DevIfcPtr mouse = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Zoomed mouse"), 0b1);
    window->slotDevAdded(mouse, false);
    // Starting from zoom 10, a step of 2 gives 12 in System and in all three workplaces.
    window->imageZoom = 10;
    window->slotResizeImages(2);
    for (int n : {-1, 1, 2, 3})
        EXPECT_EQ(container(n)->zoom(), 12) << n;
    const QList<DevImage*> pictures = container(1)->pictures();
    ASSERT_FALSE(pictures.isEmpty());
    // At zoom 12 the newest picture in workplace 1 is 72 by 72.
    EXPECT_EQ(pictures.last()->size(), QSize(72, 72));
    // New pictures take the views' zoom too.
    const DevIfcPtr late = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Late mouse"), 0b1);
    window->slotDevAdded(late, false);
    for (DevImage* picture : container(1)->pictures()) {
        // Only pictures showing the late device are checked. They must already have the enlarged
        // size without another resize.
        if (picture->showsDevice(late.data())) {
            EXPECT_EQ(picture->size(), QSize(72, 72));
        }
    }

    // Offscreen: 800 x 600, three workplaces and one output: zoom 6.
    window->adjustTermIconsSizes = true;
    // Per the note above, the offscreen 800 by 600 screen with three workplaces and one output
    // fits at zoom 6. That value becomes both the picture default and the views' zoom.
    window->fitToScreen();
    EXPECT_EQ(DevImage::defaultZoom(), 6);
    EXPECT_EQ(container(2)->zoom(), 6);
    window->adjustTermIconsSizes = false;
    // Without adjustTermIconsSizes, fitToScreen sets the default back to 10 but leaves the views
    // at 6.
    window->fitToScreen();
    EXPECT_EQ(DevImage::defaultZoom(), 10);
    EXPECT_EQ(container(2)->zoom(), 6);
    window->slotDevRemoved(mouse);
    window->slotDevRemoved(late);
}

}  // namespace
