#pragma once

#include <QLayout>
#include <QList>
#include <QSize>
#include <QStyle>

// Arranges the Workplaces tab: the System block on the left, the workplace
// views in lines to its right, within a maximum area the main window derives
// from the screen. The size it reports is both its minimum and its maximum,
// so the widget holding the views gets a fixed size.
class DevContainersLayout : public QLayout {
    Q_OBJECT
public:
    DevContainersLayout(QWidget* parent, int margin, int hSpacing, int vSpacing);
    ~DevContainersLayout() override;

    static void setLayoutMax(const QSize& size);
    static void setLayoutMin(const QSize& size);
    static QSize layoutMax();
    static QSize layoutMin();
    // Lines of balanced width instead of lines filled one after the other.
    static bool evenLayout;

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
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> items;
    int hSpace;
    int vSpace;
};
