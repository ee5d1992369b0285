#pragma once

#include <QString>

namespace MiscUtils {

// The interface language last selected, in lower case (for example "en" or
// "de_de"); empty until one is selected.
QString& currentLocaleStore();
QString currentLocale();

// Whether a stored language value is a language code: letters, digits, "_"
// and "-" only. The value ends up in translation file names, so anything
// else (a path above all) is not taken.
bool isLanguageCode(const QString& text);

}  // namespace MiscUtils
