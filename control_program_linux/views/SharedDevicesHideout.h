#pragma once

#include "views/DevImage.h"

#include <QSharedPointer>

class QPushButton;

// The button among a container's pictures that shows or hides the devices
// shared by all workplaces; collapsed, it holds those devices itself.
class SharedDevicesHideout : public DevImage {
    Q_OBJECT
public:
    explicit SharedDevicesHideout(QWidget* parent);
    ~SharedDevicesHideout() override;

    QUuid classGuid() const override;
    void updateTips() override;
    QPixmap getCleanPicture() override;
    QList<QPixmap> getOverlays() override;
    void startDrag(QMouseEvent* event, bool ctrlHeld, bool queryOnly, bool* answer) override;
    QSize sizeHint() const override;

    bool isExpanded() const { return expanded; }
    // Restores a saved state without telling anyone.
    void setExpanded(bool on);
    QPushButton* button() const { return button_.data(); }

signals:
    void sigExpanded(bool bExpanded);

public slots:
    void slotShowHideClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateButton();

    QSharedPointer<QPushButton> button_;
    bool expanded = false;
};
