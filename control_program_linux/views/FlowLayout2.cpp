/*
 * Keeps a list of layout items that the layout owns, and answers Qt's size questions from the
 * contents margins alone. setGeometry places items and heightForWidth measures them, both through
 * the virtual doLayout. The second call sets testOnly, so a measurement never moves anything. A
 * negative spacing falls back to the parent's, so the same layout can take its spacing from a
 * widget style or from an enclosing layout.
 */
#include "views/FlowLayout2.h"

#include <QWidget>

FlowLayout2::FlowLayout2(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout2::FlowLayout2(int margin, int hSpacing, int vSpacing) : hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout2::~FlowLayout2() {
    // takeAt(0) returns null once the list is empty, which ends the loop. Each item is deleted,
    // but Qt does not delete a widget when its QWidgetItem is deleted.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// For example, a given 6 returns 6. A given -1 returns the style metric for a parent widget or
// spacing() for a parent layout, and -1 with no parent.
int layoutSpacing(const QLayout* layout, int given, QStyle::PixelMetric metric) {
    if (given >= 0)
        return given;
    QObject* owner = layout->parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // Any parent that is not a widget is cast to a layout.
    return static_cast<QLayout*>(owner)->spacing();
}

int FlowLayout2::horizontalSpacing() const { return layoutSpacing(this, hSpace, QStyle::PM_LayoutHorizontalSpacing); }

int FlowLayout2::verticalSpacing() const { return layoutSpacing(this, vSpace, QStyle::PM_LayoutVerticalSpacing); }

void FlowLayout2::addItem(QLayoutItem* item) { items.append(item); }

Qt::Orientations FlowLayout2::expandingDirections() const { return {}; }

QSize FlowLayout2::minimumSize() const {
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout2::maximumSize() const { return minimumSize(); }

void FlowLayout2::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

// QList::value gives null past the end, which is how Qt walks the items until it gets null.
QLayoutItem* FlowLayout2::itemAt(int index) const { return items.value(index); }

QLayoutItem* FlowLayout2::takeAt(int index) {
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int FlowLayout2::count() const { return items.size(); }

bool FlowLayout2::hasHeightForWidth() const { return true; }

// A zero-height rectangle with testOnly set only asks for the height, and places nothing.
int FlowLayout2::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

QSize FlowLayout2::sizeHint() const { return minimumSize(); }

// Returns only the vertical margins: margins of 5 give 10.
int FlowLayout2::doLayout(const QRect&, bool) const {
    const QMargins m = contentsMargins();
    return m.top() + m.bottom();
}
