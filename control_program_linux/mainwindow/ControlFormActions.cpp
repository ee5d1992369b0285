// The device context menu, What's This help, the workplace dialogs, the
// support request, and the slots that start tools of another operating
// system.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/accounts/DisplayManager.h"
#include "foundation/accounts/LocalAccounts.h"
#include "foundation/brand/Brand.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "mainwindow/GuiLogFiltersSetup.h"
#include "mainwindow/InputDevSwitcher.h"
#include "mainwindow/LoginInfo.h"
#include "mainwindow/MonitorConnection.h"
#include "mainwindow/SelectApps.h"
#include "mainwindow/SetAffinity.h"
#include "mainwindow/SetTermToDev.h"
#include "mainwindow/TermsViewSettings.h"
#include "model/DisplayIfc.h"
#include "support/SupportModule.h"
#include "support/SupportRequest.h"
#include "views/AccountButton.h"
#include "views/DevContainer.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/ViewOptions.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

#include <algorithm>
#include <memory>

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

// What a device menu entry does, carried in its "MenuIdentifier".
enum DeviceMenuCode {
    kAssignToWorkplaces = 1,
    kIndicate = 2,
    kStopIndication = 3,
    kIndicateChildren = 6,
    kHowConnected = 7,
    kHowShared = 8,
    kHardwareCursor = 9,
    kVideoOutputs = 10,
    // The workplace to go to is in the entry's "MoveTo".
    kMoveTo = 11,
};

const char kMenuIdentifier[] = "MenuIdentifier";

QAction* addDeviceEntry(QMenu* menu, const char* icon, const QString& text, int code) {
    QAction* action = menu->addAction(SomeGuiUtils::pictureIcon(QString::fromLatin1(icon)), text);
    action->setProperty(kMenuIdentifier, code);
    return action;
}

bool isDisplayPicture(const DevImage* picture) {
    return picture->classGuid() == DevClassIds::UUID_DEVINTERFACE_DISPLAY_ADAPTER;
}

// The picture's surfaces can be given video outputs: one surface that is in
// use or has a monitor, or several surfaces of one card.
bool offersVideoOutputs(const DevIfcList& devices) {
    if (devices.size() == 1) {
        const auto* surface = qobject_cast<DisplayIfc*>(devices.first().data());
        return devices.first()->stationMask() != 0 || (surface && surface->hasMonitors(false));
    }
    if (devices.isEmpty())
        return false;
    int card = -1;
    for (const DevIfcPtr& dev : devices) {
        const auto* surface = qobject_cast<DisplayIfc*>(dev.data());
        if (!surface || !surface->videoCard())
            return false;
        if (card != -1 && surface->videoCard()->cardId() != card)
            return false;
        card = surface->videoCard()->cardId();
    }
    return true;
}

// The surface's display flags with the hardware pointer bit set or cleared.
std::uint32_t withHardwarePointer(const DisplayIfc* surface, bool on) {
    return on ? (surface->displayFlags() | 1u) : (surface->displayFlags() & ~1u);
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

void ControlForm::slotDeviceContextMenu(DevImage* devImage, bool, int) {
    // The picture may go while its menu is open (its device unplugged, the
    // views rebuilt); what was chosen then has nothing left to act on.
    const QPointer<DevImage> picture = devImage;
    const std::unique_ptr<QMenu> menu(createDeviceMenu(devImage));
    if (!menu)
        return;
    // Asked for from the keyboard, the menu opens at the picture, not
    // wherever the pointer was left.
    QPoint at = QCursor::pos();
    if (!devImage->rect().contains(devImage->mapFromGlobal(at)))
        at = devImage->mapToGlobal(devImage->rect().center());
    QAction* chosen = menu->exec(at);
    if (chosen && picture)
        execDeviceMenuAction(chosen, picture);
}

QMenu* ControlForm::createDeviceMenu(DevImage* devImage) {
    if (!devImage)
        return nullptr;
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("deviceMenu"));
    const DevIfcList& devices = devImage->devices;
    const auto indicable =
        std::count_if(devices.cbegin(), devices.cend(), [](const DevIfcPtr& dev) { return dev->canIndicate(); });

    if (connections && connections->hasConnections(devImage))
        addDeviceEntry(menu, ":/images/ui/connect.png", tr("How is it connected?"), kHowConnected);
    if (devImage->isShared() && ViewOptions::sharedShownInWorkplaces) {
        QAction* shared = addDeviceEntry(menu, ":/images/ui/shared.png", tr("How is it shared?"), kHowShared);
        shared->setEnabled(!devices.isEmpty() && countBits(devices.first()->stationMask()) != 1);
    }
    if (indicable == 1) {
        // While it indicates, the entry stops it.
        const bool indicating =
            std::any_of(devices.cbegin(), devices.cend(), [](const DevIfcPtr& dev) { return dev->indicating(); });
        if (indicating)
            addDeviceEntry(menu, ":/images/ui/din.png", tr("Remove device indication"), kStopIndication);
        else
            addDeviceEntry(menu, ":/images/ui/din.png", tr("Indicate Device"), kIndicate);
    } else if (indicable > 1) {
        addDeviceEntry(menu, ":/images/ui/din.png", tr("Device indication"), kIndicate)
            ->setToolTip(tr("Show device identifiers"));
        addDeviceEntry(menu, ":/images/ui/din.png", tr("Remove device indication"), kStopIndication)
            ->setToolTip(tr("Hide device identifiers"));
    }
    const bool display = isDisplayPicture(devImage);
    const std::int32_t capabilities = OrvelqvLibSingleton::getInstance()->OqvStatus()->CapabilityFlags;
    if (display && (capabilities & OQV_CAPABILITY_VIDEO_OUTPUTS) && offersVideoOutputs(devices)) {
        addDeviceEntry(menu, ":/images/ui/video_out.png", tr("Assign video outputs..."), kVideoOutputs)
            ->setToolTip(tr("Connect video adapter surface to video output"));
    }
    const auto* surface = devices.isEmpty() ? nullptr : qobject_cast<DisplayIfc*>(devices.first().data());
    if (display && surface && surface->videoCard() && surface->videoCard()->isSharedBetweenWorkplaces()) {
        QAction* cursor = addDeviceEntry(menu, ":/images/ui/arrow.png", tr("Hardware Cursor"), kHardwareCursor);
        cursor->setObjectName(QStringLiteral("HWCursor"));
        cursor->setCheckable(true);
        const bool on = (surface->displayFlags() & 1u) != 0;
        cursor->setChecked(on);
        cursor->setEnabled(
            MonitorConnection::setDisplayFlags(devices.first(), withHardwarePointer(surface, !on), false, nullptr, true));
    }
    // What a drag does, for those who cannot drag: one entry for each view
    // the picture could be dropped on.
    const DevContainer* owner = devImage->ownerContainer();
    const int here = owner && owner->terminal() ? owner->terminal()->number : 0;
    if (here != 0 && !devImage->dragDisabled && devImage->isDragable()) {
        menu->addSeparator();
        for (const TerminalPtr& terminal : qAsConst(terminals)) {
            const int number = terminal->number;
            if (number == here || number == 0 || !terminal->displayed)
                continue;
            const QString text = number == -1 ? tr("Move to System") : tr("Move to workplace %1").arg(number);
            addDeviceEntry(menu, ":/images/ui/workplaces.png", text, kMoveTo)->setProperty("MoveTo", number);
        }
        menu->addSeparator();
    }
    menu->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/help.png")), tr("Info"), this,
                    &ControlForm::slotWhatsThisDevice);
    whatsThisImage = devImage;
    return menu;
}

void ControlForm::execDeviceMenuAction(QAction* action, DevImage* devImage) {
    if (!action || !devImage)
        return;
    const DevIfcList devices = devImage->devices;
    const int code = action->property(kMenuIdentifier).toInt();
    switch (code) {
    case kAssignToWorkplaces:
        assignTermsToDev(devices);
        break;
    case kIndicate:
        for (const DevIfcPtr& dev : devices)
            dev->indicate(true);
        // The lights are found in a few seconds; they do not blink on
        // until the program ends.
        if (DevIfc::anyIndicating())
            menuIndicationTimer->start();
        break;
    case kStopIndication:
        slotStopMenuIndication();
        break;
    case kIndicateChildren:
        slotIndicateChildren(devices.isEmpty() ? DevIfcPtr() : devices.first());
        break;
    case kHowConnected:
        if (connections)
            connections->showConnections(devImage);
        break;
    case kHowShared:
        if (connections)
            connections->showSharing(devImage);
        break;
    case kHardwareCursor:
        for (const DevIfcPtr& dev : devices)
            setHardwareCursor(dev, action->isChecked());
        break;
    case kMoveTo:
        moveDevicesTo(devImage, action->property("MoveTo").toInt());
        break;
    case kVideoOutputs:
        slotSetMonitors(devices);
        break;
    default:
        break;
    }
}

void ControlForm::slotStopMenuIndication() {
    menuIndicationTimer->stop();
    DevIfc::stopIndications();
}

void ControlForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The administrator went to another window: nobody looks for the lights.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && menuIndicationTimer->isActive())
        slotStopMenuIndication();
}

void ControlForm::assignTermsToDev(const DevIfcList& devices) {
    qDebug().noquote() << "ControlForm::assignTermsToDev visibleTermMask=" + QString::number(visibleTermMask, 2);
    auto* dialog = new SetTermToDev(devices, visibleTermMask, this);
    connect(dialog, &SetTermToDev::sigDevConfigChanged, this, &ControlForm::slotDevConfigChanged);
    dialog->exec();
    delete dialog;
}

void ControlForm::setHardwareCursor(const DevIfcPtr& dev, bool on) {
    auto* surface = qobject_cast<DisplayIfc*>(dev.data());
    if (!surface)
        return;
    const std::uint32_t flags = withHardwarePointer(surface, on);
    bool needReboot = false;
    if (MonitorConnection::setDisplayFlags(dev, flags, true, &needReboot, true)) {
        surface->setDisplayFlags(flags);
        slotConfigChanged(needReboot);
    }
}

void ControlForm::slotWhatsThis() {
    QWhatsThis::enterWhatsThisMode();
    const QPoint global = whatsThisPosSet ? whatsThisPos : QCursor::pos();
    QWidget* target = childAt(mapFromGlobal(global));
    if (!target)
        target = this;
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, target->mapFromGlobal(global),
                                                        global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    whatsThisPosSet = false;
}

void ControlForm::slotWhatsThisDevice() {
    if (!whatsThisImage)
        return;
    QWhatsThis::showText(whatsThisImage->mapToGlobal(whatsThisImage->rect().center()), whatsThisImage->whatsThis(),
                         whatsThisImage);
}

void ControlForm::slotWhatsThisTerminalButton(QPoint pos) {
    whatsThisPos = pos;
    whatsThisPosSet = true;
    slotWhatsThis();
}

void ControlForm::slotCommonCtxMenuRequested(QPoint pos) {
    whatsThisPos = mapToGlobal(pos);
    whatsThisPosSet = true;
    commonMenu->popup(whatsThisPos);
}

// The position comes from the widget whose menu was asked for.
void ControlForm::slotTermFrameMenuRequested(QPoint pos) {
    auto* origin = qobject_cast<QWidget*>(sender());
    termFrameMenu->popup((origin ? origin : this)->mapToGlobal(pos));
}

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
    showTerminalUser(button, terminal);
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

// An account that will not log the workplace on is struck out, and its
// tool tip says why: the service would leave it out of LightDM's
// configuration, the display manager that runs does not log the workplace
// on by itself, or the workplace gets no seat, or no screen to log on at,
// by the rule the service attaches by. An account that will is shown in the
// form that resolves. Checking the account asks the user database, so it is
// done again only when the account changes, not at every device that comes
// or goes.
void ControlForm::showTerminalUser(QAbstractButton* button, const TerminalPtr& terminal) {
    // A domain without an account name names no account.
    const QString stored = terminal->userName.isEmpty() ? QString() : terminalUserName(terminal);
    const QStringList checked{terminal->userName, terminal->domainName};
    if (button->property("checkedAccount").toStringList() != checked || !button->property("accountRefusal").isValid()) {
        button->setProperty("checkedAccount", checked);
        button->setProperty("accountRefusal", LocalAccounts::refusal(terminal->userName, terminal->domainName));
        button->setProperty("resolvedAccount", LocalAccounts::loginName(terminal->userName, terminal->domainName));
    }
    const QString resolved = button->property("resolvedAccount").toString();
    const QString user = SomeGuiUtils::oneLine(resolved.isEmpty() ? stored : resolved);
    if (auto* account = qobject_cast<AccountButton*>(button))
        account->setAccount(user);
    else
        button->setText(user);
    QString notUsed = button->property("accountRefusal").toString();
    if (notUsed.isEmpty())
        notUsed = DisplayManager::autoLoginRefusal(DisplayManager::running(), terminal->number);
    if (notUsed.isEmpty() && !terminal->hasDisplay(false))
        notUsed = tr("the workplace has no graphics card output, so it has no screen to log on at");
    if (notUsed.isEmpty() && !terminal->getsSeat())
        notUsed = tr("logind makes no seat of its graphics card (udev gave the card no ID_FOR_SEAT), so the "
                     "workplace never gets a seat");
    const bool used = notUsed.isEmpty();
    button->setProperty("accountUsed", !user.isEmpty() && used);
    QFont font = button->font();
    if (font.strikeOut() == used) {
        font.setStrikeOut(!used);
        button->setFont(font);
    }
    if (user.isEmpty())
        button->setToolTip(QString());
    else if (used)
        button->setToolTip(tr("Logs on by itself as %1").arg(user));
    else
        button->setToolTip(tr("%1 is not used: %2.").arg(user, notUsed));
    if (user.isEmpty())
        button->setIcon(QIcon());
    else
        button->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/users.png")));
    button->setVisible(!user.isEmpty());
}

// In the row of the buttons, beside the multiseat switch, so that the
// workplaces keep their height: the name there, and what it does with the
// accounts in its tool tip.
void ControlForm::showDisplayManager() {
    const DisplayManager::Running& manager = DisplayManager::running();
    auto* label = new QLabel(manager.kind == DisplayManager::Kind::None
                                 ? tr("No display manager")
                                 : tr("Display manager: %1").arg(manager.name),
                             this);
    label->setObjectName(QStringLiteral("displayManagerLabel"));
    label->setToolTip(DisplayManager::summary(manager));
    label->setContentsMargins(8, 0, 8, 0);
    QHBoxLayout* buttons = ui->horizontalLayout_5;
    buttons->insertWidget(buttons->indexOf(ui->startAfterReboot) + 1, label);
}

// One support-request window serves every request of the session; it keeps
// what the administrator typed between showings. Its module is loaded now.
void ControlForm::openSupportRequest() {
    QString error;
    const SupportEntries* support = SupportModule::entries(&error);
    if (!support) {
        QMessageBox::critical(this, tr("Support Request"),
                              tr("The support request cannot be opened:\n%1").arg(error), QMessageBox::Ok);
        return;
    }
    supportRequest = support->createRequest(this, SupportRequest::OtherIssues);
    supportRequest->setWindowIcon(windowIcon());
}

void ControlForm::slotSupportRequest() {
    if (!supportRequest)
        openSupportRequest();
    if (!supportRequest)
        return;
    supportRequest->show();
    supportRequest->raise();
    supportRequest->activateWindow();
}

void ControlForm::slotSendMail() { slotSupportRequest(); }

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
    dialog->setAllUsbHubDisplay(false);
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

// The account, display, network, device and screen-saver tools these would
// start belong to another operating system: none is started, whatever
// program of that name the path might offer.
void ControlForm::slotUserAndGroups() { Bypass::log(QStringLiteral("slotUserAndGroups")); }

void ControlForm::slotDesktopControl() { Bypass::log(QStringLiteral("slotDesktopControl")); }

void ControlForm::slotStartNetworkMgr() { Bypass::log(QStringLiteral("slotStartNetworkMgr")); }

void ControlForm::slotStartDevManager() { Bypass::log(QStringLiteral("slotStartDevManager")); }

void ControlForm::slotToggleScreenSaver(bool) { Bypass::log(QStringLiteral("slotToggleScreenSaver")); }

void ControlForm::slotOpenSite() { QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + Brand::siteURL())); }

void ControlForm::slotReadEula() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(MiscUtils::appDirPath() + QLatin1Char('/') + tr("eula.rtf")));
}

void ControlForm::slotHelpContext() { QDesktopServices::openUrl(QUrl(helpFileURL())); }

void ControlForm::slotThanksUrlClicked(QString link) { QDesktopServices::openUrl(QUrl(link)); }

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
