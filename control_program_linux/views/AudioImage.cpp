/*
 * Shows an audio output as a draggable device picture and keeps its attention or unplugged mark in
 * step with the engine's status word. Once a device is added, a one-second single-shot timer polls
 * its record and restarts itself while the view still shows that device. Each poll writes the
 * status back as acknowledged, and only a changed status updates the marks and the tips.
 */
#include "views/AudioImage.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"

namespace {

// The status word of an audio output's engine record.
constexpr std::uint32_t kStatusWorking = 1;
constexpr std::uint32_t kStatusAttentionBit = 2;
constexpr std::uint32_t kStatusHighestPlugged = 3;

}  // namespace

AudioImage::AudioImage(QWidget* parent, bool flag) : DevImage(parent, flag) {
    statusTimer_.setSingleShot(true);
    statusTimer_.setInterval(1000);
    connect(&statusTimer_, &QTimer::timeout, this, &AudioImage::slotCheckStatus);
    setSizeType(0);
    // A sound card goes to a workplace as any device does: by its picture.
    setDragable(true);
}

QUuid AudioImage::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_RENDER; }

QPixmap AudioImage::getCleanPicture() {
    Bypass::ret(QStringLiteral("getCleanPicture"));
    static const QString path = QStringLiteral(":images/speaker/speaker.png");
    return SomeGuiUtils::picture(path);
}

QList<QPixmap> AudioImage::getOverlays() {
    QList<QPixmap> overlays = DevImage::getOverlays();
    if (attention_)
        overlays.append(SomeGuiUtils::picture(QStringLiteral(":/images/sign/attention.png")));
    else if (unplugged_)
        overlays.append(SomeGuiUtils::picture(QStringLiteral(":/images/sign/unplugged.png")));
    return overlays;
}

void AudioImage::deviceAdded(DevIfcPtr dev) {
    device_ = dev.data();
    statusTimer_.start();
}

void AudioImage::slotCheckStatus() {
    if (!showsDevice(device_)) {
        statusTimer_.stop();
        return;
    }
    statusTimer_.start();
    ORVEL_DEVICE* record = device_->orvelDevice();
    if (!record)
        return;
    const std::uint32_t status = record->u.Audio.State;
    // The status is acknowledged on every poll, also when it has not changed since the last one.
    record->u.Audio.AcknowledgedStatus = status;
    if (status == lastStatus_)
        return;
    lastStatus_ = status;
    // Status 1 leaves both marks as they were; any other status sets them anew. Status 6, for
    // example, sets both, and getOverlays then draws only the attention sign.
    if (status != kStatusWorking) {
        attention_ = (status & kStatusAttentionBit) != 0;
        unplugged_ = status > kStatusHighestPlugged;
    }
    // The tool tip tells the state too; it repaints the picture as well.
    updateTips();
}
