#pragma once

#include "views/DevImage.h"

class MicImage : public DevImage {
    Q_OBJECT
public:
    MicImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
