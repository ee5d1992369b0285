#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class DevImage;

// Highlights the pictures related to one picture: what it is connected
// through, or where else a shared device is shown.
class InicateConnections : public QObject {
    Q_OBJECT
public:
    explicit InicateConnections(QWidget* watched);

    void showConnections(DevImage* picture);
    void showSharing(DevImage* picture);
    bool hasConnections(DevImage* picture);

public slots:
    // Ends every highlighting below the watched widget.
    void slotClearArrows();

private:
    QPointer<QWidget> watched;
};
