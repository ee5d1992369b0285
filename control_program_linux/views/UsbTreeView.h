#pragma once

#include "model/DevIfc.h"

#include <QItemDelegate>
#include <QTreeView>

class DevImage;

// Paints a row of the USB tree by rendering its picture, and hands the
// row's mouse events to the picture, so a device can be dragged out of the
// tree.
class UsbTReeDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit UsbTReeDelegate(QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The row's picture; null for rows without one.
    static DevImage* pictureOf(const QModelIndex& index);
};

// A frameless tool window titled "USB Tree" that shows a USB hub with the
// devices plugged into it, fully expanded. A hub's drag renders one off
// screen as its drag image.
class UsbTreeView : public QTreeView {
    Q_OBJECT
public:
    UsbTreeView(QWidget* parent, DevIfcPtr root, bool useProxy, bool flag);

    QSize sizeHint() const override;
    void reset() override;

public slots:
    void slotWhatsThis();
    void slotClose();

private:
    QRect treeRect(int level, const QModelIndex& index) const;

    DevIfcPtr rootDevice;
    bool useProxy;
    bool flag;
    int closeCountdown = 0;
};
