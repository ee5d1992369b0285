#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QStyle>

// A layout's spacing: the given one, or for a negative one the parent
// widget's style metric or the parent layout's spacing (-1 without parent).
int layoutSpacing(const QLayout* layout, int given, QStyle::PixelMetric metric);

// A flow layout's plumbing: the items, the spacing rules and the
// height-for-width answer. What goes where is left to a subclass's doLayout.
class FlowLayout2 : public QLayout {
public:
    FlowLayout2(QWidget* parent, int margin, int hSpacing, int vSpacing);
    FlowLayout2(int margin, int hSpacing, int vSpacing);
    ~FlowLayout2() override;

    // The spacing given at construction; a negative one is the parent's.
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
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    // The height the items need in the rectangle's width; unless testOnly,
    // the items are placed too.
    virtual int doLayout(const QRect& rect, bool testOnly) const;

    QList<QLayoutItem*> items;

private:
    int hSpace;
    int vSpace;
};
