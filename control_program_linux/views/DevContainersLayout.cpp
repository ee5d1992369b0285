/*
 * Lays out the window's device views: one System block view at the left edge, taking the full
 * height, and the visible terminal views in lines to its right. minimumSize, maximumSize and
 * setGeometry all go through doLayout, which gathers the views' preferred sizes and lets the
 * static arrange compute the rectangles; only setGeometry applies them. Lines break greedily at
 * the maximum width or, when the class-wide evenLayout is set, into lines of balanced width found
 * by split. The minimum and maximum sizes live in file-level statics, so setLayoutMin and
 * setLayoutMax affect every instance.
 */
#include "views/DevContainersLayout.h"

#include "foundation/log/GuiLog.h"
#include "views/FlowLayout2.h"
#include "views/SystemBlockView.h"
#include "views/TerminalView.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Shared by every DevContainersLayout; arrange reads them for the line width limit and the target
// height.
QSize g_layoutMin(800, 480);
QSize g_layoutMax(1920, 1080);

// The room around the whole arrangement in the size reported.
constexpr int kOuterRoom = 6;

// A view that is not set up, or hidden, reports (-1, -1): it takes no room.
bool takesPart(const TerminalsViewItem* view) {
    if (!view || view->isHidden())
        return false;
    const QSize size = view->preferredSize();
    return size.width() > 0 && size.height() > 0;
}

// One way to break a range into lines: the indices where new lines start, and the smallest and
// largest line sums, whose difference ranks the candidates.
struct Split {
    QList<int> cuts;
    long long smallest = 0;
    long long largest = 0;
};

long long sumOf(const QList<int>& widths, int begin, int end) {
    return std::accumulate(widths.begin() + begin, widths.begin() + end, 0LL);
}

// The first index j after `begin` at which the running sum from `begin`
// passes `limit`; `fallback` when it never does.
int firstPast(const QList<int>& widths, int begin, int end, double limit, int fallback) {
    long long sum = widths[begin];
    for (int j = begin + 1; j < end; ++j) {
        sum += widths[j];
        if (sum > limit)
            return j;
    }
    return fallback;
}

// Views begin .. end-1 in at most `lines` lines; two ways to end the first
// line (at the floor and past the ceiling of the even share), the one whose
// line sums lie closer together wins.
Split split(const QList<int>& widths, int begin, int end, int lines) {
    // With one line or one view left there is no cut, and that line's sum is both the smallest and
    // the largest.
    if (lines <= 1 || end == begin + 1) {
        const long long sum = sumOf(widths, begin, end);
        return {{}, sum, sum};
    }
    const double share = double(sumOf(widths, begin, end)) / lines;
    // Both cuts are held to begin+1..end-1, so the first line keeps at least one view and the rest
    // is never empty.
    const int a = std::clamp(firstPast(widths, begin, end, std::floor(share), end - 1), begin + 1, end - 1);
    const int b = std::clamp(firstPast(widths, begin, end, std::ceil(share), end - 1), begin + 1, end - 1);
    // c is at least one past a, so the second candidate takes the view that passes the share into
    // the first line.
    const int c = std::max(b, std::min(a + 1, end - 1));
    const auto candidate = [&](int cut) {
        Split rest = split(widths, cut, end, lines - 1);
        const long long first = sumOf(widths, begin, cut);
        rest.cuts.prepend(cut);
        rest.smallest = std::min(first, rest.smallest);
        rest.largest = std::max(first, rest.largest);
        return rest;
    };
    const Split atFloor = candidate(a);
    // Example: widths 300,300,300,300 in 2 lines give a share of 600. a = 2 (300+300 does not pass
    // 600, adding the third does) and c = 3. Cut 2 gives lines of 600 and 600, cut 3 gives 900 and
    // 300, so the cuts are {2}. Ties go to the cut past the ceiling.
    const Split pastCeil = candidate(c);
    return atFloor.largest - atFloor.smallest < pastCeil.largest - pastCeil.smallest ? atFloor : pastCeil;
}

// One line of views: width measured from the System block's left edge, tallest preferred height
// and tallest minimum height.
struct Line {
    int width = 0;
    int height = 0;
    int minHeight = 0;
};

}  // namespace

bool DevContainersLayout::evenLayout = false;

DevContainersLayout::DevContainersLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), hSpace(hSpacing), vSpace(vSpacing) {
    setContentsMargins(margin, margin, margin, margin);
    // The parent widget's minimum and maximum sizes follow minimumSize and maximumSize.
    setSizeConstraint(QLayout::SetMinAndMaxSize);
}

DevContainersLayout::~DevContainersLayout() {
    // The layout owns its items and deletes them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void DevContainersLayout::setLayoutMax(const QSize& size) { g_layoutMax = size; }
void DevContainersLayout::setLayoutMin(const QSize& size) { g_layoutMin = size; }
QSize DevContainersLayout::layoutMax() { return g_layoutMax; }
QSize DevContainersLayout::layoutMin() { return g_layoutMin; }

int DevContainersLayout::horizontalSpacing() const {
    return layoutSpacing(this, hSpace, QStyle::PM_LayoutHorizontalSpacing);
}

int DevContainersLayout::verticalSpacing() const {
    return layoutSpacing(this, vSpace, QStyle::PM_LayoutVerticalSpacing);
}

void DevContainersLayout::addItem(QLayoutItem* item) {
    QWidget* widget = item ? item->widget() : nullptr;
    // Only a SystemBlockView and TerminalViews are taken; any other item is deleted at once and
    // never laid out.
    if (auto* system = qobject_cast<SystemBlockView*>(widget)) {
        systemView = system;
    } else if (auto* view = qobject_cast<TerminalView*>(widget)) {
        termViews.append(view);
    } else {
        delete item;
        return;
    }
    items.append(item);
}

Qt::Orientations DevContainersLayout::expandingDirections() const { return {}; }

// minimumSize and maximumSize only compute sizes; setGeometry places the views and ignores the
// rectangle Qt offers.
QSize DevContainersLayout::minimumSize() const { return doLayout(true, true); }

QSize DevContainersLayout::maximumSize() const { return doLayout(true, false); }

QSize DevContainersLayout::sizeHint() const { return maximumSize(); }

void DevContainersLayout::setGeometry(const QRect&) { doLayout(false, false); }

QLayoutItem* DevContainersLayout::itemAt(int index) const { return items.value(index); }

QLayoutItem* DevContainersLayout::takeAt(int index) {
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* item = items.takeAt(index);
    QWidget* widget = item->widget();
    // The references are dropped so that doLayout never reaches a view that has left the layout.
    if (auto* system = qobject_cast<SystemBlockView*>(widget); system && systemView == system)
        systemView = nullptr;
    else if (auto* view = qobject_cast<TerminalView*>(widget))
        termViews.removeOne(view);
    return item;
}

int DevContainersLayout::count() const { return items.size(); }

bool DevContainersLayout::hasHeightForWidth() const { return false; }

void DevContainersLayout::slotPrimaryScreenChanged() {}

QList<int> DevContainersLayout::evenSplit(const QList<int>& widths, int lines) {
    const int n = widths.size();
    // kNoCut alone for fewer than two lines or views. As many lines as views, or more, puts each
    // view on a line of its own: 3 views give cuts 1 and 2.
    if (lines < 2 || n < 2)
        return {kNoCut};
    if (lines >= n) {
        QList<int> cuts;
        for (int i = 1; i < n; ++i)
            cuts << i;
        return cuts;
    }
    return split(widths, 0, n, lines).cuts;
}

QSize DevContainersLayout::doLayout(bool testOnly, bool forMinimum) const {
    // Without a System block taking part, or without terminal views, the reported size is
    // layoutMin and nothing is placed.
    if (!takesPart(systemView) || termViews.isEmpty())
        return g_layoutMin;
    const QSize system = systemView->preferredSize();
    const QMargins margins = contentsMargins();
    // The System block is first placed at its preferred size, then given its full-height rectangle
    // once the arrangement is known.
    if (!testOnly)
        systemView->setGeometry(QRect(margins.left(), margins.top(), system.width(), system.height()));
    QList<TerminalsViewItem*> visible;
    QList<ViewBox> boxes;
    for (TerminalsViewItem* view : termViews) {
        if (!takesPart(view))
            continue;
        visible << view;
        // Only views taking part get a box, so arrangement.views[i] matches visible[i].
        boxes << ViewBox{view->preferredSize(), std::max(0, view->minimumSize().height())};
    }
    const Arrangement arrangement =
        arrange(system, boxes, margins, std::max(0, horizontalSpacing()), std::max(0, verticalSpacing()), forMinimum);
    // An invalid size (no views, or lines of zero height) leaves the views where they are.
    if (!testOnly && arrangement.size.isValid()) {
        for (int i = 0; i < visible.size(); ++i) {
            visible[i]->setExtraMargin(0);
            visible[i]->setGeometry(arrangement.views[i]);
        }
        systemView->setGeometry(arrangement.system);
    }
    return arrangement.size;
}

DevContainersLayout::Arrangement DevContainersLayout::arrange(const QSize& system, const QList<ViewBox>& views,
                                                              const QMargins& margins, int hSp, int vSp,
                                                              bool forMinimum) {
    Arrangement result;
    result.size = QSize(-1, -1);
    if (views.isEmpty())
        return result;
    const int systemWidth = margins.left() + system.width() + hSp;

    QList<int>& cuts = result.cuts;
    if (!evenLayout) {
        int x = systemWidth;
        for (int i = 0; i < views.size(); ++i) {
            const int w = views[i].size.width();
            if (i > 0 && hSp + x + w + margins.right() > g_layoutMax.width()) {
                cuts << i;
                x = systemWidth + w;
            } else {
                x += w;
            }
        }
    } else {
        QList<int> widths;
        for (const ViewBox& view : views)
            widths << view.size.width() + hSp;
        const long long sumWidth = std::accumulate(widths.begin(), widths.end(), 0LL);
        // Example: three views 700 wide with hSp 10 sum to 2130; with 1520 of room beside the
        // System block that makes 2 lines.
        const int room = g_layoutMax.width() - systemWidth;
        // Without room beside the System block every view needs a line of its own.
        const int lines = room > 0 ? int(std::ceil(double(sumWidth) / room)) : views.size();
        if (lines > views.size() / 2) {
            qDebug() << "DevContainersLayout::doLayout parts=" << lines << " because sumWidth=" << sumWidth
                     << " layoutMax.width()=" << g_layoutMax.width() << " systemWidth=" << systemWidth;
        }
        cuts = evenSplit(widths, lines);
    }

    // The first line sits beside the System block and each cut index opens a new one; every line's
    // width starts at systemWidth.
    QList<Line> lines{Line{systemWidth, 0, 0}};
    for (int i = 0; i < views.size(); ++i) {
        if (cuts.contains(i))
            lines << Line{systemWidth, 0, 0};
        Line& line = lines.last();
        line.width += hSp + views[i].size.width();
        line.height = std::max(line.height, views[i].size.height());
        line.minHeight = std::max(line.minHeight, views[i].minHeight);
    }
    int sumH = 0;
    int sumMinH = 0;
    for (const Line& line : qAsConst(lines)) {
        sumH += line.height;
        sumMinH += line.minHeight;
    }
    if (sumH <= 0)
        return result;

    const int spacing = vSp * (lines.size() - 1);
    const int outer = margins.top() + margins.bottom();
    const int systemTotal = system.height() + outer;
    const int linesTotal = sumH + spacing + outer;
    // The target height is layoutMax's height, unless the System block and the lines both fit
    // below it; then it is the largest of those two totals and layoutMin's height.
    int targetH = g_layoutMax.height();
    if (systemTotal < g_layoutMax.height() && linesTotal < g_layoutMax.height())
        targetH = std::max({systemTotal, g_layoutMin.height(), linesTotal});

    // For the minimum size every line takes its minimum height.
    if (forMinimum) {
        for (Line& line : lines)
            line.height = line.minHeight;
    } else {
        const int minTotal = sumMinH + spacing + outer;
        if (targetH < minTotal) {
            GuiLog::Log(GuiLog::error) << "DevContainersLayout::doLayout markup ERROR but workaraund applied. targetH="
                                       << targetH << " linesHWithSpacingsMin=" << minTotal;
            for (Line& line : lines)
                line.height = line.minHeight;
            // The lines at their least, with their spacing and margins.
            targetH = minTotal;
        } else if (linesTotal > targetH && sumH > sumMinH) {
            // Shrinking spreads the room above the minimums over each line's excess. Target 1000,
            // margins 12, spacing 10 and lines of 600/500 with minimums 300/200 give a ratio of
            // 478/600 and heights of 539 and 439.
            const float ratio = float(targetH - outer - sumMinH - spacing) / float(sumH - sumMinH);
            for (Line& line : lines) {
                if (line.height > line.minHeight)
                    line.height = int(std::floor((line.height - line.minHeight) * ratio + line.minHeight));
            }
        } else if (linesTotal < targetH && sumH - spacing > 0) {
            // Growing scales every line by one ratio.
            const float ratio = float(targetH - outer - spacing) / float(sumH - spacing);
            for (Line& line : lines)
                line.height = int(std::floor(line.height * ratio));
        }
    }
    // Rounding down leaves a remainder, and the last line takes it so that the lines fill targetH
    // exactly.
    int placed = spacing + outer;
    for (const Line& line : qAsConst(lines))
        placed += line.height;
    lines.last().height += targetH - placed;

    int y = margins.top();
    int x = systemWidth;
    int line = 0;
    for (int i = 0; i < views.size(); ++i) {
        // Views are placed left to right; a cut index moves y below the current line and x back
        // beside the System block.
        if (cuts.contains(i)) {
            y += lines[line].height + vSp;
            ++line;
            x = systemWidth;
        }
        const int w = views[i].size.width();
        result.views << QRect(x, y, w, lines[line].height);
        x += w + hSp;
    }
    // The System block spans the full target height inside the top and bottom margins.
    result.system = QRect(margins.left(), margins.top(), system.width(), targetH - outer);
    int widest = 0;
    for (const Line& l : qAsConst(lines))
        widest = std::max(widest, l.width);
    // The reported size is the widest line and the target height, each plus kOuterRoom.
    result.size = QSize(widest + kOuterRoom, targetH + kOuterRoom);
    return result;
}
