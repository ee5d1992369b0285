/*
 * Models a monitor on a video output. A change to its display index or forced index calls
 * slotMonitorChanged on its video card, if it has one, so the card names its outputs again.
 */
#include "model/MonitorIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "views/MonitorImage.h"

MonitorIfc::MonitorIfc(const QString& key) : DevIfc(key) {}

MonitorIfc::~MonitorIfc() = default;

DevIfc* MonitorIfc::create(const QString& key) { return new MonitorIfc(key); }

QUuid MonitorIfc::classGuid() const { return DevClassIds::UUID_DEVINTERFACE_MONITOR; }

DevImage* MonitorIfc::createImage(QWidget* parent, bool flag) { return new MonitorImage(parent, flag); }

void MonitorIfc::setDisplayIndex(std::uint16_t index) {
    displayIndex_ = index;
    // With no card yet, the index is only stored.
    if (videoCard_)
        videoCard_->slotMonitorChanged();
}

void MonitorIfc::setForcedDisplayIndex(std::uint16_t index) {
    forcedIndex_ = index;
    if (videoCard_)
        videoCard_->slotMonitorChanged();
}
