#pragma once

#include "views/DevContainersLayout.h"
#include "views/DevImage.h"
#include "views/ViewOptions.h"

// The Workplaces tab's view options, process-wide, at their defaults while
// the object lives and again after it, so a test that changes them leaves
// none of its choices to the next.
struct SavedViewOptions {
    SavedViewOptions() { reset(); }
    ~SavedViewOptions() { reset(); }
    static void reset() {
        ViewOptions::showInventory = false;
        ViewOptions::displayViewMask = 0;
        ViewOptions::showAllUsbHubs = 1;
        ViewOptions::sharedShownInWorkplaces = false;
        DevContainersLayout::evenLayout = false;
        DevImage::setSecondsToFlashInsertedDevice(4);
    }
};
