#pragma once

#include "foundation/widgets/ModalDialog.h"
#include "model/DevIfc.h"

#include <memory>

namespace Ui {
class SetTermToDev;
}

// Assigns the devices of one picture to workplaces, one TermSelector a
// device. Each click the engine accepts is in force at once through the main
// window; Cancel puts them back, any other way out keeps them.
class SetTermToDev : public ModalDialog {
    Q_OBJECT
public:
    SetTermToDev(const DevIfcList& devs, quint32 termVisibleMask, QWidget* parent);
    ~SetTermToDev() override;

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
