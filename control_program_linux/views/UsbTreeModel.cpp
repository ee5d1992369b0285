#include "views/UsbTreeModel.h"

#include <QPointer>

namespace {

QPointer<UsbTreeModel> g_instance;

}  // namespace

UsbTreeModel::UsbTreeModel(QObject* parent, bool flagArg) : QAbstractItemModel(parent), flag(flagArg) {}

UsbTreeModel::~UsbTreeModel() = default;

UsbTreeModel* UsbTreeModel::instance() { return g_instance.data(); }

void UsbTreeModel::setInstance(UsbTreeModel* model) { g_instance = model; }

void UsbTreeModel::setRootDevice(DevIfcPtr) {}

QModelIndex UsbTreeModel::index(int, int, const QModelIndex&) const { return QModelIndex(); }

QModelIndex UsbTreeModel::parent(const QModelIndex&) const { return QModelIndex(); }

int UsbTreeModel::rowCount(const QModelIndex&) const { return 0; }

int UsbTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant UsbTreeModel::data(const QModelIndex&, int) const { return QVariant(); }

QVariant UsbTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }
