#pragma once

#include <QDialog>

// The base of the program's dialogs: on its first showing a dialog is centred
// over its parent window, or put below a parent that is an ordinary widget.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget* parent);

    bool firstShow = true;

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Places a dialog by the first-show rule of ModalDialog.
void placeOverParent(QWidget* dialog);
