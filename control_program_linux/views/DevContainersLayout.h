#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QStyle>

#include <climits>

class TerminalsViewItem;

// Arranges the Workplaces tab: the System block on the left, the workplace
// views in lines to its right, within a maximum area the main window derives
// from the screen. The size it reports is both its minimum and its maximum,
// so the widget holding the views gets a fixed size.
class DevContainersLayout : public QLayout {
    Q_OBJECT
public:
    // The one cut of a single line: never reached.
    static constexpr int kNoCut = INT_MAX;

    DevContainersLayout(QWidget* parent, int margin, int hSpacing, int vSpacing);
    ~DevContainersLayout() override;

    static void setLayoutMax(const QSize& size);
    static void setLayoutMin(const QSize& size);
    static QSize layoutMax();
    static QSize layoutMin();
    // Lines of balanced width instead of lines filled one after the other.
    static bool evenLayout;

    // A workplace view as the arrangement sees it: its outer size for all
    // its pictures, and the height for its content's minimum.
    struct ViewBox {
        QSize size;
        int minHeight = 0;
    };
    struct Arrangement {
        // What the layout reports: (-1, -1) when no view takes part.
        QSize size;
        QRect system;
        // One rectangle a view, in the order given.
        QList<QRect> views;
        QList<int> cuts;
    };
    // Places the visible views beside a System block of the given outer
    // size: the arithmetic of the layout, apart from the widgets.
    static Arrangement arrange(const QSize& system, const QList<ViewBox>& views, const QMargins& margins, int hSp,
                               int vSp, bool forMinimum);

    // Where lines begin when views of these widths are split into `lines`
    // lines of sums as even as the order allows: ascending positions, each
    // the index of the first view of a line.
    static QList<int> evenSplit(const QList<int>& widths, int lines);

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;

public slots:
    void slotPrimaryScreenChanged();

private:
    QSize doLayout(bool testOnly, bool forMinimum) const;

    TerminalsViewItem* systemView = nullptr;
    QList<TerminalsViewItem*> termViews;
    QList<QLayoutItem*> items;
    int hSpace;
    int vSpace;
};
