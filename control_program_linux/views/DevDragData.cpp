/*
 * Drag payload for device pictures that answers only to its own format and carries the source
 * terminal, the devices and the Ctrl flag. It turns each device's indication on when built and off
 * when destroyed.
 */
#include "views/DevDragData.h"

const QString DevDragData::kFormat = QStringLiteral("application/devlist");

DevDragData::DevDragData(TerminalPtr sourceTerminal, DevIfcList draggedDevices, bool ctrl)
    : source(std::move(sourceTerminal)), devices(std::move(draggedDevices)), ctrlHeld(ctrl) {
    for (const DevIfcPtr& dev : devices)
        dev->indicate(true);
}

DevDragData::~DevDragData() {
    for (const DevIfcPtr& dev : devices)
        dev->indicate(false);
}

bool DevDragData::hasFormat(const QString& mimeType) const { return mimeType == kFormat; }

QStringList DevDragData::formats() const { return {kFormat}; }
