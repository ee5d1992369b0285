#include "UsbParentLinks.hpp"

#include <cstring>
#include <string_view>
#include <unordered_map>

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
    // Hubs by Path, the earlier of two with one Path kept: each record then
    // looks up the Paths above its own instead of walking the whole list,
    // which made a poll of thousands of records cost their square.
    std::unordered_map<std::string_view, ORVEL_DEVICE*> hubs;
    for (ORVEL_DEVICE* hub = list; hub; hub = hub->Next) {
        if (hub->Path && isClass(hub, UUID_DEVINTERFACE_USB_HUB)) {
            hubs.emplace(hub->Path, hub);
        }
    }
    for (ORVEL_DEVICE* record = list; record; record = record->Next) {
        if (!record->Path || !std::strstr(record->Path, "/usb")) {
            continue;
        }
        const std::string_view path(record->Path);
        const std::size_t parentLength = pathLength(record->Parent);
        // The nearest hub first: the longest Path the record's continues with "/".
        for (std::size_t end = path.rfind('/'); end != std::string_view::npos && end > parentLength;
             end = path.rfind('/', end - 1)) {
            const auto found = hubs.find(path.substr(0, end));
            if (found != hubs.end()) {
                record->Parent = found->second;
                break;
            }
        }
    }
}
