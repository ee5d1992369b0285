#include "views/TerminalsViewItem.h"

#include "foundation/widgets/SomeGuiUtils.h"
#include "views/DevContainer.h"
#include "views/DevImage.h"

#include <QAbstractButton>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

const QSize kHidden(-1, -1);

}  // namespace

void TerminalsViewItem::setButtonIcons(QAbstractButton* upButton, QAbstractButton* downButton,
                                       QAbstractButton* menuButton) {
    upButton->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/scroll_up.png")));
    downButton->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/scroll_down.png")));
    menuButton->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/menu_burger.png")));
}

void TerminalsViewItem::setupScrolling(DevContainer* c, QScrollArea* area, QWidget* v, QAbstractButton* up,
                                       QAbstractButton* down) {
    container = c;
    scrollArea = area;
    view = v;
    upButton = up;
    downButton = down;
    // The keyboard scrolls a view by moving the focus through its pictures;
    // the arrows would only be two more stops on the way.
    for (QAbstractButton* arrow : {up, down}) {
        if (arrow)
            arrow->setFocusPolicy(Qt::NoFocus);
    }
    if (container && container->layout()) {
        const QMargins m = container->layout()->contentsMargins();
        savedLeftMargin = m.left();
        savedRightMargin = m.right();
    }
    extraMargin = 0;
}

bool TerminalsViewItem::isSetUp() const { return container && view && scrollArea; }

void TerminalsViewItem::updateScrollButtons() {
    if (!isSetUp() || !upButton || !downButton)
        return;
    const QScrollBar* bar = scrollArea->verticalScrollBar();
    const int v = bar->value();
    upButton->setEnabled(v != bar->minimum());
    downButton->setEnabled(v != bar->maximum());
    const bool nothingToScroll = !upButton->isEnabled() && !downButton->isEnabled();
    upButton->setVisible(!nothingToScroll);
    downButton->setVisible(!nothingToScroll);
}

void TerminalsViewItem::scrollBy(int pixels) {
    if (!isSetUp())
        return;
    QScrollBar* bar = scrollArea->verticalScrollBar();
    bar->setValue(bar->value() + pixels);
}

void TerminalsViewItem::scrollUp() { scrollBy(-kScrollCells * DevImage::defaultZoom() * DevImage::cellUnit()); }

void TerminalsViewItem::scrollDown() { scrollBy(kScrollCells * DevImage::defaultZoom() * DevImage::cellUnit()); }

bool TerminalsViewItem::isHidden() const { return !isSetUp() || view->isHidden(); }

// What the view adds around its content (frame, header) is measured on the
// view as laid out. A hidden view lays its children out only when it is
// shown, and one squeezed below its header would measure a header it does
// not have: its layout is set here at the view's size, at least its minimum.
QSize TerminalsViewItem::chrome() const {
    const QRect inner = view->contentsRect();
    const QSize frame = view->size() - inner.size();
    QSize area = inner.size();
    if (QLayout* own = view->layout()) {
        area = area.expandedTo(own->minimumSize());
        const QRect laidOut(inner.topLeft(), area);
        if (own->geometry() != laidOut)
            own->setGeometry(laidOut);
    }
    return area + frame - scrollArea->maximumViewportSize();
}

QSize TerminalsViewItem::viewSizeFor(const QSize& content) const {
    const QSize around = chrome();
    return QSize(content.width() + around.width() + 2 - 2 * extraMargin, content.height() + around.height() + 2);
}

QSize TerminalsViewItem::minimumSize() const {
    if (!isSetUp() || !container->layout())
        return kHidden;
    return viewSizeFor(container->layout()->minimumSize());
}

QSize TerminalsViewItem::maximumSize() const {
    if (!isSetUp() || !container->layout())
        return kHidden;
    return viewSizeFor(container->layout()->maximumSize());
}

QSize TerminalsViewItem::preferredSize() const { return maximumSize(); }

// The container takes the viewport's width and the height its pictures need
// there: sized as the whole view, it would hide its last pictures below the
// viewport and leave nothing to scroll to.
void TerminalsViewItem::setGeometry(const QRect& rect) {
    if (!isSetUp())
        return;
    view->setGeometry(rect);
    chrome();
    const QSize viewport = scrollArea->maximumViewportSize();
    const int height = container->hasHeightForWidth() ? container->heightForWidth(viewport.width()) : 0;
    container->resize(viewport.width(), std::max(viewport.height(), height));
    updateScrollButtons();
}

void TerminalsViewItem::setExtraMargin(int margin) {
    extraMargin = margin;
    if (!isSetUp() || !container->layout())
        return;
    QLayout* layout = container->layout();
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(savedLeftMargin + margin, m.top(), savedRightMargin + margin, m.bottom());
}
