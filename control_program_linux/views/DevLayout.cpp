/*
 * Keeps one container's device pictures sorted by the kind table and places them in lines. addItem
 * puts each item where its kind's order belongs and keeps `orders` parallel to `items`, and takeAt
 * drops the matching entry so the two stay the same length. When the mask version or the
 * placed-kinds version has moved since the last sort, addItem sorts everything again. doLayout
 * walks the items in that order, and maximumSize runs it without placing anything to learn the
 * height the pictures need at the minimum width.
 */
#include "views/DevLayout.h"

#include "views/DevContainer.h"
#include "views/DevImage.h"

#include <algorithm>

namespace {

// Cells of a display output's picture.
constexpr int kDisplayCellsWide = 24;
constexpr int kDisplayCellsHigh = 12;

// Null for a null item and for an item whose widget is not a DevImage, so such items get the
// default order 0.
const DevImage* pictureOf(QLayoutItem* item) {
    return item ? qobject_cast<const DevImage*>(item->widget()) : nullptr;
}

}  // namespace

DevLayout::DevLayout(DevContainer* owner) : FlowLayout2(5, 0, 0), container(owner) {
    setSizeConstraint(QLayout::SetMinimumSize);
}

DevLayout::DevOrderInfo DevLayout::orderInfo(const DevImage* picture) {
    if (!picture)
        return {};
    // The all-workplaces answer picks the table's flag column, so one class sorts in two places: a
    // keyboard on one workplace gets order 20 and group 20, while one on every workplace gets 140
    // and group 50.
    const DevOrderKey key{picture->classGuid(), picture->hasDeviceOnAllWorkplaces() ? 1 : 0};
    const auto& table = DevLayoutTables::kindOrderTable();
    const auto it = table.constFind(key);
    // A kind missing from the table gets {0, 0, 0}, which sorts before every table kind (the
    // lowest table order is 5), in group 0 and with no flags.
    if (it == table.constEnd())
        return {};
    return {it->first, it->second, it->third};
}

// Sorted by the kind order, stably: pictures of one kind stay in the order
// they came. A picture's order follows its devices' masks, which may have
// changed since the last insertion; only then is the whole list sorted again,
// each order taken once. Otherwise the list is still sorted, and the new item
// goes behind the last of its order, where the stable sort would put it.
void DevLayout::addItem(QLayoutItem* item) {
    const int order = orderInfo(pictureOf(item)).order;
    if (ordersCurrent()) {
        // upper_bound lands behind all equal orders, which keeps the insertion stable: with orders
        // {10, 20, 20, 30}, a new 20 goes in at 3.
        const int at = int(std::upper_bound(orders.cbegin(), orders.cend(), order) - orders.cbegin());
        items.insert(at, item);
        orders.insert(at, order);
        return;
    }
    // The new item is appended before the sort, and its order, already taken, is reused instead of
    // being looked up a second time.
    items.append(item);
    QVector<QPair<int, QLayoutItem*>> keyed;
    keyed.reserve(items.size());
    for (QLayoutItem* each : qAsConst(items))
        keyed.append({each == item ? order : orderInfo(pictureOf(each)).order, each});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const QPair<int, QLayoutItem*>& a, const QPair<int, QLayoutItem*>& b) { return a.first < b.first; });
    orders.resize(keyed.size());
    for (int i = 0; i < keyed.size(); ++i) {
        orders[i] = keyed[i].first;
        items[i] = keyed[i].second;
    }
    // Recording both versions lets the next addItem use the fast insertion until a mask or a
    // placed kind changes.
    ordersMasksVersion = DevIfc::masksVersion();
    ordersKindsVersion = DevImage::placedKindsVersion();
}

bool DevLayout::ordersCurrent() const {
    return ordersMasksVersion == DevIfc::masksVersion() && ordersKindsVersion == DevImage::placedKindsVersion();
}

QLayoutItem* DevLayout::takeAt(int index) {
    // Only the `orders` entry is removed here; FlowLayout2::takeAt removes the item, so both lists
    // shrink together.
    if (index >= 0 && index < orders.size())
        orders.remove(index);
    return FlowLayout2::takeAt(index);
}

QSize DevLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    if (!container)
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    const int columns = container->displayColumns();
    const int rows = container->deviceRows();
    const int zoom = container->zoom();
    // With margins 0, 2 columns, zoom 4 and a horizontal spacing of 5, the width is 24*2*4 + 1*5 =
    // 197.
    return QSize(m.left() + m.right() + kDisplayCellsWide * columns * zoom + (columns - 1) * horizontalSpacing(),
                 m.top() + m.bottom() + kDisplayCellsHigh * rows * zoom + rows * verticalSpacing());
}

QSize DevLayout::maximumSize() const {
    const QSize m = minimumSize();
    // The width stays at the minimum. The height is the larger of the minimum and what the
    // pictures need at that width, found by a test pass that sets no geometry.
    return QSize(m.width(), std::max(m.height(), doLayout(QRect(0, 0, m.width(), 0), true)));
}

QSize DevLayout::sizeHint() const { return minimumSize(); }

int DevLayout::doLayout(const QRect& rect, bool testOnly) const {
    const QMargins m = contentsMargins();
    const int width = rect.width();
    int x = m.left();
    int y = m.top();
    int lineHeight = 0;
    int prevGroup = 0;
    int prevOrder = -1;
    // placedAny keeps vertical spacing from being added above the first line when the first
    // picture's group is not 0.
    bool placedAny = false;
    for (QLayoutItem* item : items) {
        const DevImage* picture = pictureOf(item);
        if (!picture)
            continue;
        const DevOrderInfo info = orderInfo(picture);
        // Hidden pictures are skipped without updating prevGroup and prevOrder, so the visible
        // pictures on either side of them are compared directly.
        if (picture->isHidden())
            continue;
        const QSize size = picture->sizeHint();
        // A picture too wide for an empty line still goes on a line of its own, because x is reset
        // without checking the fit again.
        const bool sameLine = info.group == prevGroup &&
                              !((info.flags & kNewLineAfterOtherKind) && info.order != prevOrder) &&
                              x + size.width() + m.right() <= width;
        if (sameLine) {
            lineHeight = std::max(lineHeight, size.height());
        } else {
            x = m.left();
            y += lineHeight + (placedAny ? verticalSpacing() : 0);
            lineHeight = size.height();
        }
        if (!testOnly) {
            // Every table kind has at least one of the four flag bits, so each is offered the full
            // width. Kinds missing from the table are offered only their own width, and x always
            // advances by the picture's own width.
            const int offered = (info.flags & kFullWidthFlags) ? width : size.width();
            item->setGeometry(QRect(x, y, offered, size.height()));
        }
        placedAny = true;
        x += size.width() + horizontalSpacing();
        prevGroup = info.group;
        prevOrder = info.order;
    }
    // With no visible picture, y is still the top margin and lineHeight is 0, so the result is the
    // sum of the two margins.
    return y + lineHeight + m.bottom();
}
