#pragma once

#include "model/Terminal.h"
#include "views/TerminalsViewItem.h"

#include <QAction>
#include <QFrame>
#include <QList>

#include <memory>

class ControlForm;
class DevContainer;

namespace Ui {
class SystemBlockView;
}

// The System block of the Workplaces tab: the spare devices and those
// shared by all workplaces, below a header with the scroll arrows.
class SystemBlockView : public QFrame, public TerminalsViewItem {
    Q_OBJECT
public:
    explicit SystemBlockView(QWidget* parent);
    ~SystemBlockView() override;

    void initialize(ControlForm* mainWindow, TerminalPtr terminal, int zoom);
    DevContainer* container() const;

public slots:
    void slotSliderValueChanged(int value);
    void slotSliderRangeChanged(int min, int max);
    void slotUp();
    void slotDown();

private:
    // The commands for the whole PC: none on this platform.
    QList<QAction*> computerMenu();

    std::unique_ptr<Ui::SystemBlockView> ui;
};
