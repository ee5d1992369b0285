#include "views/DevImage.h"

#include "model/DevIfc.h"

DevImage::DevImage(QWidget* parent, bool) : QLabel(parent) {}

DevImage::~DevImage() = default;

void DevImage::updatePicture() {}

void DevImage::slotDevImageChangeRequired() {
    if (qobject_cast<DevIfc*>(sender()))
        devImageChangeRequired(sender());
}

void DevImage::devImageChangeRequired(QObject*) {}
