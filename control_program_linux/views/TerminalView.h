#pragma once

#include "model/Terminal.h"
#include "views/TerminalsViewItem.h"

#include <QFrame>

#include <memory>

class ControlForm;
class DevContainer;
class TerminalButton;

namespace Ui {
class TerminalView;
}

// One workplace's view in the Workplaces tab: its state indicator, the name
// button, the scroll arrows and the tools button above its devices.
class TerminalView : public QFrame, public TerminalsViewItem {
    Q_OBJECT
public:
    explicit TerminalView(QWidget* parent);
    ~TerminalView() override;

    void initialize(ControlForm* mainWindow, TerminalPtr terminal, bool checkable, int zoom);
    DevContainer* container() const;
    TerminalButton* terminalButton() const;
    QAbstractButton* stateIndicator() const;

private:
    std::unique_ptr<Ui::TerminalView> ui;
};
