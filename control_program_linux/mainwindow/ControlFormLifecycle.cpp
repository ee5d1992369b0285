// The main window being shown, hidden and closed, the end of the program,
// the inert tray slots and the rule that keeps one empty workplace view
// visible.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/log/GuiLog.h"
#include "foundation/engine/TerminalsCount.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace {

// Queued: a close that comes before the event loop runs (the window is shown
// first) would otherwise be lost, leaving a program without a window.
void quitApplication() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace

void ControlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    windowVisible = true;
    GuiLog::Log(GuiLog::trace) << "ControlForm::showEvent";
    clearFocusOnAbout();
    if (firstShow) {
        GuiLog::Log(GuiLog::trace) << "ControlForm::showEvent firstShow";
        firstShow = false;
        QTimer::singleShot(600, this, &ControlForm::slotCheckSingleUserOnSeveralTerms);
        QTimer::singleShot(5000, this, &ControlForm::slotTests);
        fitToScreen();
    }
    GuiLog::Log(GuiLog::trace) << "ControlForm::showEvent done";
}

void ControlForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    windowVisible = false;
    GuiLog::Log(GuiLog::trace) << "ControlForm::hideEvent";
    clearFocusOnAbout();
    GuiLog::Log(GuiLog::trace) << "ControlForm::hideEvent done";
}

void ControlForm::closeEvent(QCloseEvent* event) {
    writeSettings();
    if (reallyQuit) {
        event->accept();
        quitApplication();
        return;
    }
    if (ui->applyBtn->isEnabled()) {
        const int answer = askSaveChanges(true);
        if (answer == 1) {
            if (!applyConfig(false)) {
                event->ignore();
                return;
            }
        } else if (answer != 0) {
            event->ignore();
            return;
        }
    }
    if ((configRebootNeeded || serviceRebootNeeded) && askRebootNow())
        rebootSystem();
    if (quitRequested || !trayIcon) {
        event->accept();
        quitApplication();
        return;
    }
    emit sigPlaceToTray();
    event->ignore();
}

void ControlForm::slotRealQuit() {
    quitRequested = true;
    close();
}

// There is no tray icon on this platform, so there is nothing to do.
void ControlForm::slotPlaceToTray() {}

void ControlForm::slotTrayActivated(QSystemTrayIcon::ActivationReason) {}

void ControlForm::slotShowAgain() {}

// One empty workplace view stays beside the used ones, so there is always a
// place to drop a device for a new workplace, and never more than one.
// Workplace 1 is never empty: it cannot be hidden.
bool ControlForm::reshow() {
    TerminalPtr lowestHidden;
    TerminalPtr highestShown;
    TerminalPtr highestShownEmpty;
    int shown = 0;
    int emptyShown = 0;
    for (int n = 1; n <= Terminal::workplaceCount(); ++n) {
        const TerminalPtr workplace = Terminal::terminalByNumber(n);
        if (!workplace)
            continue;
        if (!workplace->displayed) {
            if (!lowestHidden)
                lowestHidden = workplace;
            continue;
        }
        ++shown;
        highestShown = workplace;
        if (workplace->canHide()) {
            ++emptyShown;
            highestShownEmpty = workplace;
        }
    }
    const bool topEmpty = !highestShown || highestShown->canHide();

    if (shown == 1 && emptyShown == 1)
        return false;
    TerminalPtr change;
    bool show = false;
    if (emptyShown == 0 && shown < maxTerminalsCount() && lowestHidden) {
        change = lowestHidden;
        show = true;
    } else if (emptyShown > 1 && shown > 1 && topEmpty) {
        change = highestShownEmpty;
    }
    if (!change)
        return false;
    change->startFlag = show;
    change->setDisplayed(show);

    ui->applyBtn->setEnabled(true);
    ui->rebootButton->setEnabled(true);
    updateRebootButton();
    refreshState();
    fitToScreen();
    return true;
}
