#pragma once

// The views of a main window, found as the administrator finds them: by the
// number of their workplace (-1 for the System block).

#include "model/Terminal.h"
#include "views/DevContainer.h"
#include "views/DevImage.h"

#include <QWidget>

namespace windowviews {

inline DevContainer* containerOf(const QWidget& window, int number) {
    for (DevContainer* container : window.findChildren<DevContainer*>()) {
        if (container->terminal() && container->terminal()->number == number)
            return container;
    }
    return nullptr;
}

// Container, viewport, scroll area, view.
inline QWidget* viewOf(const QWidget& window, int number) {
    return containerOf(window, number)->parentWidget()->parentWidget()->parentWidget();
}

// The picture that shows the device in the view of the workplace.
inline DevImage* pictureIn(const QWidget& window, int number, const DevIfcPtr& dev) {
    for (DevImage* picture : containerOf(window, number)->pictures()) {
        if (picture->showsDevice(dev.data()))
            return picture;
    }
    return nullptr;
}

}  // namespace windowviews
