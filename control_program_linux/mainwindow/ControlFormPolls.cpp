// The main window's polls of the engine, its state display and the checks
// that run once after start-up.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "model/DevEnumerator.h"

#include <QTimer>

namespace {

constexpr int kDevChangesPeriodMs = 1000;
constexpr int kDevActivityPeriodMs = 100;

}  // namespace

// Each poll re-arms itself when it is done, so a slow poll never overlaps
// the next one.
void ControlForm::slotCheckDevChanges() {
    const std::uint32_t started = OrvelqvLibSingleton::getInstance()->getStartedStationsMask();
    if (started != startedStationsMask)
        slotStartedStationsMaskChanged(started);
    DevEnumerator::instance()->checkDevChanges();
    QTimer::singleShot(kDevChangesPeriodMs, this, &ControlForm::slotCheckDevChanges);
}

void ControlForm::slotCheckDevActivity() {
    DevEnumerator::instance()->checkDevActivity();
    processCtlCommands();
    QTimer::singleShot(kDevActivityPeriodMs, this, &ControlForm::slotCheckDevActivity);
}

void ControlForm::processCtlCommands() { Bypass::log(QStringLiteral("processCtlCommands")); }

void ControlForm::slotCheckSingleUserOnSeveralTerms() { Bypass::log(QStringLiteral("slotCheckSingleUserOnSeveralTerms")); }

void ControlForm::slotAskForStart() { Bypass::log(QStringLiteral("slotAskForStart")); }

void ControlForm::slotTests() {}

void ControlForm::slotStartedStationsMaskChanged(std::uint32_t) {}

void ControlForm::refreshState() {}

void ControlForm::slotCheckOrvelCoreErrors() {}

void ControlForm::checkPcState() {}
