/*
 * Drives a workplace's name button. setTerminal reads the workplace from its container and builds
 * the menu, and slotMenuAction turns the menu's choices into renaming, hiding or signals that
 * carry the workplace number. Drag events go straight to the container, so a drop on the name acts
 * like a drop on the devices. Renaming runs a modal dialog and stores the result both in the
 * workplace and in the persistent record.
 */
#include "views/TerminalButton.h"

#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/ProgDataFile.h"
#include "foundation/widgets/SomeGuiUtils.h"
#include "model/Terminal.h"
#include "views/DevContainer.h"
#include "views/TerminalNameDialog.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

TerminalButton::TerminalButton(QWidget* parent) : QPushButton(parent) {}

TerminalButton::~TerminalButton() = default;

// Zero when the button has no container or the container has no workplace; every menu path treats
// a number below 1 as having no menu.
int TerminalButton::number() const { return container_ && container_->terminal() ? container_->terminal()->number : 0; }

void TerminalButton::setTerminal(DevContainer* container) {
    container_ = container;
    const TerminalPtr terminal = container_->terminal();
    const int n = number();
    setText(SomeGuiUtils::oneLine(terminal->name()));
    setToolTip(SomeGuiUtils::oneLine(terminal->displayName()));
    setAcceptDrops(true);

    menu_ = new QMenu(this);
    connect(menu_, &QMenu::triggered, this, &TerminalButton::slotMenuAction);
    editNameAction =
        menu_->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/filling_form.png")), tr("Edit name"));
    addAction(editNameAction);
    // Automatic login and starting are offered only for numbered workplaces; a number below 1 gets
    // just the rename entry.
    if (n >= 1) {
        userLoginAction = menu_->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/users.png")),
                                           tr("Automatic Login..."));
        userLoginAction->setWhatsThis(
            tr("Choose the account this workplace logs on with by itself when the computer starts, without a login "
               "screen, or none.\nAfter Apply, the account reaches the display manager when the workplaces get their "
               "seats at the next reboot. It needs the LightDM display manager: other display managers show their "
               "login screen on every workplace."));
        addAction(userLoginAction);
    }

    OrvelqvLib* engine = OrvelqvLibSingleton::getInstance();
    const OQV_STATUS* status = engine->OqvStatus();
    if (n >= 1 && status && (status->CapabilityFlags & OQV_CAPABILITY_WORKPLACE_START)) {
        // Workplace n is bit n-1 of the started mask: for workplace 3 the bit is 4.
        const bool started = (engine->getStartedStationsMask() >> (n - 1)) & 1u;
        startAction = menu_->addAction(SomeGuiUtils::pictureIcon(QStringLiteral(":/images/ui/run.png")),
                                       started ? tr("Force Relogin") : tr("Start Workplace"));
        addAction(startAction);
        // A started workplace may be relogged unless the status's TerminalNumber equals this
        // workplace's number; an idle one may be started only when canStartStations allows it.
        startAction->setEnabled(started ? status->TerminalNumber != n : OrvelqvLibSingleton::canStartStations());
        startAction->setProperty("termNumber", n);
    }
}

void TerminalButton::contextMenuEvent(QContextMenuEvent* event) {
    if (number() < 1 || !menu_)
        return;
    // Kept for the What's This signal, which reports where the menu was opened; exec waits for the
    // choice, unlike popUpMenu.
    menuPos = event->globalPos();
    menu_->exec(menuPos);
}

void TerminalButton::popUpMenu(const QPoint& globalPos) {
    if (number() < 1 || !menu_)
        return;
    menuPos = globalPos;
    menu_->popup(globalPos);
}

QSize TerminalButton::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // Measures the digits of the number, and a number of 0 measures as 1: workplace 12 measures
    // "12".
    const QSize contents = fontMetrics().size(Qt::TextShowMnemonic, QString::number(std::max(number(), 1)));
    // A style may widen any button with a text to a width of its own.
    option.text.clear();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, this);
}

QSize TerminalButton::minimumSizeHint() const { return sizeHint(); }

void TerminalButton::dragEnterEvent(QDragEnterEvent* event) {
    if (container_)
        container_->dragEnterEvent(event);
}

void TerminalButton::dragLeaveEvent(QDragLeaveEvent* event) {
    if (container_)
        container_->dragLeaveEvent(event);
}

void TerminalButton::dropEvent(QDropEvent* event) {
    if (container_)
        container_->dropEvent(event);
}

void TerminalButton::slotMenuAction(QAction* action) {
    // A null action returns here, so the entries left null, which no menu offers, can never match
    // below.
    if (!action)
        return;
    const int n = number();
    if (action == hideAction)
        hideTerminal();
    else if (action == editNameAction)
        slotSetName();
    else if (action == userLoginAction)
        emit sigCallUserLoginChange(n);
    else if (action == ipAddressAction)
        emit sigCallChangeIpAddress(n);
    else if (action == startAction)
        emit sigTermRelogonAction(n);
    else if (action == affinityAction)
        emit sigSetAffinity(n);
    else if (action == whatsThisAction)
        emit sigWhaitIsThis(menuPos);
}

// The dialog goes when it has been answered; the name goes into the
// persistent record, from which the workplaces take it at the next start.
void TerminalButton::slotSetName() {
    if (!container_) {
        setDown(false);
        return;
    }
    const TerminalPtr terminal = container_->terminal();
    QPointer<TerminalNameDialog> dialog = new TerminalNameDialog(this, terminal->name());
    const int answer = dialog->exec();
    // The guarded pointer turns null if the dialog was deleted during exec, and then nothing is
    // read from it.
    if (dialog && answer == QDialog::Accepted) {
        const QString text = dialog->lineEdit()->text();
        terminal->setName(text);
        setText(SomeGuiUtils::oneLine(terminal->name()));
        setToolTip(SomeGuiUtils::oneLine(terminal->displayName()));
        container_->recalcTermState();
        // The record gets the name as typed, while the button and tooltip show it as one line.
        ProgDataFile record;
        record.setTerminalName(number(), text);
    }
    delete dialog.data();
    // Runs on every path, since TerminalView opens this slot when the button is released.
    setDown(false);
}

void TerminalButton::hideTerminal() {
    if (!container_)
        return;
    const TerminalPtr terminal = container_->terminal();
    // Hiding only clears the displayed flag; when it is refused, the warning's text depends on
    // whether this is workplace 1.
    if (terminal->canHide()) {
        terminal->setDisplayed(false);
        return;
    }
    QMessageBox::warning(this, tr("Hiding isn't allowed"),
                         number() == 1 ? tr("It is not allowed to hidethe main (first) workplace")
                                       : tr("It is not allowed to hide a workplace\nwhich has device assignments"),
                         QMessageBox::Ok);
}

void TerminalButton::updateStartedFlag(uint newMask, uint oldMask, bool checkable) {
    // TerminalView sets this property to the workplace number; only 1 to 32 have a bit in the
    // mask, so workplace 5 tests bit 16.
    const int c = property("TerminalStartedFlag").toInt();
    if (c < 1 || c > 32)
        return;
    const uint bit = 1u << (c - 1);
    if ((newMask & bit) != (oldMask & bit) && !checkable)
        setCheckable(false);
}
