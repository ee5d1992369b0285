// The main window's polls of the engine, its state display and the checks
// that run once after start-up.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/store/ProgDataFile.h"
#include "model/DevEnumerator.h"
#include "views/DevImage.h"
#include "views/TerminalButton.h"

#include <QTimer>

#include <optional>
#include <utility>

namespace {

constexpr int kDevChangesPeriodMs = 1000;
constexpr int kDevActivityPeriodMs = 100;

// The build's own version, which the package carries too: `dpkg -l` and the
// window name the same one.
QString guiVersion() { return QStringLiteral(ORVEL_VERSION " Demo"); }

QString engineErrorText(const OQV_STATUS& status) {
    return status.ErrorText ? QString::fromLatin1(status.ErrorText).trimmed() : QString();
}

}  // namespace

// Each poll re-arms itself when it is done, so a slow poll never overlaps
// the next one.
void ControlForm::slotCheckDevChanges() {
    const std::uint32_t started = OrvelqvLibSingleton::getInstance()->getStartedStationsMask();
    if (started != startedStationsMask)
        slotStartedStationsMaskChanged(started);
    {
        const DevImage::UpdateHold pictures;
        DevEnumerator::instance()->checkDevChanges();
    }
    QTimer::singleShot(kDevChangesPeriodMs, this, &ControlForm::slotCheckDevChanges);
}

void ControlForm::slotCheckDevActivity() {
    DevEnumerator::instance()->checkDevActivity();
    processCtlCommands();
    QTimer::singleShot(kDevActivityPeriodMs, this, &ControlForm::slotCheckDevActivity);
}

// Run by every activity poll, ten times a second, and a step of another
// system: its line is written once, not into every tenth of a second of the
// log.
void ControlForm::processCtlCommands() {
    static bool logged = false;
    if (!std::exchange(logged, true))
        Bypass::log(QStringLiteral("processCtlCommands"));
}

void ControlForm::slotCheckSingleUserOnSeveralTerms() {
    Bypass::log(QStringLiteral("slotCheckSingleUserOnSeveralTerms"));
}

void ControlForm::slotAskForStart() { Bypass::log(QStringLiteral("slotAskForStart")); }

void ControlForm::slotTests() {}

// The mask says which workplaces have their logind seat, so the display
// shows the workplaces that really run.
void ControlForm::slotStartedStationsMaskChanged(std::uint32_t newMask) {
    // A button changes only for a bit that changed, and the walk visits every
    // picture of the window: an unchanged mask skips it.
    if (newMask != startedStationsMask) {
        for (TerminalButton* button : findChildren<TerminalButton*>())
            button->updateStartedFlag(newMask, startedStationsMask, termMasterDetail);
    }
    startedStationsMask = newMask;
    refreshState();
}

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

void ControlForm::slotCheckOrvelCoreErrors() {
    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    const OQV_STATUS* status = engine->OqvStatus();
    const QString errorText = engineErrorText(*status);
    if (status->EngineState == 1 && errorText == QLatin1String("-6")) {
        slotProcessBadWinVersion();
        return;
    }
    const std::optional<MsgBoxData> message = engine->getCoreErrorMessage(true);
    if (message && message->text) {
        MsgBoxData data = *message;
        data.supportRequestType = (status->EngineState == 2 && errorText == QLatin1String("-5")) ? 3 : 2;
        showMessageBox(data);
    }
    if (!status->ServiceEnabled && message && !message->runButton)
        ui->startAfterReboot->setEnabled(false);
}

// Workplaces count as running when the engine says so or when every workplace
// to start has its logind seat: nothing on this platform sets the engine's
// flag, and the seats are what the administrator would see running.
void ControlForm::checkPcState() {
    const OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    const bool workplacesRun =
        status->StationsStarted != 0 || (Terminal::startStationsMask() & ~startedStationsMask) == 0;
    if (!status->ServiceEnabled || !status->AutoStart || workplacesRun)
        return;
    for (int n = 1; n <= Terminal::workplaceCount(); ++n) {
        const TerminalPtr workplace = Terminal::terminalByNumber(n);
        if (!workplace || !workplace->hasDisplay(false))
            continue;
        MsgBoxData data;
        data.title = tr("Incorrect PC state detected");
        data.text = tr("$(BRANDUP) is on but workplaces are off.\nYou can tun workplaces manually.");
        data.runButton = true;
        data.iconKind = 0;
        showMessageBox(data);
        return;
    }
}
