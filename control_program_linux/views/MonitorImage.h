#pragma once

#include "views/DevImage.h"

class MonitorImage : public DevImage {
    Q_OBJECT
public:
    MonitorImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
};
