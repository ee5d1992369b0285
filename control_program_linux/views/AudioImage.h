#pragma once

#include "views/DevImage.h"

class AudioImage : public DevImage {
    Q_OBJECT
public:
    AudioImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
