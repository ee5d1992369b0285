#pragma once

#include "views/DevImage.h"

class KeyboardImage : public DevImage {
    Q_OBJECT
public:
    KeyboardImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
