// The main window's polls of the engine, its state display and the checks
// that run once after start-up.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/store/ProgDataFile.h"
#include "model/DevEnumerator.h"

#include <QTimer>

namespace {

constexpr int kDevChangesPeriodMs = 1000;
constexpr int kDevActivityPeriodMs = 100;

QString guiVersion() { return QStringLiteral("%1.%2.%3 Demo").arg(1).arg(0).arg(8); }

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

void ControlForm::slotCheckSingleUserOnSeveralTerms() {
    Bypass::log(QStringLiteral("slotCheckSingleUserOnSeveralTerms"));
}

void ControlForm::slotAskForStart() { Bypass::log(QStringLiteral("slotAskForStart")); }

void ControlForm::slotTests() {}

void ControlForm::slotStartedStationsMaskChanged(std::uint32_t) {}

void ControlForm::refreshState() {
    const OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    const bool notStarted = (Terminal::startStationsMask() & ~startedStationsMask) != 0;
    ui->startTerminals->setEnabled(notStarted && OrvelqvLibSingleton::canStartStations());
    ui->startTerminals->setChecked(status->StationsStarted != 0);

    ui->startAfterReboot->setText(status->ServiceEnabled ? tr("Disable $(BRANDUP)") : tr("Enable $(BRANDUP)"));
    ui->startAfterReboot->setChecked(status->ServiceEnabled != 0);

    const QString engineVersion = status->VersionText ? QString::fromLatin1(status->VersionText) : QString();
    const QString fullVersion =
        engineVersion.isEmpty() ? guiVersion() : engineVersion + QLatin1Char('.') + guiVersion();

    const QString thanks = ProgDataFile().getThanksText(MiscUtils::currentLocale());
    if (thanks.isEmpty()) {
        ui->thanks->clear();
        ui->thanks->hide();
    } else {
        ui->thanks->setText(thanks);
        ui->thanks->show();
    }

    ui->progMainInfo->setText(MiscUtils::platformName() + QStringLiteral("\nBuild: ") + fullVersion);
    setWindowTitle(
        tr(" $(BRAND_PROG_NAME) version %1").arg(MiscUtils::platformName() + QLatin1Char(' ') + guiVersion()));
}

void ControlForm::slotCheckOrvelCoreErrors() {}

void ControlForm::checkPcState() {}
