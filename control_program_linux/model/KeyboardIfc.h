/*
 * Declares the keyboard device class, whose overrides give its class GUID, help text and picture.
 */
#pragma once

#include "model/DevIfc.h"

// A keyboard.
class KeyboardIfc : public DevIfc {
    Q_OBJECT
public:
    explicit KeyboardIfc(const QString& key);
    ~KeyboardIfc() override;

    static DevIfc* create(const QString& key);

    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
};
