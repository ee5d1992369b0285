/*
 * Declares the mouse device class, whose overrides give its class GUID, help text and picture.
 */
#pragma once

#include "model/DevIfc.h"

// A mouse.
class MouseIfc : public DevIfc {
    Q_OBJECT
public:
    explicit MouseIfc(const QString& key);
    ~MouseIfc() override;

    static DevIfc* create(const QString& key);

    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
};
