#pragma once

#include "model/DevIfc.h"

// An audio output; its description tells whether it is active, disabled or unplugged.
class AudioIfc : public DevIfc {
    Q_OBJECT
public:
    explicit AudioIfc(const QString& key);
    ~AudioIfc() override;

    static DevIfc* create(const QString& key);

    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;

    QString description() override;
    bool isAudioOutput() override;

    // The line a sound card's description gives to the graphics card whose
    // sound it is, with its leading line break; empty for any other card.
    static QString graphicsCardLine(const ORVEL_DEVICE* record);
    // For a graphics card's sound kept on none of the workplaces of the
    // card's outputs (as a configuration from before it went with its card
    // may hold it): a line saying where the card is, with its leading line
    // break; empty otherwise.
    static QString graphicsCardElsewhereLine(DevIfc* sound);
};
