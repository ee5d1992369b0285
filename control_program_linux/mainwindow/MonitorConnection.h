#pragma once

#include "foundation/widgets/ModalDialog.h"
#include "model/DevIfc.h"

#include <QList>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGridLayout;

namespace Ui {
class MonitorConnection;
}

// Which monitors of a video card are to be forced onto a display surface of
// that card: a row of check boxes per monitor, each click written into the
// monitors' engine records and checked by the engine at once. Editable only
// for one surface of a card that serves two or more workplaces.
class MonitorConnection : public ModalDialog {
    Q_OBJECT
public:
    MonitorConnection(const DevIfcList& displays, QWidget* parent);
    ~MonitorConnection() override;

    // Writes the flags into the surface's engine record and has the engine
    // check them; without keep the old flags go back either way. True when
    // the engine accepts. The surface object itself is left to the caller.
    static bool setDisplayFlags(const DevIfcPtr& display, quint32 flags, bool keep, bool* needReboot, bool quiet);

signals:
    void sigConfigChanged(bool needReboot);

public slots:
    void slotMonitorClicked(int id);
    void slotHwPointerClicked();
    void slotWhatsThis();

private:
    void buildGrid();
    // Puts the check marks into the monitors' records and has the engine
    // check the whole configuration; a refusal puts the records back and
    // says why.
    bool applyForcedOutputs(bool* needReboot);
    // The surface index of the first checked box of monitor i, 0 for none.
    quint16 forcedIndexOf(int monitor) const;
    void commit();
    void revert();
    void refreshTexts();

    std::unique_ptr<Ui::MonitorConnection> ui;
    QGridLayout* grid = nullptr;
    QList<QButtonGroup*> buttonGroups;
    DevIfcList displays;
    DevIfcList monitors;
    DevIfcPtr currentDisplay;
    bool readOnly = true;
};
