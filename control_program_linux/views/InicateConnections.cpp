#include "views/InicateConnections.h"

#include "views/DevImage.h"
#include "views/SharedDevicesHideout.h"

#include <QTimer>

namespace {

// The picture shows one of the devices, or, with hubsToo, the hub one of
// them is plugged into.
bool related(const DevImage* candidate, const DevImage* picture, bool hubsToo) {
    for (const DevIfcPtr& shown : candidate->devices) {
        for (const DevIfcPtr& dev : picture->devices) {
            if (shown == dev || (hubsToo && shown == dev->parentDevice()))
                return true;
        }
    }
    return false;
}

}  // namespace

InicateConnections::InicateConnections(QWidget* watchedWidget) : watched(watchedWidget) {}

QList<DevImage*> InicateConnections::pictures() const {
    return watched ? watched->findChildren<DevImage*>() : QList<DevImage*>();
}

void InicateConnections::showConnections(DevImage* picture) {
    slotClearArrows();
    if (!picture)
        return;
    // Every device of every visible picture counts, not only the first one
    // of each: a picture is flashed whenever it shows one of the devices or
    // the hub one of them hangs on.
    for (DevImage* candidate : pictures()) {
        if (candidate->isVisible() && related(candidate, picture, true))
            candidate->slotFlashOwnedByNode();
    }
    QTimer::singleShot(kHighlightMs, this, &InicateConnections::slotClearArrows);
}

void InicateConnections::showSharing(DevImage* picture) {
    slotClearArrows();
    if (!picture)
        return;
    for (DevImage* candidate : pictures()) {
        if (!qobject_cast<SharedDevicesHideout*>(candidate) && related(candidate, picture, false))
            candidate->slotFlashOwnedByNode();
    }
    QTimer::singleShot(kHighlightMs, this, &InicateConnections::slotClearArrows);
}

bool InicateConnections::hasConnections(DevImage* picture) {
    if (!picture)
        return false;
    for (const DevImage* candidate : pictures()) {
        if (!candidate->isVisible() || qobject_cast<const SharedDevicesHideout*>(candidate))
            continue;
        for (const DevIfcPtr& shown : candidate->devices) {
            for (const DevIfcPtr& dev : picture->devices) {
                if (dev->parentDevice() && shown == dev->parentDevice())
                    return true;
            }
        }
    }
    return false;
}

void InicateConnections::slotClearArrows() {
    for (DevImage* picture : pictures()) {
        if (picture->graphicsEffect())
            picture->setGraphicsEffect(nullptr);
    }
}
