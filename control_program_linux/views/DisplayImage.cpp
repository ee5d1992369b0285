#include "views/DisplayImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/ControlForm.h"
#include "model/DisplayIfc.h"

#include <QPainter>

DisplayImage::DisplayImage(QWidget* parent, bool flag) : DevImage(parent, flag) {
    setSizeType(2);
    setDragable(true);
}

QUuid DisplayImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER; }

QPixmap DisplayImage::getCleanPicture() {
    static const QString used = QStringLiteral(":images/monitor/monitor_4cell.png");
    static const QString unused = QStringLiteral(":images/monitor/monitor_4cell_notused.png");
    return SomeGuiUtils::picture(hasDisplayWithMonitor() ? used : unused);
}

VideoCardPtr DisplayImage::card() const {
    for (const DevIfcPtr& dev : devices) {
        const auto* display = qobject_cast<const DisplayIfc*>(dev.data());
        if (display && display->hasMonitors(true))
            return display->videoCard();
    }
    return VideoCardPtr();
}

QList<DisplayImage*> DisplayImage::companionPictures() const {
    QList<DisplayImage*> result;
    const VideoCardPtr own = card();
    ControlForm* window = ControlForm::instance();
    if (!own || !window)
        return result;
    // An output can have a picture in a view and in a dialog at once: each
    // output is taken once, and a picture that adds none is left out.
    DevIfcList covered = devices;
    for (DisplayImage* other : window->findChildren<DisplayImage*>()) {
        if (other == this || other->card() != own)
            continue;
        bool addsOne = false;
        for (const DevIfcPtr& dev : qAsConst(other->devices)) {
            if (!covered.contains(dev)) {
                covered.append(dev);
                addsOne = true;
            }
        }
        if (addsOne)
            result.append(other);
    }
    return result;
}

void DisplayImage::addCompanionDevices(DevIfcList& list) {
    for (DisplayImage* other : companionPictures()) {
        for (const DevIfcPtr& dev : qAsConst(other->devices)) {
            if (!list.contains(dev))
                list.append(dev);
        }
    }
    // A card's own sound plays on its monitors: it goes where the card's
    // outputs go, as the devices on a hub go with the hub. Dragged on its
    // own, it can go elsewhere afterwards.
    for (const DevIfcPtr& dev : qAsConst(devices)) {
        const auto* display = qobject_cast<const DisplayIfc*>(dev.data());
        const VideoCardPtr card = display ? display->videoCard() : VideoCardPtr();
        if (!card)
            continue;
        for (const DevIfcPtr& sound : card->soundCards()) {
            if (!list.contains(sound))
                list.append(sound);
        }
    }
}

QPixmap DisplayImage::getDragImage() {
    const QList<DisplayImage*> others = companionPictures();
    const QPixmap own = DevImage::getDragImage();
    if (others.isEmpty())
        return own;
    const int w = own.width();
    QPixmap strip(w * (others.size() + 1), own.height());
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.drawPixmap(0, 0, own);
    for (int k = 0; k < others.size(); ++k)
        painter.drawPixmap((k + 1) * w, 0, others[k]->DevImage::getDragImage());
    return strip;
}
