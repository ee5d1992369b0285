/*
 * Draws a mouse as a fixed resource picture whose path is built once. It sets size type 0 and lets
 * the picture be dragged as a single device.
 */
#include "views/MouseImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/widgets/SomeGuiUtils.h"

// Dragged on its own, as a keyboard is.
MouseImage::MouseImage(QWidget* parent, bool flag) : DevImage(parent, flag) {
    setSizeType(0);
    setDragable(true);
}

QUuid MouseImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MOUSE; }

QPixmap MouseImage::getCleanPicture() {
    static const QString path = QStringLiteral(":images/mouse/mouse.png");
    return SomeGuiUtils::picture(path);
}
