#pragma once

#include "views/DevImage.h"

// A monitor has no picture of its own: its display output's picture shows
// whether a monitor is there.
class MonitorImage : public DevImage {
    Q_OBJECT
public:
    MonitorImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
};
