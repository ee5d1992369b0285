#pragma once

#include "model/DevIfc.h"

#include <morvqv/orvel_abi.h>

#include <QGroupBox>
#include <QHash>

class QAbstractButton;
class QGridLayout;

// One device of the device-to-workplace dialog: its picture and a button per
// visible workplace, plus "To none" and "To all" where the engine allows
// those masks. Every click is checked with the engine at once; an accepted
// mask is reported, never stored here.
class TermSelector : public QGroupBox {
    Q_OBJECT
public:
    // Button ids besides the workplace numbers.
    static constexpr int kToNone = -1;
    static constexpr int kToAll = -2;

    TermSelector(const DevIfcPtr& dev, quint32 termVisibleMask, QWidget* parent);
    ~TermSelector() override;

    // Puts the device, and every display surface whose mask changed since
    // the dialog opened, back as they were then.
    void restore();
    // With checkOnly, whether the engine accepts the mask for the device;
    // otherwise shows the mask on the buttons.
    bool applyMask(quint32 mask, bool checkOnly, bool* needReboot);

    DevIfcPtr device;
    bool canBeUnassigned = false;
    bool canBeAll = false;
    bool canBeShared = false;
    // Bit 0 System, bit 1 Inventory, bit n + 1 workplace n.
    quint32 termVisibleMask = 0;
    QHash<const ORVEL_DEVICE*, quint32> savedDisplayMasks;
    quint32 initialMask = 0;

signals:
    void sigStationMaskChanged(DevIfcPtr dev, uint newMask, bool needReboot);

public slots:
    void slotTermClicked();

private:
    void addButton(QGridLayout* grid, int id, QAbstractButton* button, int row, int column);
};
