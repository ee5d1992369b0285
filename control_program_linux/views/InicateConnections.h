#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class DevImage;

// Highlights, by flashing them, the pictures related to one picture: the
// pictures of its device and of the hub it is plugged into, or every
// picture of a device shared by several workplaces.
class InicateConnections : public QObject {
    Q_OBJECT
public:
    static constexpr int kHighlightMs = 5000;

    explicit InicateConnections(QWidget* watched);

    // "How is it connected?"
    void showConnections(DevImage* picture);
    // "How is it shared?"
    void showSharing(DevImage* picture);
    // Some visible picture shows the hub a device of the picture is plugged into.
    bool hasConnections(DevImage* picture);

public slots:
    // Ends every highlighting below the watched widget.
    void slotClearArrows();

private:
    QList<DevImage*> pictures() const;

    QPointer<QWidget> watched;
};
