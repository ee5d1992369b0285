/*
 * Sizes the tab widget from a single page rather than the largest one. The hints are that page's
 * hint plus the widget's contents margins and the tab bar's height. While the third tab is
 * current, the first page decides the size and the bar counts at its minimum height. Each show
 * centres the titles again with spaces.
 */
#include "views/TabSizeAdjustedToActiveTab.h"

#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpecialIndex = 2;

}  // namespace

TabSizeAdjustedToActiveTab::TabSizeAdjustedToActiveTab(QWidget* parent) : QTabWidget(parent) {}

QWidget* TabSizeAdjustedToActiveTab::decidingPage() const {
    return currentIndex() == kSpecialIndex ? widget(0) : currentWidget();
}

QSize TabSizeAdjustedToActiveTab::sizeHint() const {
    const QWidget* page = decidingPage();
    if (currentIndex() != kSpecialIndex && (!page || !tabBar()))
        return QTabWidget::sizeHint();
    if (!page)
        return QTabWidget::sizeHint();
    const QMargins m = contentsMargins();
    const int barHeight =
        currentIndex() == kSpecialIndex ? tabBar()->minimumSizeHint().height() : tabBar()->sizeHint().height();
    const QSize hint = page->sizeHint();
    return QSize(hint.width(), hint.height() + m.top() + m.bottom() + barHeight);
}

QSize TabSizeAdjustedToActiveTab::minimumSizeHint() const {
    const QWidget* page = decidingPage();
    if (!page || !tabBar())
        return QTabWidget::minimumSizeHint();
    const QMargins m = contentsMargins();
    const QSize hint = page->minimumSizeHint();
    return QSize(hint.width(), hint.height() + m.top() + m.bottom() + tabBar()->minimumSizeHint().height());
}

// Titles are padded again from their trimmed form, so repeated shows give
// the same titles.
void TabSizeAdjustedToActiveTab::showEvent(QShowEvent* event) {
    QStringList titles;
    int longest = 0;
    for (int i = 0; i < count(); ++i) {
        titles << tabText(i).trimmed();
        longest = std::max(longest, int(titles.last().size()));
    }
    for (int i = 0; i < count(); ++i) {
        // The padding is half the shortfall, rounded up, placed before the title, with twice that
        // after it: with titles of 8 and 5 characters the shorter one gets pad 2, so 2 spaces, the
        // title, then 4 spaces, and the longest gets none.
        const int pad = int(std::ceil((longest - titles[i].size()) / 2.0));
        setTabText(i, QString(pad, QLatin1Char(' ')) + titles[i] + QString(2 * pad, QLatin1Char(' ')));
    }
    QTabWidget::showEvent(event);
}
