// The USB tree: its model, the filter over the global model, the delegate
// and the hub's drag image.

#include "PictureFixture.h"

#include "views/DevNodeImage.h"
#include "views/UsbTreeModel.h"
#include "views/UsbTreeView.h"
#include "views/UsbTreeWidget.h"

#include <QSet>
#include <QStyleOptionViewItem>

using namespace DevClassIds;

namespace {

// A hub with a keyboard, a mouse and a second hub plugged in.
class UsbTreeTest : public PictureFixture {
protected:
    // Every test starts from the same four devices; the outer hub holds the other three.
    void SetUp() override {
        PictureFixture::SetUp();
        hub = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Hub"));
        keyboard = device(UUID_DEVINTERFACE_KEYBOARD, QStringLiteral("Keyboard"));
        inner = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Inner hub"));
        mouse = device(UUID_DEVINTERFACE_MOUSE, QStringLiteral("Mouse"));
        keyboard->setDevAddress(1);
        inner->setDevAddress(2);
        mouse->setDevAddress(3);
        for (const DevIfcPtr& dev : {keyboard, inner, mouse})
            plug(hub, dev);
    }
    void TearDown() override {
        // The filter test installs a model that lives on its own stack, so the global pointer must
        // be cleared before that model is gone.
        UsbTreeModel::setInstance(nullptr);
        PictureFixture::TearDown();
    }

    // Device names row by row, depth first, indented by level.
    static QStringList rows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(), int level = 0) {
        QStringList result;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // Each level adds one space, so a tree reads like "Hub", " Hub", "  Keyboard".
            result << QString(level, QLatin1Char(' ')) + index.data().toString();
            result << rows(model, index, level + 1);
        }
        return result;
    }

    DevIfcPtr hub, keyboard, inner, mouse;
};

TEST_F(UsbTreeTest, TheTreeShowsTheHubTwiceAndTheDevicesButNoHubsBelowIt) {
    UsbTreeModel model(nullptr, false);
    model.setRootDevice(hub);
    // The hub is the top row and again its own only child, with the devices below that. The inner
    // hub is plugged in but gets no row, so hubs below the root are left out.
    EXPECT_EQ(rows(model), QStringList({"Hub", " Hub", "  Keyboard", "  Mouse"}));
    EXPECT_EQ(model.columnCount(), 1);
    // There is one column and one top row; any other index is invalid.
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());

    const QModelIndex top = model.index(0, 0);
    const QModelIndex again = model.index(0, 0, top);
    const QModelIndex keyboardRow = model.index(0, 0, again);
    EXPECT_FALSE(model.parent(top).isValid());
    EXPECT_EQ(model.parent(keyboardRow), again);
    EXPECT_EQ(model.parent(again), top);

    // Rows carry their own picture, made for the tree.
    const auto* picture = reinterpret_cast<DevImage*>(quintptr(keyboardRow.data(UsbTreeModel::kPictureRole).toULongLong()));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->inUsbTree);
    EXPECT_EQ(picture->devices, DevIfcList({keyboard}));
    EXPECT_EQ(keyboardRow.data(Qt::ToolTipRole).toString(), picture->toolTip());
    EXPECT_EQ(keyboardRow.data(Qt::WhatsThisRole).toString(), picture->whatsThis());
    // The top row and the keyboard row hold different DevImage objects, one made for each row.
    EXPECT_NE(top.data(UsbTreeModel::kPictureRole).toULongLong(), keyboardRow.data(UsbTreeModel::kPictureRole).toULongLong());
    // A row's picture is offered only through kPictureRole and never as a decoration.
    EXPECT_FALSE(keyboardRow.data(Qt::DecorationRole).isValid());

    // Rebuilding replaces the rows; a device that is no hub has two rows.
    model.setRootDevice(mouse);
    // Setting another root replaces every row. A mouse, which is no hub, still shows twice: once
    // on top and once as its own child.
    EXPECT_EQ(rows(model), QStringList({"Mouse", " Mouse"}));
}

TEST_F(UsbTreeTest, TheGlobalModelWithoutDeviceHasTwoEmptyRows) {
    UsbTreeModel model(nullptr, true);
    model.setRootDevice(DevIfcPtr());
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex top = model.index(0, 0);
    ASSERT_EQ(model.rowCount(top), 1);
    // The empty child row has no children of its own, so the global model keeps its two-level
    // shape even without a device.
    EXPECT_EQ(model.rowCount(model.index(0, 0, top)), 0);
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), UsbTreeModel::kPictureRole})
        EXPECT_FALSE(top.data(role).isValid()) << role;
    UsbTReeDelegate delegate(nullptr);
    // A row with no picture gets an invalid size hint; an invalid index gets 24 pixels of height
    // and no width.
    EXPECT_FALSE(delegate.sizeHint(QStyleOptionViewItem(), top).isValid());
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(-1, 24));
}

TEST_F(UsbTreeTest, TheDelegateMakesRoomForThePictureAndAHalf) {
    UsbTreeModel model(nullptr, false);
    model.setRootDevice(hub);
    UsbTReeDelegate delegate(nullptr);
    const QModelIndex top = model.index(0, 0);
    // Rows are 60 pixels high, half the 120 of size type 0. The width is one and a half pictures,
    // so the hub's 60 gives 90, and the keyboard's 180 (half of 360, size type 1) gives 270.
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), top), QSize(90, 60));
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), model.index(0, 0, model.index(0, 0, top))), QSize(270, 60));
}

TEST_F(UsbTreeTest, TheFilterKeepsADevicesSubtreeAndWhatLiesAboveIt) {
    UsbTreeModel global(nullptr, true);
    global.setRootDevice(hub);
    UsbTreeModel::setInstance(&global);
    UsbTreeProxyModel proxy(nullptr, false);
    // Before a root is set, only the global model's top row gets through.
    EXPECT_EQ(rows(proxy), QStringList({"Hub"})) << "no root device yet";
    proxy.setRootDevice(keyboard);
    // The keyboard keeps the rows that lead to it but drops its sibling, the mouse.
    EXPECT_EQ(rows(proxy), QStringList({"Hub", " Hub", "  Keyboard"}));
    proxy.setRootDevice(hub);
    EXPECT_EQ(rows(proxy), QStringList({"Hub", " Hub", "  Keyboard", "  Mouse"}));
    proxy.setRootDevice(inner);
    // The inner hub has no row in the global tree, so nothing below the top row is kept.
    EXPECT_EQ(rows(proxy), QStringList({"Hub"}));
}

TEST_F(UsbTreeTest, TheViewIsJustLargeEnoughForTheExpandedTree) {
    UsbTreeView view(nullptr, hub, false, false);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("USB Tree"));
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_TRUE(view.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(view.testAttribute(Qt::WA_DeleteOnClose));
    ASSERT_NE(view.model(), nullptr);
    EXPECT_EQ(rows(*view.model()), QStringList({"Hub", " Hub", "  Keyboard", "  Mouse"}));
    const QModelIndex top = view.model()->index(0, 0);
    EXPECT_TRUE(view.isExpanded(top));
    EXPECT_TRUE(view.isExpanded(view.model()->index(0, 0, top)));
    // Three levels deep, four rows of 60 pixels.
    const QSize hint = view.sizeHint();
    // The widest row is the keyboard's 270 pixels, two indents deep.
    EXPECT_GE(hint.width(), 2 * view.indentation() + 270);
    EXPECT_GE(hint.height(), 4 * 60);
    // The upper bound lets each of the 4 rows be one pixel taller and adds some margin, so the
    // view is not much taller than the tree.
    EXPECT_LE(hint.height(), 4 * 61 + 4 * view.contentsMargins().top());
}

TEST_F(UsbTreeTest, AHubIsDraggedAsAPictureOfItsTree) {
    QWidget window;
    // The window owns the picture and deletes it at the end of the test.
    DevImage* picture = hub->createImage(&window, false);
    picture->addDevice(hub);
    const QPixmap dragged = picture->getDragImage();
    UsbTreeView view(nullptr, hub, false, false);
    EXPECT_GE(dragged.height(), 4 * 60);
    EXPECT_GE(dragged.width(), 270);
    // The whole tree is in the picture, its first row too: the hub's own
    // picture is its top left row, below the top of the view.
    const QModelIndex top = view.model()->index(0, 0);
    const QRect firstRow = view.visualRect(top);
    // The first row starts at the very top of the view, so its picture sits at y = 0 in the drag
    // image.
    EXPECT_EQ(firstRow.top(), 0);
    const QImage shown = dragged.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage hubPicture = picture->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The 60 x 60 square at the first row's left edge must be the hub picture itself.
    EXPECT_EQ(shown.copy(firstRow.left(), 0, 60, 60), hubPicture);

    // A hub without anything plugged in: itself twice, the second indented.
    const DevIfcPtr empty = device(UUID_DEVINTERFACE_USB_HUB, QStringLiteral("Empty"));
    DevImage* emptyPicture = empty->createImage(&window, false);
    emptyPicture->addDevice(empty);
    const QPixmap alone = emptyPicture->getDragImage();
    // Two rows of 60: at least 120 pixels high and less than the 180 of a third row.
    EXPECT_GE(alone.height(), 2 * 60);
    EXPECT_LT(alone.height(), 3 * 60);
}

// The list of USB hubs: a row for every hub the enumerator knows that hangs
// on no living hub, shown by its own picture, the hub in Qt::UserRole.
TEST_F(UsbTreeTest, TheHubListHasARowForEveryHubOnNoLivingHub) {
    // The enumerator is started before this test's records are added, so checkDevChanges below can
    // pick up the change.
    DevEnumerator::instance()->enumDevices(QUuid());
    ORVEL_DEVICE* rootRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "Root", pathFor("root"));
    ORVEL_DEVICE* belowRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "Below", pathFor("root/below"), 1, rootRecord, 1);
    ORVEL_DEVICE* keyboardRecord =
        addRecord("UUID_DEVINTERFACE_KEYBOARD", "Keys", pathFor("root/keys"), 1, rootRecord, 2);
    ORVEL_DEVICE* otherRecord = addRecord("UUID_DEVINTERFACE_USB_HUB", "Other", pathFor("other"));
    const DevIfcPtr root = build(rootRecord);
    const DevIfcPtr below = build(belowRecord);
    build(keyboardRecord);
    const DevIfcPtr other = build(otherRecord);
    ASSERT_EQ(below->parentDevice(), root);

    // This test's rows, by name; each row's picture shows its hub.
    const auto listed = [&] {
        UsbTreeWidget widget(nullptr);
        EXPECT_EQ(widget.columnCount(), 1);
        QSet<QString> names;
        for (int i = 0; i < widget.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = widget.topLevelItem(i);
            const DevIfcPtr dev = item->data(0, Qt::UserRole).value<DevIfcPtr>();
            EXPECT_TRUE(dev);
            // The enumerator may know hubs from elsewhere; only devices under this test's path are
            // counted.
            if (!dev || !dev->path().startsWith(pathFor("")))
                continue;
            // Each hub is one flat row with no children.
            EXPECT_EQ(item->childCount(), 0);
            const auto* picture = qobject_cast<DevImage*>(widget.itemWidget(item, 0));
            EXPECT_TRUE(picture && picture->devices == DevIfcList({dev}));
            names << dev->name();
        }
        return names;
    };
    // Below hangs on Root and the keyboard is no hub, so only the two hubs that hang on nothing
    // are listed.
    EXPECT_EQ(listed(), (QSet<QString>{"Root", "Other"}));
    // A hub whose hub was unplugged hangs on no living hub.
    fakeEngineQueueRemoved(rootRecord);
    // Processes the queued removal, which marks Root removed; Below keeps it as parent but no
    // longer hangs on a living hub.
    DevEnumerator::instance()->checkDevChanges();
    ASSERT_TRUE(root->removed());
    EXPECT_EQ(listed(), (QSet<QString>{"Below", "Other"}));
}

}  // namespace
