#pragma once

#include "views/DevLayoutTables.h"
#include "views/FlowLayout2.h"

#include <QVector>

class DevContainer;
class DevImage;

// The pictures of one container, kept in the order of the device-kind table
// and laid out in lines: a line ends when the kind group changes, when a
// kind that wants a line of its own follows another kind, or when the next
// picture does not fit. Its minimum leaves room for one to three display
// pictures side by side.
class DevLayout : public FlowLayout2 {
public:
    using DevOrderKey = DevLayoutTables::KindKey;
    struct DevOrderInfo {
        int order = 0;
        int group = 0;
        int flags = 0;
    };

    // Flags: the kind starts a line after another kind; any of the four
    // bits offers the picture the full width.
    static constexpr int kNewLineAfterOtherKind = 8;
    static constexpr int kFullWidthFlags = 1 | 2 | 4 | 8;

    explicit DevLayout(DevContainer* container);

    // The kind of the picture: its class, and whether a device of it is on
    // every workplace. A kind not in the table sorts first, in group 0.
    static DevOrderInfo orderInfo(const DevImage* picture);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* takeAt(int index) override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    QSize sizeHint() const override;

protected:
    int doLayout(const QRect& rect, bool testOnly) const override;

private:
    // Whether every item's order is still the one in `orders`: no mask and
    // no placed picture's kind changed since they were taken.
    bool ordersCurrent() const;

    DevContainer* container;
    // The order of each item, in item order, as taken at the last insertion;
    // always as long as `items`. Both start empty, which any versions find
    // sorted.
    QVector<int> orders;
    quint64 ordersMasksVersion = 0;
    quint64 ordersKindsVersion = 0;
};
