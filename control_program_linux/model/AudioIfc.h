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
};
