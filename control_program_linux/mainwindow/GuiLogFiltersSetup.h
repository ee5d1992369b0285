#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <memory>

class QCheckBox;
class QDialogButtonBox;

// Which records besides warnings and errors reach the log file.
class GuiLogFiltersSetup : public ModalDialog {
    Q_OBJECT
public:
    explicit GuiLogFiltersSetup(QWidget* parent);
    ~GuiLogFiltersSetup() override;

    struct Form {
        QCheckBox* trace = nullptr;
        QCheckBox* debug = nullptr;
        QCheckBox* info = nullptr;
        QDialogButtonBox* buttons = nullptr;
    };
    const Form& form() const { return *form_; }

public slots:
    void accept() override;

private:
    std::unique_ptr<Form> form_;
};
