#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <memory>

class QLineEdit;

namespace Ui {
class TerminalNameDialog;
}

// Asks for a workplace's new name, at most 32 characters.
class TerminalNameDialog : public ModalDialog {
    Q_OBJECT
public:
    TerminalNameDialog(QWidget* parent, const QString& currentName);
    ~TerminalNameDialog() override;

    QLineEdit* lineEdit() const;

private:
    std::unique_ptr<Ui::TerminalNameDialog> ui;
};
