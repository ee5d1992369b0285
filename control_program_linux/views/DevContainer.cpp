#include "views/DevContainer.h"

DevContainer::DevContainer(QWidget* parent) : QFrame(parent) {}

DevContainer::~DevContainer() = default;

void DevContainer::initialize(TerminalPtr terminal) { terminal_ = std::move(terminal); }

void DevContainer::slotStartStopDrag(bool start) { emit sigStartStopDrag(start); }
