/*
 * Puts each ModalDialog in place once, on its first show, through placeOverParent, which the
 * message boxes share. Later shows keep wherever the dialog was moved to.
 */
#include "foundation/widgets/ModalDialog.h"

#include <QtMath>

ModalDialog::ModalDialog(QWidget* parent) : QDialog(parent) {}

void ModalDialog::moveEvent(QMoveEvent* event) { QDialog::moveEvent(event); }

void ModalDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (firstShow) {
        firstShow = false;
        placeOverParent(this);
    }
}

void placeOverParent(QWidget* dialog) {
    const QWidget* parent = dialog->parentWidget();
    // With no parent or a full-screen one, placement is left to the window system.
    if (parent == nullptr || parent->isFullScreen()) {
        return;
    }
    if (parent->windowFlags().testFlag(Qt::Window)) {
        const QRect outer = parent->frameGeometry();
        const QRect own = dialog->frameGeometry();
        // Centres frame on frame: a parent of 800x600 at (100,100) and a dialog of 300x200 give
        // (350,300).
        dialog->move(outer.topLeft() + QPoint(qRound((outer.width() - own.width()) / 2.0),
                                              qRound((outer.height() - own.height()) / 2.0)));
        return;
    }
    // Right below the widget's lower left corner, in screen coordinates.
    dialog->move(parent->mapToGlobal(parent->rect().bottomLeft()));
}
