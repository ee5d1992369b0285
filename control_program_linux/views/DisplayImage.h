#pragma once

#include "model/VideoCard.h"
#include "views/DevImage.h"

// A video output. The outputs of one card that have monitors are dragged,
// and shown in the drag, together.
class DisplayImage : public DevImage {
    Q_OBJECT
public:
    DisplayImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    void addCompanionDevices(DevIfcList& list) override;
    QPixmap getDragImage() override;

    // The card of the first output with a monitor connected; null when none.
    VideoCardPtr card() const;
    // The other pictures of the same card below the main window, each
    // showing at least one output that no picture before it shows.
    QList<DisplayImage*> companionPictures() const;
};
