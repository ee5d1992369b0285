/*
 * Picks a picture for a HID device from a static table keyed by usage page and usage together.
 * When the exact pair is missing, it tries the page with usage 0 and then the generic USB picture,
 * logging the device's values either way. deviceAdded keeps the device in a QPointer, which
 * getCleanPicture reads. The pointer becomes null once the device object is destroyed.
 */
#include "views/HidImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/GuiLog.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QHash>

namespace {

// The page goes in the high 16 bits and the usage in the low 16: page 0x0D with usage 0x05 gives
// 0x000D0005.
quint32 usageKey(quint16 usagePage, quint16 usage) { return quint32(usagePage) << 16 | usage; }

const QHash<quint32, QString>& usagePictures() {
    // A function-local static, built once on first use.
    static const QHash<quint32, QString> table = {
        {usageKey(0x01, 0x01), QStringLiteral(":images/joystick/joystick.png")},
        {usageKey(0x01, 0x04), QStringLiteral(":images/joystick/joystick.png")},
        {usageKey(0x01, 0x05), QStringLiteral(":images/gamepad/gamepad.png")},
        {usageKey(0x0C, 0x01), QStringLiteral(":images/usb_any/usb_any.png")},
        {usageKey(0x0D, 0x01), QStringLiteral(":images/wacom/wacom.png")},
        {usageKey(0x0D, 0x02), QStringLiteral(":images/wacom/wacom.png")},
        {usageKey(0x0D, 0x04), QStringLiteral(":images/touchscreen/touchscreen.png")},
        {usageKey(0x0D, 0x05), QStringLiteral(":images/touchpad/touchpad.png")},
        {usageKey(0x8C, 0x02), QStringLiteral(":images/scanner/scanner.png")},
    };
    return table;
}

// Lowercase hexadecimal with no prefix: 13 gives "d".
QString hex(quint32 value) { return QString::number(value, 16); }

}  // namespace

// Dragged on its own, as a keyboard is.
HidImage::HidImage(QWidget* parent, bool flag) : DevImage(parent, flag) {
    setSizeType(0);
    setDragable(true);
}

QUuid HidImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_HID; }

QString HidImage::placeholderPath() { return QStringLiteral(":images/usb_any/usb_any.png"); }

QString HidImage::picturePathFor(quint16 usagePage, quint16 usage) {
    return usagePictures().value(usageKey(usagePage, usage));
}

QPixmap HidImage::getCleanPicture() {
    // A device that is gone, or whose record belongs to another class, gets the placeholder.
    const ORVEL_DEVICE* record = device_ ? device_->orvelDevice() : nullptr;
    if (!record || DevIfc::classGuidOf(record) != DevClassIds::UUID_DEVINTERFACE_HID)
        return SomeGuiUtils::picture(placeholderPath());
    const quint16 page = record->u.Hid.UsagePage;
    const quint16 usage = record->u.Hid.Usage;
    QString path = picturePathFor(page, usage);
    if (!path.isEmpty())
        return SomeGuiUtils::picture(path);
    // This text is built only after the exact pair has missed. Each log line carries the page,
    // usage, combined key and name, and a null Name is written as empty.
    const QString values = QStringLiteral("UsagePage=") + hex(page) + QStringLiteral(" usageID=") + hex(usage) +
                           QStringLiteral(" extendedUsage=") + hex(usageKey(page, usage)) +
                           QStringLiteral(" deviceName=") + QString::fromUtf8(record->Name ? record->Name : "");
    // Second lookup, by the page alone with usage 0.
    path = picturePathFor(page, 0);
    if (!path.isEmpty()) {
        GuiLog::logMissingResource(QStringLiteral("HidImage::getCleanPicture not found. Took by only ") + values);
        return SomeGuiUtils::picture(path);
    }
    GuiLog::logMissingResource(QStringLiteral("HidImage::getCleanPicture not found. Will use placeholder. ") + values);
    return SomeGuiUtils::picture(placeholderPath());
}

// Each added device replaces the one kept before it.
void HidImage::deviceAdded(DevIfcPtr dev) { device_ = dev.data(); }
