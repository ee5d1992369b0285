/*
 * Default store behaviour: `open` reports success with code 0 and an empty text, and `settings`
 * hands the caller a new default-constructed QSettings to own.
 */
#include "foundation/store/DsIfc.h"

#include <QSettings>

namespace GuiDataStore {

QString DsIfc::open(int* code) {
    if (code != nullptr) {
        *code = 0;
    }
    return {};
}

QSettings* DsIfc::settings() { return new QSettings(); }

}  // namespace GuiDataStore
