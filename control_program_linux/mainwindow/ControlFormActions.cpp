// The device context menu, What's This help, the workplace dialogs, the
// support request, and the slots that start tools of another operating
// system.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/log/Bypass.h"
#include "mainwindow/GuiLogFiltersSetup.h"

#include <QMenu>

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

void ControlForm::slotCallUserLoginChange(int) {}

void ControlForm::slotCallChangeIpAddress(int) {}

void ControlForm::slotSetAffinityForTerm(int) {}

void ControlForm::slotSetAffinity() {}

void ControlForm::slotUserClicked() {}

void ControlForm::slotAddrClicked() {}

// No control of this window carries a workplace number for it.
void ControlForm::slotTerminalStateChanged(int) {}

QString ControlForm::terminalUserName(const TerminalPtr&) { return QString(); }

void ControlForm::openSupportRequest() {}

void ControlForm::slotSupportRequest() {}

void ControlForm::slotSendMail() {}

void ControlForm::slotSetLogFilter() {
    auto* dialog = new GuiLogFiltersSetup(this);
    dialog->exec();
    delete dialog;
}

void ControlForm::slotInpDevSwitcher() {}

void ControlForm::slotShowTermsViewSettings() {}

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
