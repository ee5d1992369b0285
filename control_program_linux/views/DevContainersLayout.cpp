#include "views/DevContainersLayout.h"

#include <QStyle>
#include <QWidget>

namespace {

QSize g_layoutMin(800, 480);
QSize g_layoutMax(1920, 1080);

}  // namespace

bool DevContainersLayout::evenLayout = false;

DevContainersLayout::DevContainersLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
    setSizeConstraint(QLayout::SetMinAndMaxSize);
}

DevContainersLayout::~DevContainersLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void DevContainersLayout::setLayoutMax(const QSize& size) { g_layoutMax = size; }
void DevContainersLayout::setLayoutMin(const QSize& size) { g_layoutMin = size; }
QSize DevContainersLayout::layoutMax() { return g_layoutMax; }
QSize DevContainersLayout::layoutMin() { return g_layoutMin; }

int DevContainersLayout::horizontalSpacing() const {
    return hSpace >= 0 ? hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int DevContainersLayout::verticalSpacing() const {
    return vSpace >= 0 ? vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int DevContainersLayout::smartSpacing(QStyle::PixelMetric metric) const {
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

void DevContainersLayout::addItem(QLayoutItem* item) { items.append(item); }

Qt::Orientations DevContainersLayout::expandingDirections() const { return {}; }

QSize DevContainersLayout::minimumSize() const { return doLayout(true, true); }

QSize DevContainersLayout::maximumSize() const { return doLayout(true, false); }

QSize DevContainersLayout::sizeHint() const { return maximumSize(); }

void DevContainersLayout::setGeometry(const QRect&) { doLayout(false, false); }

QLayoutItem* DevContainersLayout::itemAt(int index) const { return items.value(index); }

QLayoutItem* DevContainersLayout::takeAt(int index) {
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int DevContainersLayout::count() const { return items.size(); }

bool DevContainersLayout::hasHeightForWidth() const { return false; }

void DevContainersLayout::slotPrimaryScreenChanged() {}

QSize DevContainersLayout::doLayout(bool, bool) const {
    // Nothing to arrange until the System block and a workplace view are in.
    return g_layoutMin;
}
