// Device events mirrored into the workplace model, the workplace views and
// their visibility, and the reboot button.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "views/DevContainer.h"
#include "views/SystemBlockView.h"
#include "views/TerminalButton.h"
#include "views/TerminalView.h"

#include <QApplication>
#include <QDebug>
#include <QResizeEvent>

// Mirrors device events into the workplaces and their views: device slots walk the device
// containers below the window, hand each terminal its devices with addDevices or removeDevice, and
// finish with clearConnections, as tab changes and resizes also do. createTerminalView builds a
// system view for terminal -1 or a workplace view for terminals from 1, adds it to the
// computerModel layout and has its container's pictures take part in the Tab order. Containers
// that refuse a drag are gathered by slotDragEnterError and recalculated when the drag starts or
// stops. visibleTermMask, the views' visibility, startFlag and the reboot button follow the
// terminals' displayed state and the reboot flags.
void ControlForm::createTerminalView(const TerminalPtr& terminal) {
    QWidget* view = nullptr;
    if (terminal->number == -1) {
        auto* system = new SystemBlockView(ui->computerModel);
        system->initialize(this, terminal, imageZoom);
        watchFocusOrder(system->container());
        view = system;
    } else if (terminal->number >= 1) {
        auto* workplace = new TerminalView(ui->computerModel);
        workplace->initialize(this, terminal, termMasterDetail, imageZoom);
        watchFocusOrder(workplace->container());
        view = workplace;
    }
    if (view)
        ui->computerModel->layout()->addWidget(view);
}

// A single device goes through the batch path, so it is placed by the same rules.
void ControlForm::slotDevAdded(DevIfcPtr dev, bool flash) { slotDevsAdded({dev}, flash); }

// A device given to workplaces shows their views and has them start. One
// shared with all of them (a hub, by default) does neither: it would show
// and start every workplace there is. Each view takes its part of the batch
// at once, and the highlights are cleared once: the first enumeration's
// thousands of devices cost no walk of the window per device.
void ControlForm::slotDevsAdded(DevIfcList devs, bool flash) {
    const std::uint32_t all = Terminal::allStationsMask();
    for (DevContainer* container : DevContainer::containersBelow(this)) {
        const TerminalPtr terminal = container->terminal();
        if (!terminal)
            continue;
        const int n = terminal->number;
        DevIfcList belonging;
        bool starts = false;
        for (const DevIfcPtr& dev : qAsConst(devs)) {
            // Bits for stations that do not exist are dropped, so a device with stray high bits
            // still counts as everywhere.
            const std::uint32_t mask = dev->stationMask() & all;
            const bool everywhere = all != 0 && mask == all;
            // System block (-1) takes devices given to no station or to all; terminal 0 takes
            // every device; workplace n takes a device when bit n-1 is set, e.g. n=3 with mask
            // 0b100 gives (0b100 >> 2) & 1 = 1; other negative numbers take nothing.
            const bool belongs = n == -1   ? mask == 0 || mask == all
                                 : n == 0  ? true
                                 : n >= 1  ? n <= 32 && ((mask >> (n - 1)) & 1u)
                                           : false;
            if (!belongs)
                continue;
            belonging.append(dev);
            starts = starts || !(n >= 1 && everywhere);
        }
        // A terminal that gets nothing from the batch is neither given devices nor started.
        if (belonging.isEmpty())
            continue;
        terminal->addDevices(belonging, flash);
        if (!starts)
            continue;
        terminal->startFlag = true;
        terminal->setDisplayed(true);
    }
    clearConnections();
}

void ControlForm::slotDevRemoved(DevIfcPtr dev) {
    for (DevContainer* container : DevContainer::containersBelow(this)) {
        if (const TerminalPtr terminal = container->terminal())
            terminal->removeDevice(dev);
    }
    clearConnections();
}

void ControlForm::slotDevConfigChanged(DevIfcPtr dPtr, std::uint32_t newMask, bool needReboot) {
    // Read before setStationMask, because the reassignment needs the old mask to know which
    // workplaces the device leaves.
    const std::uint32_t old = dPtr->stationMask();
    qDebug().noquote() << "ControlForm::slotDevConfigChanged " + dPtr->name() << "oldMask " + QString::number(old)
                       << "newMask " + QString::number(newMask);
    dPtr->setStationMask(newMask, true);
    slotDevConfigChangedDueHubReassignment(dPtr, old, newMask, needReboot);
}

// A device that keeps a workplace leaves it and comes back, so its picture
// flashes as newly inserted there.
void ControlForm::slotDevConfigChangedDueHubReassignment(DevIfcPtr dPtr, std::uint32_t oldMask, std::uint32_t newMask,
                                                        bool needReboot) {
    bool changed = false;
    // Bit b stands for workplace b+1; bits with no such terminal are skipped.
    for (int bit = 0; bit < 32; ++bit) {
        if ((oldMask >> bit) & 1u) {
            if (const TerminalPtr terminal = Terminal::terminalByNumber(bit + 1)) {
                terminal->removeDevice(dPtr);
                changed = true;
            }
        }
    }
    for (int bit = 0; bit < 32; ++bit) {
        if ((newMask >> bit) & 1u) {
            if (const TerminalPtr terminal = Terminal::terminalByNumber(bit + 1)) {
                terminal->addDevice(dPtr, true);
                changed = true;
            }
        }
    }
    // Same rule as slotDevsAdded: the system block holds the device only while it is given to no
    // station or to all of them.
    if (const TerminalPtr system = Terminal::terminalByNumber(-1)) {
        if (newMask == 0 || newMask == Terminal::allStationsMask())
            system->addDevice(dPtr, true);
        else
            system->removeDevice(dPtr);
    }
    // Only a workplace found for some bit counts as a change; a move of the device in or out of
    // the system block alone does not reach slotConfigChanged.
    if (changed)
        slotConfigChanged(needReboot);
}

void ControlForm::slotDragEnterError(QString msg) {
    if (msg.isEmpty())
        return;
    if (auto* container = qobject_cast<DevContainer*>(sender()))
        dragErrorContainers.append(container);
}

// The containers that showed why they refused a drag get their own texts back.
void ControlForm::slotStartStopDrag(bool) {
    // Copied and cleared before the walk, so a container that recalcTermState adds again lands in
    // the fresh list, not in the one being walked.
    const QList<DevContainer*> refused = dragErrorContainers;
    dragErrorContainers.clear();
    for (DevContainer* container : refused)
        container->recalcTermState();
}

void ControlForm::slotVisibleTermMask(bool vis) {
    auto* terminal = qobject_cast<Terminal*>(sender());
    if (!terminal)
        return;
    const int n = terminal->number;
    // Shifted by one so the system block (-1) uses bit 0, terminal 0 bit 1 and workplace n bit
    // n+1, e.g. workplace 2 uses bit 3; numbers above 30 leave the mask unchanged.
    const int position = n + 1;
    if (position >= 0 && position < 32) {
        if (vis)
            visibleTermMask |= 1u << position;
        else
            visibleTermMask &= ~(1u << position);
    }
    for (DevContainer* container : DevContainer::containersBelow(this)) {
        if (container->terminal().data() != terminal)
            continue;
        // Container, viewport, scroll area, view.
        QWidget* view = container->parentWidget();
        for (int level = 1; view && level < 3; ++level)
            view = view->parentWidget();
        if (view)
            view->setVisible(vis);
        GuiLog::Log(GuiLog::trace) << "ControlForm::slotVisibleTermMask term=" << n << "visible=" << vis;
    }
    // A hidden workplace will not start and a shown one will; the change waits for Apply.
    terminal->startFlag = vis;
    ui->applyBtn->setEnabled(true);
}

void ControlForm::slotShowHideOneMoreTerminal() {
    // Each reshow shows or hides at most one view, so it is called until it changes nothing.
    while (reshow()) {
    }
}

void ControlForm::slotShowHideNonConnectedDisplays(bool show) {
    for (DevContainer* container : DevContainer::containersBelow(this))
        container->slotShowHideDisplaysWithoutMonitors(show);
}

void ControlForm::slotControlTabChanged(int) {
    clearFocusOnAbout();
    clearConnections();
    Bypass::log(QStringLiteral("slotControlTabChanged"));
}

void ControlForm::updateRebootButton() { ui->rebootButton->setVisible(configRebootNeeded || serviceRebootNeeded); }

void ControlForm::clearFocusOnAbout() {
    // Acts only while the second tab is current.
    if (ui->tabControl->currentIndex() != 1)
        return;
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

// First button whose container's terminal has this number; nullptr when no such button exists.
TerminalButton* ControlForm::findTerminalButton(int number) {
    for (TerminalButton* button : findChildren<TerminalButton*>()) {
        const DevContainer* container = button->container();
        if (container && container->terminal() && container->terminal()->number == number)
            return button;
    }
    return nullptr;
}

void ControlForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    clearConnections();
}
