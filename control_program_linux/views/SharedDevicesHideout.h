#pragma once

#include "views/DevImage.h"

#include <QSharedPointer>

class QLabel;
class QPushButton;

// The button among a container's pictures that shows or hides the devices
// shared by all workplaces; collapsed, it holds those devices itself, and
// shows the activity sign while one of them is in use (a hub is while a
// device below it is).
class SharedDevicesHideout : public DevImage {
    Q_OBJECT
public:
    explicit SharedDevicesHideout(QWidget* parent);
    ~SharedDevicesHideout() override;

    QUuid classGuid() const override;
    // Holds no tips of its own; brings the activity sign up to date.
    void updateTips() override;
    QPixmap getCleanPicture() override;
    QList<QPixmap> getOverlays() override;
    void startDrag(QMouseEvent* event, bool ctrlHeld, bool queryOnly, bool* answer) override;
    void deviceAdded(DevIfcPtr dev) override;
    QSize sizeHint() const override;

    bool isExpanded() const { return expanded; }
    // Restores a saved state without telling anyone.
    void setExpanded(bool on);
    QPushButton* button() const { return button_.data(); }

signals:
    void sigExpanded(bool bExpanded);

public slots:
    void slotShowHideClicked();
    void slotActivityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateButton();

    QSharedPointer<QPushButton> button_;
    // Over the button: the activity sign, shown while a device the bar holds
    // is in use.
    QLabel* activitySign_ = nullptr;
    bool expanded = false;
};
