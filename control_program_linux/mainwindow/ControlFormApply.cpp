// Applying the configuration, the multiseat switch, reboots and the reset of
// the settings.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

void ControlForm::slotConfigChanged(bool) {}

bool ControlForm::applyConfig(bool) { return false; }

void ControlForm::slotStartStopService() {}

int ControlForm::askHowToSwitch() { return -1; }

void ControlForm::switchService(bool, bool) {}

void ControlForm::slotReboot() {}

bool ControlForm::confirmReboot(QWidget*) { return false; }

bool ControlForm::askRebootNow() { return false; }

bool ControlForm::rebootSystem() { return false; }

void ControlForm::slotResetSettings() {}

void ControlForm::resetSettings() {}

void ControlForm::slotStartStopTerminals() {}

void ControlForm::slotSetMonitors(DevIfcList) {}
