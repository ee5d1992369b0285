/*
 * Audio render device type: a factory, a class id, an image, and a description that appends lines
 * about the graphics card and the device state. graphicsCardElsewhereLine asks VideoCard for the
 * card's displays and compares their workplace masks with the sound device's own mask.
 */
#include "model/AudioIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "model/VideoCard.h"
#include "views/AudioImage.h"

#include <QCoreApplication>

AudioIfc::AudioIfc(const QString& key) : DevIfc(key) { setProperty("helpctx", QStringLiteral("glo_devaudio")); }

AudioIfc::~AudioIfc() = default;

DevIfc* AudioIfc::create(const QString& key) { return new AudioIfc(key); }

QUuid AudioIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_AUDIO_RENDER; }

QString AudioIfc::whatsThisText() { return classWhatsThis(QCoreApplication::translate("AudioIfc", "<b>%1</b><br>Audio render device")); }

DevImage* AudioIfc::createImage(QWidget* parent, bool flag) { return new AudioImage(parent, flag); }

QString AudioIfc::graphicsCardLine(const ORVEL_DEVICE* record) {
    // An AdapterIndex of 0 means the record is not a graphics card's sound, so no line is given.
    if (!record || !record->u.Audio.AdapterIndex || !record->u.Audio.GraphicsCardName)
        return QString();
    return QLatin1Char('\n') + QCoreApplication::translate("AudioIfc", "Sound of the graphics card %1")
                                   .arg(QString::fromUtf8(record->u.Audio.GraphicsCardName));
}

QString AudioIfc::graphicsCardElsewhereLine(DevIfc* sound) {
    const ORVEL_DEVICE* record = sound->orvelDevice();
    if (!record || !record->u.Audio.AdapterIndex)
        return QString();
    std::uint32_t outputs = 0;
    // Collects every workplace that any output of the sound's graphics card is on, as one OR-ed
    // mask.
    for (const DevIfcPtr& display : VideoCard::findOrCreate(record->u.Audio.AdapterIndex)->displays())
        outputs |= display->stationMask();
    const std::uint32_t own = sound->stationMask();
    // Example: outputs 0b0100 and own 0b0001 share no bit, so the line names workplace 3. With own
    // 0b0101 they overlap and the result is empty.
    if (outputs == 0 || own == 0 || (own & outputs) != 0)
        return QString();
    QStringList workplaces;
    // Bit n stands for workplace n+1, so bit 0 is workplace 1.
    for (int bit = 0; bit < 32; ++bit) {
        if (outputs & (std::uint32_t{1} << bit))
            workplaces << QString::number(bit + 1);
    }
    return QLatin1Char('\n') +
           QCoreApplication::translate("AudioIfc",
                                       "Kept on another workplace than its graphics card, which is on workplace %1: "
                                       "drag it there for sound on that card's monitors")
               .arg(workplaces.join(QStringLiteral(", ")));
}

QString AudioIfc::description() {
    QString text = DevIfc::description();
    const ORVEL_DEVICE* record = orvelDevice();
    if (!record)
        return text;
    // Each helper returns either nothing or a line that starts with its own line break, so they
    // can be joined directly.
    text += graphicsCardLine(record) + graphicsCardElsewhereLine(this);
    const std::uint32_t state = record->u.Audio.State;
    // Any state bit other than ACTIVE or DISABLED counts as unplugged and wins over both. For
    // example, DISABLED plus another bit shows "(Unplugged)".
    if (state & ~(ORVEL_AUDIO_STATE_ACTIVE | ORVEL_AUDIO_STATE_DISABLED))
        text += QStringLiteral("\n(Unplugged)");
    else if (state & ORVEL_AUDIO_STATE_DISABLED)
        text += QStringLiteral("\n(Disabled)");
    else if (state & ORVEL_AUDIO_STATE_ACTIVE)
        text += QStringLiteral("\n(Active)");
    return text;
}

bool AudioIfc::isAudioOutput() { return true; }
