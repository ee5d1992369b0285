#include "views/DevNodeImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/DevNodeIfc.h"

DevNodeImage::DevNodeImage(QWidget* parent, bool flag, DevNodeIfc* hub)
    : DevImage(parent, flag), picturePath_(picturePathFor(hub)) {}

QUuid DevNodeImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_USB_HUB; }

QString DevNodeImage::picturePathFor(const DevNodeIfc* hub) {
    const int major = hub->hubType() >> 8;
    if (hub->videoHubKind() == 3)
        return major == 3 ? QStringLiteral(":/images/usb_hub_with_video_gen3.png")
                          : QStringLiteral(":/images/usb_hub_with_video_gen2.png");
    if (major == 3 || major == 4)
        return QStringLiteral(":/images/usb/usb3_hab.png");
    return QStringLiteral(":/images/usb/usb_hub.png");
}

void DevNodeImage::devImageChangeRequired(QObject* sender) {
    auto* hub = qobject_cast<DevNodeIfc*>(sender);
    if (!hub)
        return;
    const QString path = picturePathFor(hub);
    if (path == picturePath_)
        return;
    picturePath_ = path;
    updatePicture();
}
