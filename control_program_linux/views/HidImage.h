#pragma once

#include "views/DevImage.h"

class HidImage : public DevImage {
    Q_OBJECT
public:
    HidImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
