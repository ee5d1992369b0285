/*
 * Models an audio capture device. Its description adds AudioIfc's graphics-card lines to the
 * generic one. setActivity lets it show as active only when the engine reports a level above 25.
 */
#include "model/MicIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/AudioIfc.h"
#include "views/MicImage.h"

#include <QCoreApplication>

MicIfc::MicIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devmic")); }

MicIfc::~MicIfc() = default;

DevIfc* MicIfc::create(const QString& key) { return new MicIfc(key); }

QUuid MicIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_CAPTURE; }

QString MicIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("MicIfc", "<b>%1</b><br>Audio capture device")); }

QString MicIfc::description() {
    return DevIfc::description() + AudioIfc::graphicsCardLine(orvelDevice()) +
           AudioIfc::graphicsCardElsewhereLine(this);
}

DevImage* MicIfc::createImage(QWidget* parent, bool flag) { return new MicImage(parent, flag); }

void MicIfc::setActivity(bool on) {
    if (!on) {
        DevIfc::setActivity(false);
        return;
    }
    // Background noise should not light the picture.
    const ORVEL_DEVICE* record = orvelDevice();
    // A missing record leaves the state as it was, and a level of exactly 25 does not count.
    // Switching off always passes straight through.
    if (record && double(record->u.Audio.Level) > 25.0)
        DevIfc::setActivity(true);
}
