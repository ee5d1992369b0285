/*
 * Gives the message box the same one-time placement as ModalDialog, applied after the base class
 * has shown it.
 */
#include "foundation/widgets/ModalMessageBox.h"

#include "foundation/widgets/ModalDialog.h"

ModalMessageBox::ModalMessageBox(QWidget* parent) : QMessageBox(parent) {}

void ModalMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (firstShow) {
        firstShow = false;
        placeOverParent(this);
    }
}
