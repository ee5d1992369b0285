#include "views/InicateConnections.h"

#include "views/DevImage.h"

InicateConnections::InicateConnections(QWidget* watchedWidget) : watched(watchedWidget) {}

void InicateConnections::showConnections(DevImage*) {}

void InicateConnections::showSharing(DevImage*) {}

bool InicateConnections::hasConnections(DevImage*) { return false; }

void InicateConnections::slotClearArrows() {
    if (!watched)
        return;
    for (DevImage* picture : watched->findChildren<DevImage*>()) {
        if (picture->graphicsEffect())
            picture->setGraphicsEffect(nullptr);
    }
}
