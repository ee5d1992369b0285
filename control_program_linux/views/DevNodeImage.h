#pragma once

#include "views/DevImage.h"

#include <QString>

class DevNodeIfc;

// The picture of a USB hub, chosen from its USB version and video-hub kind.
class DevNodeImage : public DevImage {
    Q_OBJECT
public:
    DevNodeImage(QWidget* parent, bool flag, DevNodeIfc* hub);

    QUuid classGuid() const override;
    QString picturePath() const { return picturePath_; }

    static QString picturePathFor(const DevNodeIfc* hub);

protected:
    void devImageChangeRequired(QObject* sender) override;

private:
    QString picturePath_;
};
