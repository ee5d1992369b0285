/*
 * Polls a microphone's engine record every 100 ms while its picture shows the device. A level
 * above the held peak becomes the new peak, stamped with the engine tick. A peak older than
 * kPeakHoldTicks drops to zero. Each change rebuilds a level bar and repaints: the bar is the
 * lower part of a template picture whose height follows the peak, and getOverlays appends it after
 * the base overlays.
 */
#include "views/MicImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QPainter>

MicImage::MicImage(QWidget* parent, bool flag)
    : DevImage(parent, flag), levelTemplate_(QStringLiteral(":/images/sign/audio_level.png")) {
    // The timer is single-shot and the slot restarts it, so ticks never pile up, and the poll
    // stops just by not restarting.
    volumeTimer_.setSingleShot(true);
    volumeTimer_.setInterval(100);
    connect(&volumeTimer_, &QTimer::timeout, this, &MicImage::slotCheckVolume);
    setSizeType(0);
    setDragable(true);
}

QUuid MicImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_CAPTURE; }

QPixmap MicImage::getCleanPicture() {
    Bypass::ret(QStringLiteral("getCleanPicture"));
    static const QString path = QStringLiteral(":images/mic/mic.png");
    return SomeGuiUtils::picture(path);
}

QList<QPixmap> MicImage::getOverlays() {
    QList<QPixmap> overlays = DevImage::getOverlays();
    if (!levelOverlay_.isNull())
        overlays.append(levelOverlay_);
    return overlays;
}

void MicImage::deviceAdded(DevIfcPtr dev) {
    device_ = dev.data();
    // Each added device restarts the 100 ms wait.
    volumeTimer_.start();
}

void MicImage::slotCheckVolume() {
    if (!showsDevice(device_)) {
        volumeTimer_.stop();
        return;
    }
    // The timer restarts before the visibility check, so a hidden picture keeps polling and
    // resumes drawing once it is shown.
    volumeTimer_.start();
    if (!isVisible())
        return;
    const ORVEL_DEVICE* record = device_->orvelDevice();
    if (!record)
        return;
    // The record's level is scaled by 100: 75 becomes 0.75.
    const float level = float(record->u.Audio.Level) / 100.0f;
    if (level > peak_) {
        peak_ = level;
        peakTick_ = OrvelqvLibSingleton::getInstance()->OqvGetTickCount();
    } else {
        // A tick of 0 means no peak is held, so there is nothing to fall back from.
        if (peakTick_ == 0)
            return;
        // Unsigned subtraction still works when the tick counter wraps: a peak at 4294967290 with
        // now at 10 gives 16.
        const std::uint32_t elapsed = OrvelqvLibSingleton::getInstance()->OqvGetTickCount() - peakTick_;
        if (elapsed <= kPeakHoldTicks)
            return;
        peak_ = 0;
        peakTick_ = 0;
    }
    // Reached only on a new peak or when the peak drops.
    rebuildLevelOverlay();
    updatePicture();
}

void MicImage::rebuildLevelOverlay() {
    if (peakTick_ == 0 || levelTemplate_.isNull()) {
        levelOverlay_ = QPixmap();
        return;
    }
    const int height = levelTemplate_.height();
    // A level above full scale shows the whole bar.
    const int top = qBound(0, int(height * (1.0f - peak_)), height);
    QPixmap overlay(levelTemplate_.size());
    overlay.fill(Qt::transparent);
    if (top < height) {
        QPainter painter(&overlay);
        // The same rows are copied from the template, so the bar grows up from the bottom.
        painter.drawPixmap(QRect(0, top, levelTemplate_.width(), height - top), levelTemplate_,
                           QRect(0, top, levelTemplate_.width(), height - top));
    }
    levelOverlay_ = overlay;
}
