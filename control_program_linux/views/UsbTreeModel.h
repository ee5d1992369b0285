#pragma once

#include "model/DevIfc.h"

#include <QAbstractItemModel>

// The USB hubs with the devices plugged into them, as a one-column tree whose
// rows are the devices' pictures. The main window makes the one global model.
class UsbTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    UsbTreeModel(QObject* parent, bool flag);
    ~UsbTreeModel() override;

    // The global model, null before the main window made it and after it went.
    static UsbTreeModel* instance();
    static void setInstance(UsbTreeModel* model);

    void setRootDevice(DevIfcPtr dev);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool flag;
};
