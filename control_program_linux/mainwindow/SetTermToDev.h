#pragma once

#include "foundation/widgets/ModalDialog.h"
#include "model/DevIfc.h"

#include <memory>

namespace Ui {
class SetTermToDev;
}

// Assigns the devices of one picture to workplaces, one TermSelector a
// device. Each click the engine accepts is in force at once through the main
// window; Save keeps the changes, any other way out puts them back.
class SetTermToDev : public ModalDialog {
    Q_OBJECT
public:
    SetTermToDev(const DevIfcList& devs, quint32 termVisibleMask, QWidget* parent);
    ~SetTermToDev() override;

    // Escape and the window's close button end here too: they undo like
    // Cancel.
    void reject() override;

signals:
    void sigDevConfigChanged(DevIfcPtr dPtr, uint newMask, bool needReboot);

public slots:
    void slotStationMaskChanged(DevIfcPtr dev, uint newMask, bool needReboot);
    void slotWhatsThis();
    void slotOk();
    void slotCancel();

private:
    std::unique_ptr<Ui::SetTermToDev> ui;
    DevIfcList devices;
};
