// Device events mirrored into the workplace model, the workplace views and
// their visibility, and the reboot button.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include <QDebug>
#include <QResizeEvent>

void ControlForm::createTerminalView(const TerminalPtr&) {}

void ControlForm::slotDevAdded(DevIfcPtr, bool) {}

void ControlForm::slotDevRemoved(DevIfcPtr) {}

void ControlForm::slotDevConfigChanged(DevIfcPtr dPtr, std::uint32_t newMask, bool needReboot) {
    const std::uint32_t old = dPtr->stationMask();
    qDebug().noquote() << "ControlForm::slotDevConfigChanged " + dPtr->name() << "oldMask " + QString::number(old)
                       << "newMask " + QString::number(newMask);
    dPtr->setStationMask(newMask, true);
    slotDevConfigChangedDueHubReassignment(dPtr, old, newMask, needReboot);
}

// A device that keeps a workplace leaves it and comes back, so its picture
// flashes as newly inserted there.
void ControlForm::slotDevConfigChangedDueHubReassignment(DevIfcPtr dPtr, std::uint32_t oldMask, std::uint32_t newMask,
                                                        bool needReboot) {
    bool changed = false;
    for (int bit = 0; bit < 32; ++bit) {
        if ((oldMask >> bit) & 1u) {
            if (const TerminalPtr terminal = Terminal::terminalByNumber(bit + 1)) {
                terminal->removeDevice(dPtr);
                changed = true;
            }
        }
    }
    for (int bit = 0; bit < 32; ++bit) {
        if ((newMask >> bit) & 1u) {
            if (const TerminalPtr terminal = Terminal::terminalByNumber(bit + 1)) {
                terminal->addDevice(dPtr, true);
                changed = true;
            }
        }
    }
    if (const TerminalPtr system = Terminal::terminalByNumber(-1)) {
        if (newMask == 0 || newMask == Terminal::allStationsMask())
            system->addDevice(dPtr, true);
        else
            system->removeDevice(dPtr);
    }
    if (changed)
        slotConfigChanged(needReboot);
}

void ControlForm::slotDragEnterError(QString) {}

void ControlForm::slotStartStopDrag(bool) {}

void ControlForm::slotVisibleTermMask(bool) {}

void ControlForm::slotShowHideOneMoreTerminal() {}

void ControlForm::slotShowHideNonConnectedDisplays(bool) {}

void ControlForm::slotControlTabChanged(int) {}

void ControlForm::updateRebootButton() { ui->rebootButton->setVisible(configRebootNeeded || serviceRebootNeeded); }

void ControlForm::clearFocusOnAbout() {}

TerminalButton* ControlForm::findTerminalButton(int) { return nullptr; }

void ControlForm::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
