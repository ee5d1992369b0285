// The device context menu, What's This help, the workplace dialogs, the
// support request, and the slots that start tools of another operating
// system.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/log/Bypass.h"
#include "mainwindow/GuiLogFiltersSetup.h"
#include "mainwindow/InputDevSwitcher.h"
#include "mainwindow/LoginInfo.h"
#include "mainwindow/SelectApps.h"
#include "mainwindow/SetAffinity.h"
#include "mainwindow/TermsViewSettings.h"
#include "views/DevContainersLayout.h"
#include "views/ViewOptions.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Null for 0, negative and unknown numbers: System and Inventory have no
// account, cores or address.
TerminalPtr workplace(int number) { return number > 0 ? Terminal::terminalByNumber(number) : TerminalPtr(); }

// The workplace a sender's "TerminalNumber" names, when it names one.
TerminalPtr senderTerminal(const QObject* sender) {
    bool ok = false;
    const int number = sender ? sender->property("TerminalNumber").toInt(&ok) : 0;
    return ok ? workplace(number) : TerminalPtr();
}

// Runs a workplace's dialog; true when it was accepted.
template <typename Dialog>
bool acceptedFor(const TerminalPtr& terminal, ControlForm* window) {
    if (!terminal)
        return false;
    auto* dialog = new Dialog(terminal, window);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return accepted;
}

// An edited workplace is an unsaved change: Apply comes first, a reboot
// after it.
void workplaceEdited(Ui::ControlForm& form) {
    form.applyBtn->setEnabled(true);
    form.rebootButton->setEnabled(false);
}

}  // namespace

void ControlForm::slotDeviceContextMenu(DevImage*, bool, int) {}

QMenu* ControlForm::createDeviceMenu(DevImage*) { return nullptr; }

void ControlForm::execDeviceMenuAction(QAction*, DevImage*) {}

void ControlForm::assignTermsToDev(const DevIfcList&) {}

void ControlForm::setHardwareCursor(const DevIfcPtr&, bool) {}

void ControlForm::slotWhatsThis() {}

void ControlForm::slotWhatsThisDevice() {}

void ControlForm::slotWhatsThisTerminalButton(QPoint) {}

void ControlForm::slotCommonCtxMenuRequested(QPoint) {}

void ControlForm::slotTermFrameMenuRequested(QPoint) {}

void ControlForm::slotCallUserLoginChange(int termNo) {
    if (acceptedFor<LoginInfo>(workplace(termNo), this))
        workplaceEdited(*ui);
}

void ControlForm::slotCallChangeIpAddress(int termNo) {
    if (acceptedFor<SelectApps>(workplace(termNo), this))
        workplaceEdited(*ui);
}

void ControlForm::slotSetAffinityForTerm(int termNo) {
    auto* dialog = new SetAffinity(this);
    dialog->selectTerminal(termNo < 1 ? 1 : termNo);
    if (dialog->exec() == QDialog::Accepted)
        slotConfigChanged(false);
    delete dialog;
}

void ControlForm::slotSetAffinity() { slotSetAffinityForTerm(0); }

void ControlForm::slotUserClicked() {
    auto* button = qobject_cast<QPushButton*>(sender());
    const TerminalPtr terminal = senderTerminal(button);
    if (!acceptedFor<LoginInfo>(terminal, this))
        return;
    button->setText(terminalUserName(terminal));
    if (terminal->userName.isEmpty() && terminal->domainName.isEmpty())
        button->setIcon(QIcon());
    else
        button->setIcon(QIcon(QStringLiteral(":/images/ui/users.png")));
    workplaceEdited(*ui);
}

void ControlForm::slotAddrClicked() {
    if (const TerminalPtr terminal = senderTerminal(sender()))
        slotCallChangeIpAddress(terminal->number);
}

// No control of this window carries a workplace number for it.
void ControlForm::slotTerminalStateChanged(int) {}

QString ControlForm::terminalUserName(const TerminalPtr& terminal) {
    Bypass::log(QStringLiteral("ControlForm::terminalUserName"));
    if (!terminal->domainName.isEmpty())
        return terminal->domainName + QLatin1Char('\\') + terminal->userName;
    return terminal->userName;
}

void ControlForm::openSupportRequest() {}

void ControlForm::slotSupportRequest() {}

void ControlForm::slotSendMail() {}

void ControlForm::slotSetLogFilter() {
    auto* dialog = new GuiLogFiltersSetup(this);
    dialog->exec();
    delete dialog;
}

void ControlForm::slotInpDevSwitcher() {
    auto* dialog = new InputDevSwitcher(this);
    dialog->exec();
    delete dialog;
}

void ControlForm::slotShowTermsViewSettings() {
    Bypass::log(QStringLiteral("ControlForm::slotShowTermsViewSettings"));
    QPointer<TermsViewSettings> dialog = new TermsViewSettings(this);
    dialog->setSurfacesWithoutOuts((ViewOptions::displayViewMask & 1u) != 0);
    // The box is hidden, so it holds the option as it is: accepting must not
    // change what the administrator cannot see.
    dialog->setAllUsbHubDisplay(ViewOptions::showAllUsbHubs != 0);
    dialog->hideAllUsbHubDisplay();
    dialog->setShowSharedInWorkplaces(ViewOptions::sharedShownInWorkplaces);
    dialog->setAdjustIconSizes(adjustTermIconsSizes);
    dialog->setDistributeEven(evenLayout);
    if (dialog->exec() == QDialog::Accepted && dialog) {
        const unsigned surfaces = dialog->surfacesWithoutOuts() ? 1u : 0u;
        if (surfaces != ViewOptions::displayViewMask) {
            ViewOptions::displayViewMask = surfaces;
            slotShowHideNonConnectedDisplays(surfaces != 0);
        }
        const unsigned allHubs = dialog->allUsbHubDisplay() ? 1u : 0u;
        if (allHubs != ViewOptions::showAllUsbHubs) {
            ViewOptions::showAllUsbHubs = allHubs;
            slotShowAllUsbHubs(allHubs != 0);
        }
        ViewOptions::showInventory = false;
        ViewOptions::sharedShownInWorkplaces = dialog->showSharedInWorkplaces();
        if (dialog->distributeEven() != evenLayout) {
            evenLayout = DevContainersLayout::evenLayout = dialog->distributeEven();
            if (QLayout* layout = ui->computerModel->layout())
                layout->invalidate();
        }
        if (dialog->adjustIconSizes() != adjustTermIconsSizes) {
            adjustTermIconsSizes = dialog->adjustIconSizes();
            fitToScreen();
        }
    }
    delete dialog.data();
    writeSettings();
}

void ControlForm::slotUserAndGroups() {}

void ControlForm::slotDesktopControl() {}

void ControlForm::slotStartNetworkMgr() {}

void ControlForm::slotStartDevManager() {}

void ControlForm::slotToggleScreenSaver(bool) {}

void ControlForm::slotOpenSite() {}

void ControlForm::slotReadEula() {}

void ControlForm::slotHelpContext() {}

void ControlForm::slotThanksUrlClicked(QString) {}

void ControlForm::slotOnGuidLabelClick() {}

void ControlForm::slotStartRelogonClicked(int) { Bypass::log(QStringLiteral("slotStartRelogonClicked")); }

void ControlForm::slotIndicateChildren(DevIfcPtr) { Bypass::log(QStringLiteral("slotIndicateChildren")); }

void ControlForm::slotShowAllUsbHubs(bool) { Bypass::log(QStringLiteral("slotShowAllUsbHubs")); }

void ControlForm::slotOnSendToSiteReply() { Bypass::log(QStringLiteral("slotOnSendToSiteReply")); }

void ControlForm::slotCheckForUpdates() { Bypass::log(QStringLiteral("slotCheckForUpdates")); }

void ControlForm::slotSaveDump() { Bypass::log(QStringLiteral("slotSaveDump")); }

void ControlForm::slotLoadDump() { Bypass::log(QStringLiteral("slotLoadDump")); }

void ControlForm::slotUnsupportedSettings() { Bypass::log(QStringLiteral("slotUnsupportedSettings")); }

void ControlForm::slotSpecialPatches() { Bypass::log(QStringLiteral("slotSpecialPatches")); }

void ControlForm::slotProxySettings() { Bypass::log(QStringLiteral("slotProxySettings")); }

void ControlForm::slotDisplayChange() { Bypass::log(QStringLiteral("slotDisplayChange")); }

void ControlForm::slotProcessBadWinVersion() { Bypass::log(QStringLiteral("ControlForm::slotProcessBadWinVersion()")); }

// The view button group these would open a workplace from holds no buttons.
void ControlForm::slotOpenPseudoTerm(int) {}

void ControlForm::slotExpandPseudoTerm(int) {}
