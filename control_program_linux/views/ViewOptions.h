#pragma once

// View options of the Workplaces tab, one set for the whole program: the main
// window loads them from its settings and saves them, the Workplaces tab
// settings dialog changes them, and the views read them.
namespace ViewOptions {

// The Inventory pseudo-workplace is shown.
inline bool showInventory = false;
// Bit 0: display outputs without a monitor are shown too.
inline unsigned displayViewMask = 0;
inline unsigned showAllUsbHubs = 1;
// Devices shared by all workplaces are shown in each workplace's view too.
inline bool sharedShownInWorkplaces = false;

}  // namespace ViewOptions
