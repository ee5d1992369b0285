#pragma once

#include "model/DevIfc.h"

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>

class DevImage;

// One row of the USB tree: a device and its picture, made for the tree and
// owned by the node. The invisible root has neither.
class UsbTreeNode : public QObject {
    Q_OBJECT
public:
    UsbTreeNode(QObject* owner, DevIfcPtr device, UsbTreeNode* parentNode);
    ~UsbTreeNode() override;

    UsbTreeNode* addChild(DevIfcPtr device);

    DevIfcPtr device;
    DevImage* picture = nullptr;
    UsbTreeNode* parentNode = nullptr;
    QList<UsbTreeNode*> children;
    QPersistentModelIndex index;
};

// A USB hub and the devices plugged into it as a one-column tree whose rows
// are the devices' pictures. The main window makes one global model.
class UsbTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The row's picture pointer as qulonglong.
    static constexpr int kPictureRole = Qt::UserRole + 1;

    UsbTreeModel(QObject* parent, bool flag);
    ~UsbTreeModel() override;

    // The global model, null before the main window made it and after it went.
    static UsbTreeModel* instance();
    static void setInstance(UsbTreeModel* model);

    // Rebuilds the tree: the hub, below it the hub again, and below that
    // the devices plugged into it that are no hubs.
    void setRootDevice(DevIfcPtr dev);
    UsbTreeNode* rootNode() const { return root; }
    UsbTreeNode* nodeOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    UsbTreeNode* root = nullptr;
    bool flag;
};

// The part of the global model around one device: the device's subtree and
// the nodes above it.
class UsbTreeProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    UsbTreeProxyModel(QObject* parent, bool flag);

    void setRootDevice(DevIfcPtr dev);

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    DevIfcPtr rootDevice;
    bool flag;
};
