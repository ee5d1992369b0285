#include "views/DevLayout.h"

#include "views/DevContainer.h"
#include "views/DevImage.h"

#include <algorithm>

namespace {

// Cells of a display output's picture.
constexpr int kDisplayCellsWide = 24;
constexpr int kDisplayCellsHigh = 12;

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
    const DevOrderKey key{picture->classGuid(), picture->hasDeviceOnAllWorkplaces() ? 1 : 0};
    const auto& table = DevLayoutTables::kindOrderTable();
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return {};
    return {it->first, it->second, it->third};
}

void DevLayout::addItem(QLayoutItem* item) {
    items.append(item);
    // Stable: pictures of one kind stay in the order they came.
    std::stable_sort(items.begin(), items.end(), [](QLayoutItem* a, QLayoutItem* b) {
        return orderInfo(pictureOf(a)).order < orderInfo(pictureOf(b)).order;
    });
}

QSize DevLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    if (!container)
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    const int columns = container->displayColumns();
    const int rows = container->deviceRows();
    const int zoom = container->zoom();
    return QSize(m.left() + m.right() + kDisplayCellsWide * columns * zoom + (columns - 1) * horizontalSpacing(),
                 m.top() + m.bottom() + kDisplayCellsHigh * rows * zoom + rows * verticalSpacing());
}

QSize DevLayout::maximumSize() const {
    const QSize m = minimumSize();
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
    bool placedAny = false;
    for (QLayoutItem* item : items) {
        const DevImage* picture = pictureOf(item);
        if (!picture)
            continue;
        const DevOrderInfo info = orderInfo(picture);
        if (picture->isHidden())
            continue;
        const QSize size = picture->sizeHint();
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
            const int offered = (info.flags & kFullWidthFlags) ? width : size.width();
            item->setGeometry(QRect(x, y, offered, size.height()));
        }
        placedAny = true;
        x += size.width() + horizontalSpacing();
        prevGroup = info.group;
        prevOrder = info.order;
    }
    return y + lineHeight + m.bottom();
}
