/*
 * Declares the mouse picture: its class id and fixed picture.
 */
#pragma once

#include "views/DevImage.h"

class MouseImage : public DevImage {
    Q_OBJECT
public:
    MouseImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
};
