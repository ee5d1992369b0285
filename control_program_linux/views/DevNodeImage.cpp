/*
 * Draws a USB hub's picture and its depth sign and builds the hub's drag. The base picture path is
 * chosen at construction from the hub's type and video-hub kind, and chosen again in
 * devImageChangeRequired, which redraws only when the path changes. getOverlays adds the depth
 * sign after the base class's signs. A drag also takes the hubs that each dragged hub names
 * through sameContainerHubs, and its image is rendered from a temporary UsbTreeView.
 */
#include "views/DevNodeImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "model/DevNodeIfc.h"
#include "views/DevLayoutTables.h"
#include "views/UsbTreeView.h"

#include <QDebug>
#include <QPainter>

DevNodeImage::DevNodeImage(QWidget* parent, bool flag, DevNodeIfc* hub)
    : DevImage(parent, flag), picturePath_(picturePathFor(hub)) {
    setSizeType(0);
    setDragable(true);
}

QUuid DevNodeImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_USB_HUB; }

QString DevNodeImage::picturePathFor(const DevNodeIfc* hub) {
    if (!hub)
        return QStringLiteral(":/images/usb/usb_hub.png");
    // The high byte of hubType is taken as the major version: 0x0310 >> 8 gives 3.
    const int major = hub->hubType() >> 8;
    // Video-hub kind 3 wins over the version, and only major 3 gets the gen3 picture, so a major-4
    // video hub is drawn with the gen2 one.
    if (hub->videoHubKind() == 3)
        return major == 3 ? QStringLiteral(":/images/usb_hub_with_video_gen3.png")
                          : QStringLiteral(":/images/usb_hub_with_video_gen2.png");
    if (major == 3 || major == 4)
        return QStringLiteral(":/images/usb/usb3_hab.png");
    return QStringLiteral(":/images/usb/usb_hub.png");
}

QPixmap DevNodeImage::getCleanPicture() { return SomeGuiUtils::picture(picturePath_); }

int DevNodeImage::connectionLevel(const DevIfcPtr& dev) {
    const DevIfcPtr parentHub = dev ? dev->parentDevice() : DevIfcPtr();
    if (!parentHub)
        return -1;
    int level = 0;
    // Counts the hubs above the parent hub. A device on hub B, where B hangs on hub A and A on
    // nothing, gives level 1; a device on a top-level hub gives 0.
    for (DevIfcPtr above = parentHub->parentDevice(); above; above = above->parentDevice())
        ++level;
    return level;
}

QList<QPixmap> DevNodeImage::getOverlays() {
    QList<QPixmap> overlays = DevImage::getOverlays();
    if (devices.isEmpty())
        return overlays;
    // Only the first device's depth is shown.
    int level = connectionLevel(devices.first());
    if (level < 0)
        return overlays;
    const QStringList& signs = DevLayoutTables::hubLevelPictures();
    // A level past the last sign is logged and drawn with the deepest sign, so signs.at never goes
    // out of range.
    if (level >= kLevelSigns) {
        const QString text = QStringLiteral("DevNodeImage::getOverlays connection level = ");
        qDebug().noquote().nospace() << text << level;
        GuiLog::Log(GuiLog::error) << text << level << " maximum=" << kLevelSigns << " CRAP applied";
        level = kLevelSigns - 1;
    }
    overlays.append(SomeGuiUtils::picture(signs.at(level)));
    return overlays;
}

void DevNodeImage::addCompanionDevices(DevIfcList& list) {
    DevIfcList companions;
    for (const DevIfcPtr& dev : qAsConst(list)) {
        if (auto* hub = qobject_cast<DevNodeIfc*>(dev.data()))
            companions.append(hub->sameContainerHubs(hub->hubType()));
    }
    // The hubs of one device name each other: each goes into the drag once.
    for (const DevIfcPtr& hub : qAsConst(companions)) {
        // The contains check also skips hubs already in the list before companions were added.
        if (!list.contains(hub))
            list.append(hub);
    }
}

QPixmap DevNodeImage::getDragImage() {
    if (devices.isEmpty())
        return DevImage::getDragImage();
    auto* view = new UsbTreeView(window(), devices.first(), false, false);
    // The view is shown far off screen and hidden again so that it is laid out and sized before it
    // is rendered; it is deleted as soon as the picture is taken.
    view->move(10000, 10000);
    view->show();
    view->hide();
    view->scrollToBottom();
    QPixmap picture(view->size());
    // The transparent fill keeps parts the view does not paint clear in the drag image.
    picture.fill(Qt::transparent);
    view->render(&picture, QPoint(0, 0), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    delete view;
    return picture;
}

void DevNodeImage::devImageChangeRequired(DevIfc* device) {
    auto* hub = qobject_cast<DevNodeIfc*>(device);
    if (!hub)
        return;
    const QString path = picturePathFor(hub);
    // An unchanged path leaves the picture as it is, so the redraw is skipped.
    if (path == picturePath_)
        return;
    picturePath_ = path;
    updatePicture();
}
