#pragma once

#include <QTreeWidget>

// Every USB hub that hangs on no living hub, one row each, shown by its
// picture; a row's Qt::UserRole holds the hub (DevIfcPtr).
class UsbTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit UsbTreeWidget(QWidget* parent);
};
