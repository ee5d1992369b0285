// The window without a mouse: the order the Tab key follows, menus by the
// Menu key or Shift+F10, and devices given to another workplace from their
// menu, through the same check as a drop.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "views/DevContainer.h"
#include "views/DevDragData.h"
#include "views/DevImage.h"
#include "views/SystemBlockView.h"
#include "views/TerminalButton.h"
#include "views/TerminalView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

bool takesTab(const QWidget* widget) { return widget && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

}  // namespace

void ControlForm::watchFocusOrder(DevContainer* container) {
    if (!focusOrderTimer) {
        // Pictures come and go in batches: the order is set once per batch.
        focusOrderTimer = new QTimer(this);
        focusOrderTimer->setSingleShot(true);
        focusOrderTimer->setInterval(0);
        connect(focusOrderTimer, &QTimer::timeout, this, &ControlForm::orderKeyboardFocus);
        // To learn whether the Menu key comes as a context menu of its own.
        qApp->installEventFilter(this);
    }
    if (container)
        container->installEventFilter(this);
    focusOrderTimer->start();
}

// The views are made after the form and the pictures whenever their devices
// come, so creation would put them all behind Exit: the order is set here,
// as the window reads, from the tabs over the views, each view's header
// before its pictures, to the buttons at the bottom.
void ControlForm::orderKeyboardFocus() {
    QList<QWidget*> order{ui->tabControl};
    const auto addPictures = [&order](DevContainer* container) {
        if (!container)
            return;
        for (DevImage* picture : container->pictures())
            order << picture;
    };
    QLayout* views = ui->computerModel->layout();
    for (int i = 0; views && i < views->count(); ++i) {
        QWidget* view = views->itemAt(i)->widget();
        if (auto* system = qobject_cast<SystemBlockView*>(view)) {
            addPictures(system->container());
        } else if (auto* workplace = qobject_cast<TerminalView*>(view)) {
            order << workplace->terminalButton();
            order << workplace->findChild<QWidget*>(QStringLiteral("terminalUser"));
            order << workplace->findChild<QWidget*>(QStringLiteral("terminalToolButton"));
            addPictures(workplace->container());
        }
    }
    order << ui->interfaceStyleSelector << ui->colorSchemeSelector << ui->langSelector << ui->applyBtn
          << ui->startAfterReboot << ui->rebootButton << ui->supportRequest << ui->quitButton;
    QWidget* previous = nullptr;
    for (QWidget* widget : qAsConst(order)) {
        if (!takesTab(widget))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

bool ControlForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && event->spontaneous() &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        platformKeyboardMenus = true;
    if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) && focusOrderTimer &&
        qobject_cast<DevContainer*>(watched))
        focusOrderTimer->start();
    return QWidget::eventFilter(watched, event);
}

// The Menu key is turned into a context menu by the windowing system on some
// platforms only (X does it before the key arrives), and Shift+F10 on none:
// both ask the focused widget for its menu here, where they arrive when the
// widget itself did nothing with them.
void ControlForm::keyPressEvent(QKeyEvent* event) {
    const bool menuKey =
        event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier && !platformKeyboardMenus;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    QWidget* focused = QApplication::focusWidget();
    if ((!menuKey && !shiftF10) || !focused || !isAncestorOf(focused)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QPoint at = focused->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at), event->modifiers());
    QApplication::sendEvent(focused, &request);
    event->accept();
}

void ControlForm::moveDevicesTo(DevImage* picture, int number) {
    DevContainer* source = picture ? picture->ownerContainer() : nullptr;
    DevContainer* target = nullptr;
    for (DevContainer* container : DevContainer::containersBelow(ui->computerModel)) {
        if (container->terminal() && container->terminal()->number == number)
            target = container;
    }
    if (!source || !source->terminal() || !target || target == source)
        return;
    DevIfcList devices = picture->devices;
    picture->addCompanionDevices(devices);
    if (devices.isEmpty())
        return;
    // As a drag would: the source tells the window a drag starts and ends,
    // so the refusal texts a target shows are taken back afterwards.
    const QPointer<DevContainer> from = source;
    from->slotStartStopDrag(true);
    DevDragData data(source->terminal(), devices, false);
    QDropEvent drop(target->rect().center(), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    target->dropEvent(&drop);
    if (from)
        from->slotStartStopDrag(false);
}
