#include "foundation/brand/Resources.h"

#include <QtGlobal>

void initOrvelctlResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvelctl);
        return true;
    }();
    Q_UNUSED(registered)
}
