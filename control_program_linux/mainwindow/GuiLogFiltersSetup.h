#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <memory>

namespace Ui {
class GuiLogFiltersSetup;
}

// Which records besides warnings and errors reach the log: trace, debug and
// information are chosen here, take effect at once and are kept in the
// persistent record for the next start.
class GuiLogFiltersSetup : public ModalDialog {
    Q_OBJECT
public:
    explicit GuiLogFiltersSetup(QWidget* parent);
    ~GuiLogFiltersSetup() override;

public slots:
    void slotAccepted();

private:
    std::unique_ptr<Ui::GuiLogFiltersSetup> ui;
};
