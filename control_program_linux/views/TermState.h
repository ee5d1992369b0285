#pragma once

#include "model/DevIfc.h"

#include <QMap>
#include <QUuid>

// Whether a workplace can be used, judged from the devices of its view: a
// display output (with a monitor), a keyboard, and a mouse or another HID
// device.
struct TermState {
    // Level per deciding class: 0 none; 1 display outputs without a monitor
    // (display class only); 2 present.
    QMap<QUuid, int> levels;
    // -1 while computing; 0 not operational at all, 1 not fully, 2 operational.
    int state = -1;

    static TermState compute(const DevIfcList& devices);

    int level(const QUuid& classGuid) const { return levels.value(classGuid); }
};
