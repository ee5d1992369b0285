#pragma once

#include "views/DevImage.h"

#include <QString>

class DevNodeIfc;

// A USB hub, drawn by its USB version and video-hub kind, with dots that
// tell how many hubs lie between it and the computer. A hub is dragged
// together with the other hubs of the same physical device, and its drag
// shows the devices plugged into it.
class DevNodeImage : public DevImage {
    Q_OBJECT
public:
    // Hubs deeper than this all show the deepest sign.
    static constexpr int kLevelSigns = 6;

    DevNodeImage(QWidget* parent, bool flag, DevNodeIfc* hub);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    QList<QPixmap> getOverlays() override;
    void addCompanionDevices(DevIfcList& list) override;
    QPixmap getDragImage() override;

    QString picturePath() const { return picturePath_; }
    static QString picturePathFor(const DevNodeIfc* hub);
    // Hubs above the hub the device is plugged into; -1 when it hangs on none.
    static int connectionLevel(const DevIfcPtr& dev);

protected:
    void devImageChangeRequired(DevIfc* device) override;

private:
    QString picturePath_;
};
