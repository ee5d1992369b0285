/*
 * Builds a tree of USB devices for item views and filters it separately for each view.
 * UsbTreeModel holds one tree of UsbTreeNode objects, each with its device and picture, which
 * setRootDevice rebuilds whole. A process-wide instance is registered through setInstance. Each
 * UsbTreeProxyModel wraps that instance and shows, below the top row, only the nodes inside or
 * above the node of its own root device.
 */
#include "views/UsbTreeModel.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"
#include "views/DevImage.h"

#include <QPointer>

namespace {

// Guarded pointer, so it reads null once the registered model is deleted.
QPointer<UsbTreeModel> g_instance;

UsbTreeNode* findNode(UsbTreeNode* node, const DevIfcPtr& dev) {
    if (!node)
        return nullptr;
    // Searches depth-first, so the first node holding the device wins; nodes with no device never
    // match.
    if (node->device && node->device == dev)
        return node;
    for (UsbTreeNode* child : qAsConst(node->children)) {
        if (UsbTreeNode* found = findNode(child, dev))
            return found;
    }
    return nullptr;
}

bool subtreeHolds(const UsbTreeNode* node, const DevIfcPtr& dev) {
    if (node->device == dev)
        return true;
    for (const UsbTreeNode* child : node->children) {
        if (subtreeHolds(child, dev))
            return true;
    }
    return false;
}

}  // namespace

UsbTreeNode::UsbTreeNode(QObject* owner, DevIfcPtr dev, UsbTreeNode* parent)
    : QObject(owner), device(std::move(dev)), parentNode(parent) {
    // A node without a device, such as the model's root, gets no picture.
    if (!device)
        return;
    picture = device->createImage(nullptr, true);
    picture->inUsbTree = true;
    picture->addDevice(device);
}

UsbTreeNode::~UsbTreeNode() {
    qDeleteAll(children);
    delete picture;
}

UsbTreeNode* UsbTreeNode::addChild(DevIfcPtr dev) {
    // Every node has the model as its QObject parent, while the tree itself runs through children
    // and parentNode.
    auto* child = new UsbTreeNode(parent(), std::move(dev), this);
    children.append(child);
    return child;
}

UsbTreeModel::UsbTreeModel(QObject* parent, bool flagArg) : QAbstractItemModel(parent), flag(flagArg) {}

UsbTreeModel::~UsbTreeModel() {
    // The nodes are children of the model too; deleting the root first lets
    // each node delete its own children exactly once.
    delete root;
}

UsbTreeModel* UsbTreeModel::instance() { return g_instance.data(); }

void UsbTreeModel::setInstance(UsbTreeModel* model) { g_instance = model; }

void UsbTreeModel::setRootDevice(DevIfcPtr dev) {
    beginResetModel();
    delete root;
    root = new UsbTreeNode(this, DevIfcPtr(), nullptr);
    // The device appears twice: as the single top row, and again as that row's child, under which
    // its children other than USB hubs hang.
    UsbTreeNode* top = root->addChild(dev);
    UsbTreeNode* deviceNode = top->addChild(dev);
    if (auto* hub = qobject_cast<DevNodeIfc*>(dev.data())) {
        for (const DevIfcPtr& child : hub->children()) {
            if (child->classGuid() != DevClassIds::UUID_DEVINTERFACE_USB_HUB)
                deviceNode->addChild(child);
        }
    }
    endResetModel();
}

UsbTreeNode* UsbTreeModel::nodeOf(const QModelIndex& index) const {
    // An invalid index means the root node.
    return index.isValid() ? static_cast<UsbTreeNode*>(index.internalPointer()) : root;
}

QModelIndex UsbTreeModel::index(int row, int column, const QModelIndex& parent) const {
    UsbTreeNode* parentNode = nodeOf(parent);
    if (column != 0 || !parentNode || row < 0 || row >= parentNode->children.size())
        return QModelIndex();
    UsbTreeNode* child = parentNode->children.at(row);
    const QModelIndex made = createIndex(row, 0, child);
    // Each node remembers the last index made for it.
    child->index = made;
    return made;
}

QModelIndex UsbTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return QModelIndex();
    UsbTreeNode* parentNode = nodeOf(index)->parentNode;
    if (!parentNode || parentNode == root)
        return QModelIndex();
    const UsbTreeNode* grandParent = parentNode->parentNode;
    // The parent's row is its place among the grandparent's children; a grandparent exists because
    // only the root has none, and the root was ruled out above.
    return createIndex(grandParent->children.indexOf(parentNode), 0, parentNode);
}

int UsbTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const UsbTreeNode* node = nodeOf(parent);
    return node ? node->children.size() : 0;
}

int UsbTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant UsbTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const UsbTreeNode* node = nodeOf(index);
    if (!node->device || !node->picture)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->device->name();
    case Qt::ToolTipRole:
        node->picture->updateTips();
        return node->picture->toolTip();
    case Qt::WhatsThisRole:
        node->picture->updateTips();
        return node->picture->whatsThis();
    case kPictureRole:
        // The picture is returned as its address held in an integer.
        return qulonglong(quintptr(node->picture));
    default:
        return QVariant();
    }
}

QVariant UsbTreeModel::headerData(int, Qt::Orientation, int) const { return QVariant(); }

UsbTreeProxyModel::UsbTreeProxyModel(QObject* parent, bool flagArg) : QSortFilterProxyModel(parent), flag(flagArg) {
    // Takes the instance registered at this moment; a later setInstance does not reach this proxy.
    setSourceModel(UsbTreeModel::instance());
    setDynamicSortFilter(true);
}

void UsbTreeProxyModel::setRootDevice(DevIfcPtr dev) {
    if (dev == rootDevice)
        return;
    rootDevice = std::move(dev);
    // Runs filterAcceptsRow over the rows again.
    invalidateFilter();
}

bool UsbTreeProxyModel::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const { return sourceColumn == 0; }

bool UsbTreeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (!sourceParent.isValid())
        return true;
    auto* model = qobject_cast<UsbTreeModel*>(sourceModel());
    if (!model)
        return false;
    const UsbTreeNode* parentNode = model->nodeOf(sourceParent);
    if (!parentNode || sourceRow < 0 || sourceRow >= parentNode->children.size())
        return false;
    const DevIfcPtr dev = parentNode->children.at(sourceRow)->device;
    if (!dev)
        return false;
    // For example, when a child C of the model's root device is chosen, findNode returns C's node:
    // C's sibling is rejected, while the two nodes above C that hold the root device are accepted
    // as ancestors.
    const UsbTreeNode* rootNode = findNode(model->rootNode(), rootDevice);
    if (!rootNode)
        return false;
    if (subtreeHolds(rootNode, dev))
        return true;
    for (const UsbTreeNode* above = rootNode->parentNode; above; above = above->parentNode) {
        if (above->device == dev)
            return true;
    }
    return false;
}
