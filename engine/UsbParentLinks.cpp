#include "UsbParentLinks.hpp"

#include <cstring>

#include "DeviceList.hpp"
#include "OqvExports.hpp"

namespace {

bool inBatch(const ORVEL_DEVICE* record, const ORVEL_DEVICE* batch) {
    for (; batch; batch = batch->NextInBatch) {
        if (batch == record) {
            return true;
        }
    }
    return false;
}

std::size_t pathLength(const ORVEL_DEVICE* record) {
    return record && record->Path ? std::strlen(record->Path) : 0;
}

}  // namespace

void relinkUsbParents(ORVEL_DEVICE* list, const ORVEL_DEVICE* removedBatch) {
    if (removedBatch) {
        for (ORVEL_DEVICE* record = list; record; record = record->Next) {
            if (record->Parent && inBatch(record->Parent, removedBatch)) {
                record->Parent = nullptr;
            }
        }
    }
    for (ORVEL_DEVICE* record = list; record; record = record->Next) {
        if (!record->Path || !std::strstr(record->Path, "/usb")) {
            continue;
        }
        ORVEL_DEVICE* nearest = nullptr;
        std::size_t nearestLength = pathLength(record->Parent);
        for (ORVEL_DEVICE* hub = list; hub; hub = hub->Next) {
            if (hub == record || !hub->Path || !isClass(hub, UUID_DEVINTERFACE_USB_HUB)) {
                continue;
            }
            const std::size_t length = std::strlen(hub->Path);
            if (length > nearestLength && std::strncmp(hub->Path, record->Path, length) == 0 &&
                record->Path[length] == '/') {
                nearest = hub;
                nearestLength = length;
            }
        }
        if (nearest) {
            record->Parent = nearest;
        }
    }
}
