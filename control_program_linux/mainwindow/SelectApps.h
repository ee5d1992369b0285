#pragma once

#include "foundation/widgets/ModalDialog.h"
#include "model/Terminal.h"

#include <QSharedPointer>

#include <memory>

namespace Ui {
class SelectApps;
}

// Would bind an IP address to the programs of one workplace: an address
// list, three modes and a table of programs and folders. Addresses per
// workplace are not carried out on this platform, so the dialog shows its
// form and loads and stores nothing.
class SelectApps : public ModalDialog {
    Q_OBJECT
public:
    SelectApps(const QSharedPointer<Terminal>& terminal, QWidget* parent);
    ~SelectApps() override;

private:
    std::unique_ptr<Ui::SelectApps> ui;
    TerminalPtr terminal;
};
