#pragma once

#include <QLabel>
#include <QUuid>

// The picture of one kind of device in the workplace views.
class DevImage : public QLabel {
    Q_OBJECT
public:
    DevImage(QWidget* parent, bool flag);
    ~DevImage() override;

    virtual QUuid classGuid() const = 0;
    // Recompose and show the picture.
    virtual void updatePicture();

    // How long a newly inserted device is marked, in seconds. It is kept in
    // the flash's 200 ms ticks, one more than the seconds make, so reading
    // gives back the seconds set.
    static void setSecondsToFlashInsertedDevice(unsigned seconds);
    static unsigned secondsToFlashInsertedDevice();

public slots:
    void slotDevImageChangeRequired();

protected:
    // A device of this picture asks for another picture; only classes whose
    // picture depends on their device override it.
    virtual void devImageChangeRequired(QObject* sender);
};
