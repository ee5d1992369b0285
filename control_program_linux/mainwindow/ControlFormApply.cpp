// Applying the configuration, the multiseat switch, reboots, the reset of
// the settings and the start of the workplaces.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/GuiLog.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/widgets/NoAgainMsgBox.h"
#include "mainwindow/MonitorConnection.h"
#include "support/SupportModule.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Every engine flag this file reads goes through here, and so does StationsStarted, which the Run
// slot writes.
OQV_STATUS* engineStatus() { return OrvelqvLibSingleton::getInstance()->OqvStatus(); }

// 1 Yes, 0 No, -1 anything else.
int answerCode(QMessageBox::StandardButton answer) {
    // Cancel, or a box closed without a choice, gives -1, which every caller here treats as giving
    // up.
    if (answer == QMessageBox::Yes)
        return 1;
    return answer == QMessageBox::No ? 0 : -1;
}

// The workplaces of a mask, as "2, 3".
QString workplaceList(std::uint32_t mask) {
    QStringList numbers;
    // Bit 0 is workplace 1. For example, mask 0b110 gives "2, 3", and an empty mask gives an empty
    // string.
    for (int bit = 0; bit < 32; ++bit) {
        if ((mask >> bit) & 1u)
            numbers << QString::number(bit + 1);
    }
    return numbers.join(QStringLiteral(", "));
}

// The multiseat switch, between the disabling and the enabling of its button.
void switchMultiseatMode(ControlForm& window) {
    // If the administrator asked for a save and it failed, the switch stops here, so the mode
    // never changes over a configuration that was not stored.
    if (window.ui->applyBtn->isEnabled() && window.askSaveChanges(false) == 1 && !window.applyConfig(true))
        return;
    // The current mode is read before any dialog runs; switchService is then asked for its
    // opposite.
    const bool enabled = engineStatus()->ServiceEnabled != 0;
    // 1 means reboot now, 0 means reboot later, and -1 (Cancel) leaves everything as it was.
    const int answer = window.askHowToSwitch();
    if (answer == -1)
        return;
    const bool rebootNow = answer == 1;
    // The enable report is saved only when the switch goes from disabled to enabled.
    if (!enabled) {
        GuiLog::Log(GuiLog::debug) << "ControlForm::slotStartStopService enable report";
        if (const SupportEntries* support = SupportModule::entries())
            support->saveEnableReport(false, QString());
    }
    if (window.startVariantForced) {
        // The start variant forced at construction is stored with the mode it
        // belongs to.
        window.startVariantForced = false;
        window.slotConfigChanged(false);
        // The save is silent, but a failure still ends the switch before the service is touched.
        if (!window.applyConfig(true))
            return;
    }
    // Only a request that the engine and the service took ends the program
    // without questions; after a refused one it runs on as it was.
    if (window.switchService(!enabled, rebootNow) && rebootNow)
        window.reallyQuit = true;
}

}  // namespace

// The pending reboot flag can be set here but never cleared. A later change that needs no reboot
// leaves an earlier request in place until applyConfig folds it into configRebootNeeded or
// resetSettings clears it.
void ControlForm::slotConfigChanged(bool needReboot) {
    ui->applyBtn->setEnabled(true);
    configRebootPending = configRebootPending || needReboot;
    updateRebootButton();
}

// A silent call skips the display check and the reminder, never the result
// of the save: a switch or a reboot must not go on over a configuration that
// was not stored.
bool ControlForm::applyConfig(bool silent) {
    // On success the button stays off. The display check and the support-box failure turn it back
    // on, while the declined-conflict path leaves it off.
    ui->applyBtn->setEnabled(false);
    // The button shows its new state before the save, which may take a while.
    QCoreApplication::processEvents();

    if (!silent) {
        // Only workplace 1 is checked. When no workplace 1 exists, the check passes.
        const TerminalPtr first = Terminal::terminalByNumber(1);
        if (first && !first->hasDisplay(false)) {
            QMessageBox::critical(this, tr("Configuration save impossible"),
                                  tr("Invalid configuration.\n\nPlease assign a display to the first workplace.\n"
                                     "It is strictly REQUIRED!"),
                                  QMessageBox::Ok);
            ui->applyBtn->setEnabled(true);
            return false;
        }
    }

    bool needReboot = false;
    bool showInSupportBox = true;
    // The save may clear showInSupportBox, and that decides which of the two error boxes below is
    // shown.
    const QString error = Terminal::saveTerminalsConfig(&needReboot, true, &showInSupportBox);
    // The view is refreshed whether or not the save worked.
    refreshState();

    if (error.isEmpty()) {
        // A pending reboot becomes a needed one only once its change is stored. For example, a
        // hardware cursor change followed by a save that itself needs no reboot still leaves
        // configRebootNeeded true.
        configRebootNeeded = configRebootNeeded || needReboot || configRebootPending;
        configRebootPending = false;
        ui->rebootButton->setEnabled(true);
        updateRebootButton();
        // The reminder is shown only after an interactive save while the service is off.
        if (!silent && !engineStatus()->ServiceEnabled) {
            NoAgainMsgBox::information(this, tr("Reminder"),
                                       tr("Please remember that when you finish setup\nof workstations, you need to "
                                          "press '%1'\nat the bottom of this window in order \nfor $(BRANDUP) to "
                                          "start its functionality")
                                           .arg(ui->startAfterReboot->text().trimmed()),
                                       QStringLiteral("noShowGoodApply"));
        }
        return true;
    }

    GuiLog::Log(GuiLog::error) << "ControlForm::applyConfig " << error;
    const QString title = tr("Configuration save error");
    const QString text =
        tr("Can't save workplaces' configuration!") + tr("\nThe following error occured:\n%1").arg(error);
    if (showInSupportBox) {
        MsgBoxData data;
        data.title = title;
        data.text = text;
        data.iconKind = 1;
        showMessageBox(data);
        // Nothing was stored: the changes are still there to be saved.
        ui->applyBtn->setEnabled(true);
    } else {
        // The administrator declined the conflicting configuration; the
        // window keeps showing it, so that the conflict can be mended there.
        QMessageBox::critical(this, title, text, QMessageBox::Ok);
    }
    return false;
}

// The switch button stays disabled for the whole switch, so a second click cannot start another
// one. It is turned back on after refreshState, even when the switch gave up early.
void ControlForm::slotStartStopService() {
    ui->startAfterReboot->setEnabled(false);
    switchMultiseatMode(*this);
    refreshState();
    ui->startAfterReboot->setEnabled(true);
}

int ControlForm::askHowToSwitch() {
    return answerCode(QMessageBox::question(
        this, tr("How to perform operation?"),
        tr("$(BRANDUP) enabling/disabling requires system reboot\nYou have a choice to reboot the system right now\n"
           "or to do it later in the more appropriate time.\nWould you like to reboot system right now?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes));
}

// After the engine takes the request, the reboot button follows the engine's RebootPending.
// Disabling the button here can hide a configuration reboot that is still needed until
// updateRebootButton runs.
bool ControlForm::switchService(bool enable, bool rebootNow) {
    if (OrvelqvLibSingleton::getInstance()->EnableServices(enable, rebootNow)) {
        serviceRebootNeeded = engineStatus()->RebootPending != 0;
        ui->rebootButton->setEnabled(serviceRebootNeeded);
        updateRebootButton();
        return true;
    }
    GuiLog::Log(GuiLog::error) << "ControlForm::switchService enable=" << enable << " rebootNow=" << rebootNow
                               << " failed";
    MsgBoxData data;
    data.title = tr("$(BRANDUP) service error");
    // The text always reports the error code as -1.
    data.text = tr("Can't %1 $(BRANDUP) Service").arg(enable ? tr("start") : tr("stop")) +
                tr("\nError code=%1").arg(-1);
    data.supportRequestType = 2;
    data.iconKind = 1;
    showMessageBox(data);
    return false;
}

// When the save question is answered -1, nothing happens. Answer 1 saves with the full display
// check and stops if the save fails. Answer 0 goes on to the reboot question with the changes
// unsaved.
void ControlForm::slotReboot() {
    if (ui->applyBtn->isEnabled()) {
        const int answer = askSaveChanges(true);
        if (answer == -1 || (answer == 1 && !applyConfig(false)))
            return;
    }
    if (confirmReboot(this))
        rebootSystem();
}

// No is the default button, so pressing Enter does not reboot.
bool ControlForm::confirmReboot(QWidget* parent) {
    return QMessageBox::question(parent, tr("Confirm PC rebooting"), tr("Please confirm the system reboot.\nReboot now?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool ControlForm::askRebootNow() {
    return QMessageBox::question(
               this, tr("System reboot is required"),
               tr("You have made changes which are will be\ntaken into the account after the system reboot only.\n"
                  "You have a choice to reboot the system right now\nor to do it later in the more appropriate "
                  "time.\nWould you like to reboot system right now?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// An empty error string from the service client means the reboot was accepted. reallyQuit is set
// before quit, the same flag the multiseat switch sets to end the program without questions.
bool ControlForm::rebootSystem() {
    const std::string error = MorvSvcClient::reboot();
    if (error.empty()) {
        reallyQuit = true;
        QCoreApplication::quit();
        return true;
    }
    GuiLog::Log(GuiLog::error) << "ControlForm::rebootSystem " << QString::fromStdString(error);
    MsgBoxData data;
    data.title = tr("Reboot fault");
    data.text = tr("Automatic reboot is failed.\nPlease reboot the system manually.");
    data.iconKind = 0;
    showMessageBox(data);
    return false;
}

void ControlForm::slotResetSettings() {
    const auto answer = QMessageBox::question(
        this, tr("Reset Settings"),
        tr("Are you really sure that you want to reset $(BRANDUP) settings to defaults???\nIf you choose Yes, "
           "settings will be reset to defaults and $(BRAND_PROG_NAME) will be restarted."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        resetSettings();
}

// On success all three reboot flags and the Apply button are cleared before restartUI, so the
// restarted window starts with no leftover reboot request.
void ControlForm::resetSettings() {
    std::uint32_t value = 0;
    const auto code = std::uint32_t(
        OrvelqvLibSingleton::getInstance()->OqvCallAdminI(AdminContextResetSettings, &value, sizeof value));
    if (code == 0) {
        ui->applyBtn->setEnabled(false);
        configRebootPending = false;
        configRebootNeeded = false;
        serviceRebootNeeded = false;
        restartUI();
        return;
    }
    // The high 16 bits choose the message and the low 16 bits give the code. For example,
    // 0x00020005 reads "finished error=5", while 0x00030001 falls to the default and shows the
    // whole code in hex, "30001".
    const std::uint32_t low = code & 0xFFFFu;
    QString text;
    switch (code >> 16) {
    case 1:
        text = tr("Reset Settings Error.Can't start morvsv.Error code=%1").arg(low);
        break;
    case 2:
        text = tr("Reset Settings Error.Morvsv finished error=%1").arg(low);
        break;
    default:
        text = tr("Reset Settings Error.Morvsv exit code=%1").arg(code, 0, 16);
        break;
    }
    MsgBoxData data;
    data.title = tr("Error");
    data.text = text;
    data.iconKind = 0;
    showMessageBox(data);
}

// Workplaces start as logind seats when the machine starts; a workplace that
// is to start and has no seat yet needs a reboot, which is what Run offers.
void ControlForm::slotStartStopTerminals() {
    ui->startTerminals->setEnabled(false);
    // Workplaces already started are left out. For example, a start mask of 0b111 with 0b001
    // started asks for 0b110, that is workplaces 2 and 3.
    const std::uint32_t mask = Terminal::startStationsMask() & ~startedStationsMask;
    if (OrvelqvLibSingleton::getInstance()->StartStations(mask)) {
        // On success the Run button stays disabled and the engine status is marked as started.
        engineStatus()->StationsStarted = 1;
    } else {
        ui->startTerminals->setEnabled(true);
        GuiLog::Log(GuiLog::info) << "ControlForm::slotStartStopTerminals workplaces without a seat="
                                  << QString::number(mask, 2);
        MsgBoxData data;
        data.title = tr("Run workstations");
        data.text = tr("Workplaces start when the system starts up.\nThese workplaces have not started yet: "
                       "%1\nReboot the system to start them.")
                        .arg(workplaceList(mask));
        // This box sets no Run button, so its Reboot choice leads to slotReboot, with the save
        // question first.
        data.rebootButton = true;
        data.iconKind = 0;
        showMessageBox(data);
    }
    refreshState();
}

// Changes made in the dialog go through slotConfigChanged, so they turn on Apply and may mark a
// pending reboot.
void ControlForm::slotSetMonitors(DevIfcList displayDevs) {
    auto* dialog = new MonitorConnection(displayDevs, this);
    connect(dialog, &MonitorConnection::sigConfigChanged, this, &ControlForm::slotConfigChanged);
    dialog->exec();
    delete dialog;
}

// These are the only handlers for the four choices a box offers. Close does nothing.
void ControlForm::showMessageBox(const MsgBoxData& data) {
    switch (MsgBoxSupport::showMessageBox(this, data)) {
    case MsgBoxSupport::Choice::Reboot:
        // With Run beside it the button reads "Enable ... and Reboot".
        if (data.runButton && !engineStatus()->ServiceEnabled)
            slotStartStopService();
        else
            slotReboot();
        break;
    case MsgBoxSupport::Choice::Run:
        slotStartStopTerminals();
        break;
    case MsgBoxSupport::Choice::SupportRequest:
        slotSupportRequest();
        break;
    case MsgBoxSupport::Choice::Close:
        break;
    }
}
