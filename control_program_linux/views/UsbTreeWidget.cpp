/*
 * Lists top-level USB hubs, plus hubs whose parent hub was removed, one row each, with the hub's
 * picture as the row's widget.
 */
#include "views/UsbTreeWidget.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevEnumerator.h"
#include "views/DevImage.h"

UsbTreeWidget::UsbTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    for (const DevIfcPtr& hub : DevEnumerator::instance()->enumDevices(DevClassIds::UUID_DEVINTERFACE_USB_HUB)) {
        const DevIfcPtr parentHub = hub->parentDevice();
        if (parentHub && !parentHub->removed())
            continue;
        auto* item = new QTreeWidgetItem(this);
        item->setData(0, Qt::UserRole, QVariant::fromValue(hub));
        DevImage* picture = hub->createImage(nullptr, false);
        picture->addDevice(hub);
        // The row is as large as the picture wants.
        item->setSizeHint(0, picture->sizeHint());
        // The tree widget takes ownership of the picture.
        setItemWidget(item, 0, picture);
    }
}
