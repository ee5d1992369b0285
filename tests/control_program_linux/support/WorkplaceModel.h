#pragma once

#include "model/DevEnumerator.h"
#include "model/Terminal.h"

// Puts every known device into the workplace objects its mask names, System
// for a free or shared one, as the workplace views do when the devices are
// announced.
inline void placeDevicesInWorkplaces() {
    const std::uint32_t all = Terminal::allStationsMask();
    for (const DevIfcPtr& dev : DevEnumerator::instance()->enumDevices(QUuid())) {
        const std::uint32_t mask = dev->stationMask() & all;
        if (mask == 0 || mask == all)
            Terminal::terminalByNumber(-1)->addDevice(dev, false);
        for (int n = 1; n <= Terminal::workplaceCount(); ++n) {
            if ((mask >> (n - 1)) & 1u)
                Terminal::terminalByNumber(n)->addDevice(dev, false);
        }
    }
}
