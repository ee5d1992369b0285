#include "views/MouseImage.h"

#include "foundation/engine/DeviceClassIds.h"

MouseImage::MouseImage(QWidget* parent, bool flag) : DevImage(parent, flag) { setSizeType(0); }

QUuid MouseImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MOUSE; }

QPixmap MouseImage::getCleanPicture() {
    static const QString path = QStringLiteral(":images/mouse/mouse.png");
    return QPixmap(path);
}
