#pragma once

#include "views/DevImage.h"

class KeyboardImage : public DevImage {
    Q_OBJECT
public:
    KeyboardImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    // Fills the zero bytes of a, in order, with the non-zero bytes of b.
    quint64 mergeState(quint64 a, quint64 b) override;
};
