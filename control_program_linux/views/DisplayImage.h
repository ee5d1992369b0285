#pragma once

#include "views/DevImage.h"

class DisplayImage : public DevImage {
    Q_OBJECT
public:
    DisplayImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
