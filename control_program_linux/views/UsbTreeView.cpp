/*
 * Paints each USB tree row by rendering the DevImage the model hands out under kPictureRole, and
 * passes the row's mouse events to that picture. UsbTreeView builds a UsbTreeProxyModel or its own
 * UsbTreeModel, rooted at the given device, uses this delegate, keeps every row expanded and sizes
 * itself to the whole tree, which treeRect measures recursively, so it never needs to scroll.
 */
#include "views/UsbTreeView.h"

#include "views/DevImage.h"
#include "views/UsbTreeModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWhatsThis>

UsbTReeDelegate::UsbTReeDelegate(QObject* parent) : QItemDelegate(parent) {}

DevImage* UsbTReeDelegate::pictureOf(const QModelIndex& index) {
    if (!index.isValid() || !index.model())
        return nullptr;
    // The model carries the picture pointer as a qulonglong; it goes back through quintptr to a
    // pointer, which the tree node owns.
    return reinterpret_cast<DevImage*>(quintptr(index.data(UsbTreeModel::kPictureRole).toULongLong()));
}

QSize UsbTReeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // Invalid index: no width, one 24-pixel row.
    if (!index.isValid() || !index.model())
        return QSize(-1, 24);
    const DevImage* picture = pictureOf(index);
    if (!picture)
        return QSize();
    const QSize hint = picture->sizeHint();
    // Half as wide again as the picture, e.g. a 100x40 hint gives 150x40.
    return QSize(int(hint.width() * 1.5), hint.height());
}

void UsbTReeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    if (DevImage* picture = pictureOf(index)) {
        // The picture draws from its own (0, 0), so the origin moves to the row's corner.
        painter->translate(option.rect.topLeft());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        picture->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter->restore();
}

bool UsbTReeDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                  const QModelIndex& index) {
    DevImage* picture = pictureOf(index);
    if (!picture)
        return false;
    // The picture is never shown: it takes the events as QApplication would
    // hand them to it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
        QCoreApplication::sendEvent(picture, event);
        // True tells the view the event was handled.
        return true;
    default:
        return false;
    }
}

UsbTreeView::UsbTreeView(QWidget* parent, DevIfcPtr root, bool proxy, bool flagArg)
    : QTreeView(parent), rootDevice(root), useProxy(proxy), flag(flagArg) {
    setFrameStyle(QFrame::NoFrame);
    setItemDelegate(new UsbTReeDelegate(this));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    if (useProxy) {
        auto* proxyModel = new UsbTreeProxyModel(this, flag);
        proxyModel->setRootDevice(root);
        setModel(proxyModel);
    } else {
        auto* treeModel = new UsbTreeModel(this, flag);
        treeModel->setRootDevice(root);
        setModel(treeModel);
    }
    // Expanded before measuring, so the column fits the deepest rows.
    expandAll();
    resizeColumnToContents(0);
    setWindowTitle(tr("USB Tree"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::Tool);
    setHeaderHidden(true);
    window()->setWindowFlags(window()->windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Pictures keep their own background; every other child is made transparent like the view.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<DevImage*>(child))
            continue;
        child->setAttribute(Qt::WA_NoSystemBackground);
        child->setAutoFillBackground(false);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clearSelection();
}

// Starts with the row's own size and stacks each child's subtree below it at x = level *
// (indentation + left margin). E.g. a 24-high row, top margin 0: its first child goes to y = 0 + 1
// + 23 = 24, right below, and a 24-high child makes the next one start at 48.
QRect UsbTreeView::treeRect(int level, const QModelIndex& index) const {
    const QSize s = itemDelegate()->sizeHint(QStyleOptionViewItem(), index);
    QRect r(0, 0, s.width(), s.height());
    const QMargins margins = contentsMargins();
    const int rows = model()->rowCount(index);
    for (int i = 0; i < rows; ++i) {
        QRect c = treeRect(level + 1, model()->index(i, 0, index));
        c.moveTopLeft(QPoint(level * (indentation() + margins.left()), margins.top() + 1 + (r.bottom() - r.top())));
        r = r.united(c);
    }
    return r;
}

QSize UsbTreeView::sizeHint() const {
    if (!model())
        return QTreeView::sizeHint();
    // Up to and including the last pixel of the tree: one pixel less would
    // make the view scroll, and scrolled to the bottom a whole row, the top
    // one, would be gone from the picture.
    const QRect r = treeRect(1, model()->index(0, 0));
    return QSize(r.right() + 1, r.bottom() + 1);
}

void UsbTreeView::reset() {
    // A model reset collapses every row; the tree must show expanded.
    QTreeView::reset();
    expandAll();
}

void UsbTreeView::slotWhatsThis() { QWhatsThis::enterWhatsThisMode(); }

void UsbTreeView::slotClose() {
    // Only a top-level window closes itself.
    if (parent())
        return;
    // From its initial 0 the first call reaches -1 and closes; WA_DeleteOnClose then deletes the
    // view.
    --closeCountdown;
    if (closeCountdown <= 0)
        close();
}
