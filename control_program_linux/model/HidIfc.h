#pragma once

#include "model/DevIfc.h"

// A HID device other than a keyboard or mouse.
class HidIfc : public DevIfc {
    Q_OBJECT
public:
    explicit HidIfc(const QString& key);
    ~HidIfc() override;

    static DevIfc* create(const QString& key);

    // What kind of device its usage makes it ("Gamepad: ..."); the class
    // name for a usage of no known kind.
    QString description() override;
    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
};
