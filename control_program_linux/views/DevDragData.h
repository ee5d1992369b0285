#pragma once

#include "model/DevIfc.h"
#include "model/Terminal.h"

#include <QMimeData>

// What a device picture's drag carries: the terminal it leaves, the devices
// and whether Ctrl was held. It lives only inside this process, so nothing
// is serialised; its devices are indicated while the drag lasts.
class DevDragData : public QMimeData {
    Q_OBJECT
public:
    static const QString kFormat;

    DevDragData(TerminalPtr source, DevIfcList devices, bool ctrlHeld);
    ~DevDragData() override;

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

    const TerminalPtr source;
    const DevIfcList devices;
    const bool ctrlHeld;
};
