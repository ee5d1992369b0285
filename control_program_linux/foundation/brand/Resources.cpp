/*
 * Registers the three built-in resource bundles once per process, however often the function is
 * called.
 */
#include "foundation/brand/Resources.h"

#include <QtGlobal>

void initOrvelctlResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvelctl);
        Q_INIT_RESOURCE(orvelctl_pictures);
        Q_INIT_RESOURCE(orvelctl_start_pixels);
        return true;
    }();
    Q_UNUSED(registered)
}
