// Device events mirrored into the workplace model, the workplace views and
// their visibility, and the reboot button.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include <QResizeEvent>

void ControlForm::createTerminalView(const TerminalPtr&) {}

void ControlForm::slotDevAdded(DevIfcPtr, bool) {}

void ControlForm::slotDevRemoved(DevIfcPtr) {}

void ControlForm::slotDevConfigChanged(DevIfcPtr, std::uint32_t, bool) {}

void ControlForm::slotDevConfigChangedDueHubReassignment(DevIfcPtr, std::uint32_t, std::uint32_t, bool) {}

void ControlForm::slotDragEnterError(QString) {}

void ControlForm::slotStartStopDrag(bool) {}

void ControlForm::slotVisibleTermMask(bool) {}

void ControlForm::slotShowHideOneMoreTerminal() {}

void ControlForm::slotShowHideNonConnectedDisplays(bool) {}

void ControlForm::slotControlTabChanged(int) {}

void ControlForm::updateRebootButton() {}

void ControlForm::clearFocusOnAbout() {}

TerminalButton* ControlForm::findTerminalButton(int) { return nullptr; }

void ControlForm::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
