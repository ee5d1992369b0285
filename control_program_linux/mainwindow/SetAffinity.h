#pragma once

#include "foundation/widgets/ModalDialog.h"

#include <QtGlobal>

#include <memory>

class QCheckBox;

namespace Ui {
class SetAffinity;
}

// A table of the workplaces against the processor cores: which cores each
// workplace may use. Save writes the masks into the workplace objects; they
// reach the engine when the configuration is applied.
class SetAffinity : public ModalDialog {
    Q_OBJECT
public:
    explicit SetAffinity(QWidget* parent);
    ~SetAffinity() override;

    void createAndFillTable();
    // Makes the workplace's row current.
    void selectTerminal(int termNo);
    // The box of a workplace row and a core column; null in a row without a
    // workplace.
    QCheckBox* coreBox(int row, int column) const;

public slots:
    // Accepts when a mask changed, else rejects; refuses a workplace without
    // any core.
    void slotSave();
    void slotMaskChanged();

private:
    std::unique_ptr<Ui::SetAffinity> ui;
    quint32 allCpusMask = 0;
    int rowCount = 0;
    int cpuCount = 0;
};
