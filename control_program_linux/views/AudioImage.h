#pragma once

#include "views/DevImage.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>

// An audio output; a poll of its engine record shows when it needs
// attention or is unplugged.
class AudioImage : public DevImage {
    Q_OBJECT
public:
    AudioImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    QList<QPixmap> getOverlays() override;
    void deviceAdded(DevIfcPtr dev) override;

    bool isPolling() const { return statusTimer_.isActive(); }
    bool needsAttention() const { return attention_; }
    bool isUnplugged() const { return unplugged_; }

public slots:
    void slotCheckStatus();

private:
    // The picture's device list keeps the device alive while it is shown;
    // once it is gone the poll ends.
    QPointer<DevIfc> device_;
    QTimer statusTimer_;
    std::uint32_t lastStatus_ = 0;
    bool attention_ = false;
    bool unplugged_ = false;
};
