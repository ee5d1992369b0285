#pragma once

#include "model/DevIfc.h"

#include <QScreen>
#include <QWidget>

class QPushButton;
class QTreeWidget;

// The main window: the devices of the PC, the Run button, and the polls that
// keep the device mirror current. Closing it ends the event loop.
class ControlForm : public QWidget {
    Q_OBJECT
public:
    explicit ControlForm(QWidget* parent);
    ~ControlForm() override;

    bool hideToTrayOnStart();

public slots:
    void slotScreenChanged(QScreen* screen);
    void slotCheckDevChanges();
    void slotCheckDevActivity();
    void slotShowLogFilters();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addDevice(const DevIfcPtr& device);
    void removeDevice(const DevIfcPtr& device);

    QTreeWidget* devices_;
    QPushButton* startTerminals_;
};
