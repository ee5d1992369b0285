#pragma once

#include "model/DevIfc.h"

// A HID device other than a keyboard or mouse.
class HidIfc : public DevIfc {
    Q_OBJECT
public:
    explicit HidIfc(const QString& key);
    ~HidIfc() override;

    static DevIfc* create(const QString& key);

    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
};
