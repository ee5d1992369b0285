// The main window's settings in the workplace INI file.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/log/Bypass.h"

void ControlForm::readSettings() {}

void ControlForm::writeSettings() {}

void ControlForm::logoScreenToggled(bool) {}

void ControlForm::setOrvelLogo(bool) { Bypass::log(QStringLiteral("ControlForm::setOrvelLogo")); }
