// The layouts of the Workplaces tab: the device pictures inside one view,
// the views beside the System block, the views' scrolling and sizes, and
// the tab widget that follows its page.

#include "TestDevices.h"
#include "ViewsEnvironment.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/TerminalsCount.h"
#include "model/DisplayIfc.h"
#include "model/MonitorIfc.h"
#include "model/VideoCard.h"
#include "views/DevContainer.h"
#include "views/DevContainersLayout.h"
#include "views/DevLayout.h"
#include "views/SharedDevicesHideout.h"
#include "views/SystemBlockView.h"
#include "views/TabSizeAdjustedToActiveTab.h"
#include "views/TerminalView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace DevClassIds;
using testdevices::device;

namespace {

// A picture of a kind no table knows.
class StrangePicture : public DevImage {
public:
    explicit StrangePicture(QWidget* parent) : DevImage(parent) { setSizeType(0); }
    // A class GUID that no kind table knows, so DevLayout::orderInfo gives this picture an order,
    // group and flags of 0 and it sorts ahead of every known kind.
    QUuid classGuid() const override { return QUuid("{5f1d7a52-0000-4000-8000-00000000abcd}"); }
    QPixmap getCleanPicture() override { return QPixmap(); }
};

// The views' own sizes, not their widgets'.
TerminalsViewItem* item(TerminalsViewItem* view) { return view; }

// The device creates its own kind of picture under the given parent; adding the device to it makes
// devices.first() this device, which order() and the names lambda read back.
DevImage* pictureFor(const DevIfcPtr& dev, QWidget* parent) {
    DevImage* picture = dev->createImage(parent, false);
    picture->addDevice(dev);
    return picture;
}

// A container laid out by its DevLayout, bound to no terminal: the pictures
// go straight into the layout.
class DevLayoutTest : public ViewsTest {
protected:
    // The base environment is set up first. The DevLayout gets the container as parent before it
    // is installed, so the container owns it and destroys it with itself.
    void SetUp() override {
        ViewsTest::SetUp();
        layout = new DevLayout(&container);
        container.setLayout(layout);
    }
    // The label is stored by device address so order() can name a picture from its first device.
    // Mask 0b1 puts the device on workplace 1 only; these tests give 0b111 to the devices they
    // call shared.
    DevImage* add(const QUuid& classGuid, const char* label, std::uint32_t mask = 0b1) {
        const DevIfcPtr dev = device(classGuid, QString::fromLatin1(label), mask);
        labels.insert(dev.data(), QString::fromLatin1(label));
        DevImage* picture = pictureFor(dev, &container);
        layout->addWidget(picture);
        return picture;
    }
    // The pictures in layout order, by the label of their first device.
    QStringList order() const {
        // A picture with no devices shows as "?"; here that is the StrangePicture and the empty
        // SharedDevicesHideout toggle.
        QStringList names;
        for (int i = 0; i < layout->count(); ++i) {
            auto* picture = qobject_cast<DevImage*>(layout->itemAt(i)->widget());
            names << (picture->devices.isEmpty() ? QStringLiteral("?") : labels.value(picture->devices.first().data()));
        }
        return names;
    }

    // Keyed by the raw address that order() looks up through devices.first().data().
    QHash<const DevIfc*, QString> labels;
    DevContainer container;
    DevLayout* layout = nullptr;
};

// Every picture is added before the check, so the expected list shows the final sort. The unknown
// kind comes first, then the kind table (output, monitor, keyboards, mouse, speaker, mic, hid,
// hub), equal kinds in arrival order. The toggle follows, and after it the shared devices in the
// same kind order: the shared output came after the shared mouse but still precedes it.
TEST_F(DevLayoutTest, PicturesFollowTheKindTableSharedOnesAfterTheToggleInTheirOrderOfArrival) {
    add(UUID_DEVINTERFACE_USB_HUB, "hub");
    add(UUID_DEVINTERFACE_MOUSE, "shared mouse", 0b111);
    add(UUID_DEVINTERFACE_HID, "hid");
    add(UUID_DEVINTERFACE_KEYBOARD, "keyboard 1");
    add(UUID_DEVINTERFACE_AUDIO_CAPTURE, "mic");
    add(UUID_DEVINTERFACE_DISPLAY_ADAPTER, "shared output", 0b111);
    add(UUID_DEVINTERFACE_MOUSE, "mouse");
    add(UUID_DEVINTERFACE_AUDIO_RENDER, "speaker");
    add(UUID_DEVINTERFACE_MONITOR, "monitor");
    add(UUID_DEVINTERFACE_KEYBOARD, "keyboard 2");
    add(UUID_DEVINTERFACE_USB_HUB, "shared hub", 0b111);
    add(UUID_DEVINTERFACE_DISPLAY_ADAPTER, "output");
    auto* toggle = new SharedDevicesHideout(&container);
    layout->addWidget(toggle);
    layout->addWidget(new StrangePicture(&container));
    EXPECT_EQ(order(), (QStringList{"?", "output", "monitor", "keyboard 1", "keyboard 2", "mouse", "speaker", "mic",
                                    "hid", "hub", "?", "shared output", "shared mouse", "shared hub"}));

    // The empty toggle orders at 110; once it holds a device its order becomes 120, per the next
    // two checks.
    EXPECT_EQ(DevLayout::orderInfo(toggle).order, 110);
    toggle->addDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("folded"), 0b111));
    EXPECT_EQ(DevLayout::orderInfo(toggle).order, 120);
    // Index 0 holds the StrangePicture, and each of its order fields is 0.
    const DevLayout::DevOrderInfo strange = DevLayout::orderInfo(qobject_cast<DevImage*>(layout->itemAt(0)->widget()));
    EXPECT_EQ(strange.order, 0);
    EXPECT_EQ(strange.group, 0);
    EXPECT_EQ(strange.flags, 0);
}

// The list is sorted at each insertion by what the pictures show now: a
// keyboard that became shared since it came moves behind the devices of
// the workplace with the next insertion, wherever the change came from.
TEST_F(DevLayoutTest, TheNextInsertionSortsByWhatIsSharedNow) {
    using testdevices::plug;
    // Each case builds a keyboard that is not yet shared, then makes it shared in one particular
    // way; every case must end with hasDeviceOnAllWorkplaces() true.
    struct Case {
        const char* change;
        // The keyboard's picture, not yet shared; what it needs kept alive.
        std::function<DevIfcPtr(DevIfcList& kept)> keyboard;
        std::function<void(DevIfcList& kept, DevImage* picture)> share;
    };
    // Saved so the scope guard in each case can put the count of workplaces back.
    const int workplaces = terminalsCount();
    // A keyboard of every workplace below a hub of workplace 1.
    const auto keyboardBelowHub = [](DevIfcList& kept) {
        // The hub is stored first in kept, and the share lambdas reach it as kept.first(). With
        // its mask 0b1 the keyboard below it does not yet count as on all workplaces, although the
        // keyboard's own mask is 0b111.
        kept << device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("hub"), 0b1);
        const DevIfcPtr keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"), 0b111);
        plug(kept.first(), keyboard);
        return keyboard;
    };
    const Case cases[] = {
        {"its own mask", [](DevIfcList&) { return device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"), 0b1); },
         [](DevIfcList&, DevImage* picture) { picture->devices.first()->setStationMask(0b111, false); }},
        {"the mask of its hub", keyboardBelowHub,
         [](DevIfcList& kept, DevImage*) { kept.first()->setStationMask(0b111, false); }},
        {"its hub gone", keyboardBelowHub, [](DevIfcList& kept, DevImage*) { kept.clear(); }},
        {"the number of workplaces",
         [](DevIfcList&) { return device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"), 0b11); },
         [](DevIfcList&, DevImage*) { setTerminalsCount(2); }},
        {"a device more on its picture",
         [](DevIfcList&) { return device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k"), 0b1); },
         [](DevIfcList& kept, DevImage* picture) {
             // The second keyboard is held in kept so it stays alive as long as the picture that
             // now carries it.
             kept << device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("k2"), 0b111);
             picture->addDevice(kept.last());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Declared before box, so kept is destroyed after the box and its pictures, since locals
        // go in reverse order.
        DevIfcList kept;
        DevContainer box;
        auto* boxLayout = new DevLayout(&box);
        box.setLayout(boxLayout);
        const auto place = [&](const DevIfcPtr& dev) {
            DevImage* picture = pictureFor(dev, &box);
            boxLayout->addWidget(picture);
            return picture;
        };
        // The pictures in layout order, by the name of their first device.
        const auto names = [&] {
            QStringList result;
            for (int i = 0; i < boxLayout->count(); ++i)
                result << qobject_cast<DevImage*>(boxLayout->itemAt(i)->widget())->devices.first()->name();
            return result;
        };
        // Put back however the case ends: the next case and test count on it.
        const auto restoreCount = qScopeGuard([workplaces] { setTerminalsCount(workplaces); });
        // The keyboard goes in first; as a keyboard that is not shared it sorts before the mouse,
        // which the next assert confirms.
        DevImage* keyboard = place(c.keyboard(kept));
        place(device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("m"), 0b1));
        ASSERT_EQ(names(), (QStringList{"k", "m"}));
        // Only the keyboard's state changes here; nothing is inserted, so the layout has no reason
        // to sort yet.
        c.share(kept, keyboard);
        ASSERT_TRUE(keyboard->hasDeviceOnAllWorkplaces());
        // Inserting the hid triggers the sort. The now-shared keyboard moves behind both devices
        // of the workplace, m then h in kind order.
        place(device(UUID_DEVINTERFACE_HID, QStringLiteral("h"), 0b1));
        EXPECT_EQ(names(), (QStringList{"m", "h", "k"}));
    }
}

TEST_F(DevLayoutTest, LinesBreakAtAnotherGroupAHiddenPictureTakesNoRoom) {
    // Each add puts its picture into the layout straight away, so the hidden mouse still holds a
    // place in the list when hide() is called.
    DevImage* output = add(UUID_DEVINTERFACE_DISPLAY_ADAPTER, "output");
    DevImage* monitor = add(UUID_DEVINTERFACE_MONITOR, "monitor");
    DevImage* keyboard = add(UUID_DEVINTERFACE_KEYBOARD, "keyboard");
    DevImage* hiddenMouse = add(UUID_DEVINTERFACE_MOUSE, "hidden mouse");
    DevImage* mouse = add(UUID_DEVINTERFACE_MOUSE, "mouse");
    hiddenMouse->hide();
    // The 5 on each side are the layout's margins. This width fits all four visible pictures on
    // one line, so any break must come from the change of group and not from lack of room.
    const int wide = 5 + output->width() + monitor->width() + keyboard->width() + mouse->width() + 5;
    layout->setGeometry(QRect(0, 0, wide, 1000));

    // The output and its monitor share a line; the keyboard, of another
    // group, begins the next; the mouse follows the keyboard, not the
    // hidden mouse.
    EXPECT_EQ(output->pos(), QPoint(5, 5));
    EXPECT_EQ(monitor->pos(), QPoint(5 + output->width(), 5));
    // The second line starts below the taller picture of the first line.
    const int secondLine = 5 + std::max(output->height(), monitor->height());
    EXPECT_EQ(keyboard->pos(), QPoint(5, secondLine));
    EXPECT_EQ(mouse->pos(), QPoint(5 + keyboard->width(), secondLine));
    // The height is the second line's top plus its tallest picture plus the bottom margin of 5.
    EXPECT_EQ(layout->heightForWidth(wide), secondLine + std::max(keyboard->height(), mouse->height()) + 5);

    // Narrower than any picture: one line each, as high as its picture.
    EXPECT_EQ(layout->heightForWidth(1),
              5 + output->height() + monitor->height() + keyboard->height() + mouse->height() + 5);
}

// With no pictures only the top and bottom margins of 5 remain, giving 10.
TEST_F(DevLayoutTest, AnEmptyContainerNeedsItsMarginsOnly) { EXPECT_EQ(layout->heightForWidth(300), 10); }

// Room for one to three output pictures side by side; the System block
// always has two.
TEST_F(ViewsTest, ContainerMinimumWidthFollowsItsOutputs) {
    // A workplace view (number 1) gets as many columns as it has outputs, kept within 1 to 3. The
    // System block (number -1) gets 2 columns whatever its outputs.
    const struct {
        int number;
        int outputs;
        int columns;
    } cases[] = {{1, 0, 1}, {1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {1, 4, 3}, {-1, 0, 2}, {-1, 3, 2}};
    for (const auto& c : cases) {
        DevContainer container;
        container.initialize(TerminalPtr::create(c.number));
        // Zoom 7 scales the minimum size checked below.
        container.setZoom(7);
        for (int i = 0; i < c.outputs; ++i) {
            // Outputs get mask 1 for workplace 1, or 0 when the container is the System block.
            container.insertDevice(
                device(UUID_DEVINTERFACE_DISPLAY_ADAPTER, QStringLiteral("output %1").arg(i), c.number > 0 ? 1 : 0),
                false);
        }
        EXPECT_EQ(container.displayColumns(), c.columns) << c.number << " " << c.outputs;
        // The 10 is the two margins of 5; each column adds 24 times the zoom. For example, 3
        // columns at zoom 7 give 10 + 504 = 514.
        EXPECT_EQ(container.layout()->minimumSize().width(), 10 + 24 * c.columns * 7) << c.number << " " << c.outputs;
        EXPECT_EQ(container.layout()->minimumSize().height(), 10 + 12 * 7);
    }
}

// The arithmetic of the views' placement, as tables.
class ArrangeTest : public ViewsTest {
protected:
    // The layout's maximum, minimum and evenLayout settings are static, so they are reset here for
    // the tests that follow.
    void TearDown() override {
        DevContainersLayout::setLayoutMax(QSize(1920, 1080));
        DevContainersLayout::setLayoutMin(QSize(800, 480));
        DevContainersLayout::evenLayout = false;
        ViewsTest::TearDown();
    }
    // Each triple is a view's natural width and height, then the minimum height its line may
    // shrink to. The shrink cases show this: lines of 300 and 400 with minimums of 100 fit 500 as
    // 220 and 280.
    static QList<DevContainersLayout::ViewBox> boxes(std::initializer_list<std::array<int, 3>> sizes) {
        QList<DevContainersLayout::ViewBox> list;
        for (const auto& s : sizes)
            list << DevContainersLayout::ViewBox{QSize(s[0], s[1]), s[2]};
        return list;
    }
};

// Each cut is the index of the view that begins a new line. Twelve views of 400 in 4 lines give 3
// per line, cuts 3, 6 and 9. One line gives kNoCut, and more lines than views give one line per
// view.
TEST_F(ArrangeTest, EvenSplitCutsAsBalancedAsTheOrderAllows) {
    const struct {
        QList<int> widths;
        int lines;
        QList<int> cuts;
    } cases[] = {
        {{400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400}, 4, {3, 6, 9}},
        {{300, 500, 300, 500, 300, 500}, 3, {2, 4}},
        {{300, 500, 300, 500, 300, 500}, 1, {DevContainersLayout::kNoCut}},
        {{300, 500, 300}, 3, {1, 2}},
        {{300, 500, 300}, 7, {1, 2}},
        // Both ways to end the first line spread the lines by 200: a tie
        // goes to the line past the ceiling of the even share.
        {{100, 200, 100}, 2, {2}},
        // Widths of 0 still give lines that are not empty.
        {{0, 0, 0, 0}, 2, {3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevContainersLayout::evenSplit(c.widths, c.lines), c.cuts) << c.lines;
}

// In every case the size exceeds the content by 6 in both directions: for example, one line of 200
// + 3 × 500 = 1700 wide and 700 high gives 1706 × 706.
TEST_F(ArrangeTest, GreedyLinesAndTheHeightsBetweenMinimumAndNaturalSize) {
    struct Case {
        const char* what;
        QSize layoutMax;
        QSize system;
        QList<DevContainersLayout::ViewBox> views;
        QList<int> cuts;
        QList<QRect> rects;
        QSize size;
        int minimumHeight;
        int vSpacing = 0;
    };
    const Case cases[] = {
        {"one line, grown to the System block's height", QSize(1920, 1080), QSize(200, 700),
         boxes({{500, 300, 100}, {500, 300, 100}, {500, 300, 100}}), {},
         {QRect(200, 0, 500, 700), QRect(700, 0, 500, 700), QRect(1200, 0, 500, 700)}, QSize(1706, 706), 706},
        {"second line; the last one takes the rounding rest", QSize(1500, 1080), QSize(200, 700),
         boxes({{500, 300, 100}, {500, 300, 100}, {500, 300, 100}}), {2},
         {QRect(200, 0, 500, 350), QRect(700, 0, 500, 350), QRect(200, 350, 500, 350)}, QSize(1206, 706), 706},
        {"the first view never begins a line, however wide", QSize(1000, 1080), QSize(200, 100),
         boxes({{3000, 300, 100}}), {}, {QRect(200, 0, 3000, 480)}, QSize(3206, 486), 486},
        {"at least the smallest height of the tab", QSize(1920, 1080), QSize(200, 100), boxes({{300, 200, 50}}), {},
         {QRect(200, 0, 300, 480)}, QSize(506, 486), 486},
        {"lines shrink towards their minimum in proportion", QSize(800, 500), QSize(100, 100),
         boxes({{500, 300, 100}, {500, 400, 100}}), {1}, {QRect(100, 0, 500, 220), QRect(100, 220, 500, 280)},
         QSize(606, 506), 506},
        {"lines at their natural height when they are the tallest", QSize(1920, 1080), QSize(100, 100),
         boxes({{500, 600, 100}, {500, 400, 100}}), {}, {QRect(100, 0, 500, 600), QRect(600, 0, 500, 600)},
         QSize(1106, 606), 606},
        // With spacing between the lines: growing by (700 - 40) / (600 - 40)
        // gives 353, the last line takes the rest of 700 after the spacing.
        {"grown lines leave room for the spacing", QSize(1500, 1080), QSize(200, 700),
         boxes({{500, 300, 100}, {500, 300, 100}, {500, 300, 100}}), {2},
         {QRect(200, 0, 500, 353), QRect(700, 0, 500, 353), QRect(200, 393, 500, 307)}, QSize(1206, 706), 706, 40},
        // Shrinking by (500 - 200 - 20) / (700 - 200): 0.56 of what lies
        // above each line's minimum.
        {"shrunk lines leave room for the spacing", QSize(800, 500), QSize(100, 100),
         boxes({{500, 300, 100}, {500, 400, 100}}), {1}, {QRect(100, 0, 500, 212), QRect(100, 232, 500, 268)},
         QSize(606, 506), 506, 20},
    };
    for (const Case& c : cases) {
        // Set per case; TearDown puts the default back after the last one.
        DevContainersLayout::setLayoutMax(c.layoutMax);
        // The last flag false asks for the natural arrangement; the call with true below gives the
        // minimum height.
        const auto placed = DevContainersLayout::arrange(c.system, c.views, QMargins(), 0, c.vSpacing, false);
        EXPECT_EQ(placed.cuts, c.cuts) << c.what;
        EXPECT_EQ(placed.views, c.rects) << c.what;
        EXPECT_EQ(placed.size, c.size) << c.what;
        // The System block always takes the left column at x = 0, as high as the content, which is
        // the size minus 6.
        EXPECT_EQ(placed.system, QRect(0, 0, c.system.width(), c.size.height() - 6)) << c.what;
        // In each of these cases the minimum arrangement reaches the same height as the natural
        // one.
        EXPECT_EQ(DevContainersLayout::arrange(c.system, c.views, QMargins(), 0, c.vSpacing, true).size.height(),
                  c.minimumHeight)
            << c.what;
    }
}

TEST_F(ArrangeTest, MinimumHeightsBeyondTheMaximumAreReportedAndUsed) {
    // Two lines with minimums of 300 need 600, more than the maximum height of 500. The lines get
    // their minimums anyway, and the size grows to 606.
    DevContainersLayout::setLayoutMax(QSize(800, 500));
    const auto views = boxes({{500, 400, 300}, {500, 400, 300}});
    // Captures the Qt messages the arrangement logs while the capture is alive.
    QtMessageCapture capture;
    const auto placed = DevContainersLayout::arrange(QSize(100, 100), views, QMargins(), 0, 0, false);
    EXPECT_EQ(placed.size, QSize(606, 606));
    EXPECT_EQ(placed.views, (QList<QRect>{QRect(100, 0, 500, 300), QRect(100, 300, 500, 300)}));
    // Asked for the minimum, the height stays at the maximum of 500 plus 6.
    EXPECT_EQ(DevContainersLayout::arrange(QSize(100, 100), views, QMargins(), 0, 0, true).size, QSize(606, 506));
    // Margins and spacing stay out of the lines' rest.
    const auto spaced = DevContainersLayout::arrange(QSize(100, 100), views, QMargins(3, 3, 3, 3), 0, 4, false);
    EXPECT_EQ(spaced.views.last().height(), 300);
}

TEST_F(ArrangeTest, EvenLayoutBalancesTheLinesAndSaysWhenTheyAreMany) {
    // Restored to false by TearDown.
    DevContainersLayout::evenLayout = true;
    DevContainersLayout::setLayoutMax(QSize(1500, 5000));
    QList<DevContainersLayout::ViewBox> twelve;
    for (int i = 0; i < 12; ++i)
        twelve << DevContainersLayout::ViewBox{QSize(400, 100), 50};
    {
        QtMessageCapture capture;
        // The 1300 beside the System block against a total width of 4800 calls for 4 lines of 3
        // views each, and nothing mentioning "parts=" is logged.
        EXPECT_EQ(DevContainersLayout::arrange(QSize(200, 100), twelve, QMargins(), 0, 0, false).cuts,
                  (QList<int>{3, 6, 9}));
        EXPECT_TRUE(capture.messages().filter(QStringLiteral("parts=")).isEmpty());
    }
    // Now 500 remains beside the System block for a total width of 1200, so 3 lines come out, one
    // view each, and the reason is logged.
    DevContainersLayout::setLayoutMax(QSize(700, 5000));
    QtMessageCapture capture;
    const auto placed = DevContainersLayout::arrange(QSize(200, 100), boxes({{400, 100, 50}, {400, 100, 50}, {400, 100, 50}}),
                                                     QMargins(), 0, 0, false);
    EXPECT_EQ(placed.cuts, (QList<int>{1, 2}));
    EXPECT_TRUE(capture.contains(QStringLiteral(
        "DevContainersLayout::doLayout parts= 3  because sumWidth= 1200  layoutMax.width()= 700  systemWidth= 200")))
        << capture.messages().join(QLatin1Char('\n')).toStdString();
    // No room at all beside the System block: a line for every view.
    DevContainersLayout::setLayoutMax(QSize(150, 5000));
    // The maximum width of 150 is less than the System block's 200: twelve views on twelve lines
    // need 11 cuts.
    EXPECT_EQ(DevContainersLayout::arrange(QSize(200, 100), twelve, QMargins(), 0, 0, false).cuts.size(), 11);
}

// The real views in the real layout.
class ViewsLayoutTest : public ViewsTest {
protected:
    // The host is owned by the test; the layout, made without a parent, passes to the host with
    // setLayout.
    void SetUp() override {
        ViewsTest::SetUp();
        host = std::make_unique<QWidget>();
        layout = new DevContainersLayout(nullptr, 0, 0, 0);
        host->setLayout(layout);
    }
    TerminalView* workplaceView(int number) {
        auto* view = new TerminalView(host.get());
        // Each view gets its own workplace number, so its place in the layout depends on that
        // number.
        view->initialize(nullptr, TerminalPtr::create(number), false, 10);
        return view;
    }

    std::unique_ptr<QWidget> host;
    DevContainersLayout* layout = nullptr;
};

TEST_F(ViewsLayoutTest, NothingToArrangeWithoutBothKindsOfViewAndNoRoomForHiddenViews) {
    // Before any view is added, the minimum is the static layout minimum of 800 × 480.
    EXPECT_EQ(layout->minimumSize(), QSize(800, 480));
    TerminalView* first = workplaceView(1);
    TerminalView* second = workplaceView(2);
    layout->addWidget(first);
    layout->addWidget(second);
    // With workplace views only and no System block, nothing is arranged and the maximum stays at
    // the layout minimum.
    EXPECT_EQ(layout->maximumSize(), QSize(800, 480));
    auto* system = new SystemBlockView(host.get());
    system->initialize(nullptr, TerminalPtr::create(-1), 10);
    layout->addWidget(system);
    // Anything else is not taken.
    layout->addWidget(new QWidget(host.get()));
    // The plain QWidget was refused: only the two workplace views and the System block count.
    EXPECT_EQ(layout->count(), 3);
    EXPECT_TRUE(layout->maximumSize().isValid());
    EXPECT_EQ(layout->minimumSize(), layout->maximumSize());

    first->hide();
    second->hide();
    // With both workplace views hidden, the maximum size is invalid.
    EXPECT_EQ(layout->maximumSize(), QSize(-1, -1));
    // Cast to QWidget so QWidget::setGeometry is called, not the item's; the layout must then
    // replace this geometry.
    static_cast<QWidget*>(system)->setGeometry(QRect(50, 50, 10, 10));
    layout->setGeometry(QRect(0, 0, 1000, 1000));
    // Alone, the System block sits at the origin at its preferred size.
    EXPECT_EQ(system->geometry(), QRect(QPoint(0, 0), system->preferredSize()));

    // A view whose widgets are not set up counts as hidden.
    second->show();
    auto* bare = new TerminalView(host.get());
    // Never initialized, the view reports itself hidden with invalid sizes, so adding it to the
    // layout takes no room.
    EXPECT_TRUE(item(bare)->isHidden());
    EXPECT_EQ(item(bare)->preferredSize(), QSize(-1, -1));
    EXPECT_EQ(item(bare)->minimumSize(), QSize(-1, -1));
    EXPECT_EQ(item(bare)->maximumSize(), QSize(-1, -1));
    layout->addWidget(bare);
    layout->setGeometry(QRect(0, 0, 1000, 1000));
    // The workplace view shown again starts right beside the System block; the bare view took no
    // space before it.
    EXPECT_EQ(second->geometry().topLeft(), QPoint(system->preferredSize().width(), 0));
}

TEST_F(ViewsTest, ArrowButtonsScrollBySixCellsAndShowOnlyWhenThereIsSomethingToScroll) {
    QWidget host;
    auto* view = new TerminalView(&host);
    view->initialize(nullptr, TerminalPtr::create(1), false, 10);
    DevContainer* container = view->container();
    // The scroll area and both arrow buttons are found by their object names exactly as they are
    // spelled.
    auto* area = view->findChild<QScrollArea*>(QStringLiteral("terminalViewcrollArea"));
    auto* up = view->findChild<QAbstractButton*>(QStringLiteral("btnUp"));
    auto* down = view->findChild<QAbstractButton*>(QStringLiteral("btnDown"));
    // Over the content the pointer is the arrow, set on the viewport itself.
    EXPECT_TRUE(area->viewport()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(area->viewport()->cursor().shape(), Qt::ArrowCursor);
    host.resize(400, 400);
    // Placed through the item so the view lays out its own widgets; with no pictures yet, both
    // arrows stay hidden.
    item(view)->setGeometry(QRect(0, 0, 300, 200));
    host.show();
    EXPECT_TRUE(up->isHidden());
    EXPECT_TRUE(down->isHidden());

    for (int i = 0; i < 8; ++i)
        container->insertDevice(device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("kbd %1").arg(i), 1), false);
    // New pictures show when the event loop runs; the layout places the view then.
    QCoreApplication::processEvents();
    // Placed again after the pictures are shown, so the scroll range reflects the eight keyboards.
    item(view)->setGeometry(QRect(0, 0, 300, 200));
    QScrollBar* bar = area->verticalScrollBar();
    // More than 120 leaves room for at least two steps of 60 before the end.
    ASSERT_GT(bar->maximum(), 120);
    bar->setValue(0);
    // At the top, the up arrow is shown but disabled while down is enabled.
    view->updateScrollButtons();
    EXPECT_FALSE(up->isHidden());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
    view->scrollDown();
    // One step down moves the bar from 0 to 60.
    EXPECT_EQ(bar->value(), 60);
    EXPECT_TRUE(up->isEnabled());
    // Fifty steps go far past the range; the value stops at the maximum and the down arrow is
    // disabled.
    for (int i = 0; i < 50; ++i)
        view->scrollDown();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_TRUE(up->isEnabled());
    view->scrollUp();
    EXPECT_EQ(bar->value(), bar->maximum() - 60);
}

TEST_F(ViewsTest, ExtraMarginComesOnTopOfTheMarginsOfSetUpAndGoesAgain) {
    QWidget host;
    auto* view = new TerminalView(&host);
    // Set before initialize; the margins checked below show that this 4 does not add to the later
    // values.
    view->setExtraMargin(4);
    view->initialize(nullptr, TerminalPtr::create(1), false, 10);
    QLayout* content = view->container()->layout();
    const QSize size = view->preferredSize();
    view->setExtraMargin(7);
    // The extra margin of 7 goes onto the left and right margins only (5 + 7 = 12); top and bottom
    // stay 5.
    EXPECT_EQ(content->contentsMargins(), QMargins(12, 5, 12, 5));
    view->setExtraMargin(0);
    EXPECT_EQ(content->contentsMargins(), QMargins(5, 5, 5, 5));
    // The preferred size equals the one measured while the margin was 4, so the extra margin does
    // not change the preferred size.
    EXPECT_EQ(view->preferredSize(), size);
}

TEST_F(ViewsTest, TheTabWidgetPadsItsTitlesAndTakesTheSizeOfItsPage) {
    QWidget window;
    auto* tabs = new TabSizeAdjustedToActiveTab(&window);
    // Each page's size comes from a child with a fixed minimum size, held in a vertical layout.
    const auto page = [](int w, int h) {
        auto* widget = new QWidget;
        auto* content = new QWidget(widget);
        content->setMinimumSize(w, h);
        (new QVBoxLayout(widget))->addWidget(content);
        return widget;
    };
    QWidget* small = page(200, 100);
    QWidget* large = page(600, 400);
    tabs->addTab(small, QStringLiteral(" A "));
    tabs->addTab(large, QStringLiteral("ABCDE"));
    // Shown, hidden and shown again; the titles are checked only after the second show.
    window.show();
    window.hide();
    window.show();
    // The short title " A " comes back padded, while "ABCDE" is left as it was.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("  A    "));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("ABCDE"));

    // While the small page is current, the tab widget's width hint is that page's width, below the
    // large page's 600.
    const int smallWidth = tabs->sizeHint().width();
    EXPECT_EQ(smallWidth, small->sizeHint().width());
    EXPECT_LT(smallWidth, 600);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->sizeHint().width(), large->sizeHint().width());
    EXPECT_EQ(tabs->minimumSizeHint().width(), large->minimumSizeHint().width());
    // The height goes beyond the page's own height, since the tab bar adds to it.
    EXPECT_GT(tabs->sizeHint().height(), large->sizeHint().height());
}

}  // namespace
