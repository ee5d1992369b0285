#pragma once

#include "views/DevImage.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>

// An audio input; a poll of its engine record shows the peak input level as
// a bar that falls back after a while.
class MicImage : public DevImage {
    Q_OBJECT
public:
    // Engine ticks a peak stays shown.
    static constexpr std::uint32_t kPeakHoldTicks = 57;

    MicImage(QWidget* parent, bool flag);

    QUuid classGuid() const override;
    QPixmap getCleanPicture() override;
    QList<QPixmap> getOverlays() override;
    void deviceAdded(DevIfcPtr dev) override;

    bool isPolling() const { return volumeTimer_.isActive(); }
    bool showsLevel() const { return !levelOverlay_.isNull(); }
    float peakLevel() const { return peak_; }

public slots:
    void slotCheckVolume();

private:
    void rebuildLevelOverlay();

    // The picture's device list keeps the device alive while it is shown;
    // once it is gone the poll ends.
    QPointer<DevIfc> device_;
    QTimer volumeTimer_;
    QPixmap levelTemplate_;
    QPixmap levelOverlay_;
    float peak_ = 0;
    std::uint32_t peakTick_ = 0;
};
