#include "views/DevImage.h"

#include "model/DevIfc.h"

namespace {

unsigned g_insertFlashTicks = 21;

}  // namespace

void DevImage::setSecondsToFlashInsertedDevice(unsigned seconds) { g_insertFlashTicks = seconds * 1000 / 200 + 1; }

unsigned DevImage::secondsToFlashInsertedDevice() { return (g_insertFlashTicks * 200 - 200) / 1000; }

DevImage::DevImage(QWidget* parent, bool) : QLabel(parent) {}

DevImage::~DevImage() = default;

void DevImage::updatePicture() {}

void DevImage::slotDevImageChangeRequired() {
    if (qobject_cast<DevIfc*>(sender()))
        devImageChangeRequired(sender());
}

void DevImage::devImageChangeRequired(QObject*) {}
