/*
 * The wheel event is ignored, so it goes on to the parent.
 */
#include "foundation/widgets/ComboNoWheel.h"

#include <QWheelEvent>

ComboNoWheel::ComboNoWheel(QWidget* parent) : QComboBox(parent) {}

void ComboNoWheel::wheelEvent(QWheelEvent* event) { event->ignore(); }
