#include "foundation/brand/Resources.h"

#include <QtGlobal>

void initOrvelctlResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvelctl);
        Q_INIT_RESOURCE(orvelctl_pictures);
        return true;
    }();
    Q_UNUSED(registered)
}
