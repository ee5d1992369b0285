#pragma once

#include "views/DevImage.h"

#include <QPointer>

// A HID device other than a keyboard or mouse, drawn by what its HID usage
// says it is: joystick, gamepad, pen tablet, touchpad, scanner, or a plain
// USB device when the usage is not known.
class HidImage : public DevImage {
    Q_OBJECT
public:
    HidImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    void deviceAdded(DevIfcPtr dev) override;

    // The picture of a HID usage page and usage; empty when not known.
    static QString picturePathFor(quint16 usagePage, quint16 usage);
    static QString placeholderPath();

private:
    QPointer<DevIfc> device_;
};
