/*
 * Builds the rename dialog from its form with the current name filled in; callers read the typed
 * name through lineEdit() after exec.
 */
#include "views/TerminalNameDialog.h"

#include "ui_TerminalNameDialog.h"

TerminalNameDialog::TerminalNameDialog(QWidget* parent, const QString& currentName)
    : ModalDialog(parent), ui(std::make_unique<Ui::TerminalNameDialog>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    ui->lineEdit->setText(currentName);
}

TerminalNameDialog::~TerminalNameDialog() = default;

QLineEdit* TerminalNameDialog::lineEdit() const { return ui->lineEdit; }
