#include "model/AudioIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/AudioImage.h"

#include <QCoreApplication>

AudioIfc::AudioIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devaudio")); }

AudioIfc::~AudioIfc() = default;

DevIfc* AudioIfc::create(const QString& key) { return new AudioIfc(key); }

QUuid AudioIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_RENDER; }

QString AudioIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("AudioIfc", "<b>%1</b><br>Audio render device")); }

DevImage* AudioIfc::createImage(QWidget* parent, bool flag) { return new AudioImage(parent, flag); }

QString AudioIfc::graphicsCardLine(const ORVEL_DEVICE* record) {
    if (!record || !record->u.Audio.AdapterIndex || !record->u.Audio.GraphicsCardName)
        return QString();
    return QLatin1Char('\n') + QCoreApplication::translate("AudioIfc", "Sound of the graphics card %1")
                                   .arg(QString::fromUtf8(record->u.Audio.GraphicsCardName));
}

QString AudioIfc::description() {
    QString text = DevIfc::description();
    const ORVEL_DEVICE* record = orvelDevice();
    if (!record)
        return text;
    text += graphicsCardLine(record);
    const std::uint32_t state = record->u.Audio.State;
    if (state & ~(ORVEL_AUDIO_STATE_ACTIVE | ORVEL_AUDIO_STATE_DISABLED))
        text += QStringLiteral("\n(Unplugged)");
    else if (state & ORVEL_AUDIO_STATE_DISABLED)
        text += QStringLiteral("\n(Disabled)");
    else if (state & ORVEL_AUDIO_STATE_ACTIVE)
        text += QStringLiteral("\n(Active)");
    return text;
}

bool AudioIfc::isAudioOutput() { return true; }
