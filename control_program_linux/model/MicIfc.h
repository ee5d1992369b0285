#pragma once

#include "model/DevIfc.h"

// An audio input; it counts as active only while its level is above a threshold.
class MicIfc : public DevIfc {
    Q_OBJECT
public:
    explicit MicIfc(const QString& key);
    ~MicIfc() override;

    static DevIfc* create(const QString& key);

    QString whatsThisText() override;
    QUuid classGuid() const override;
    DevImage* createImage(QWidget* parent, bool flag) override;
    QString description() override;

    void setActivity(bool on) override;

signals:
    void sigVolumeChanged(int newVolume);
};
