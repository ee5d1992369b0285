/*
 * Keeps the current locale in one function-local static and checks language codes against an
 * anchored pattern.
 */
#include "foundation/MiscUtils.h"

#include <QRegularExpression>

namespace MiscUtils {

QString& currentLocaleStore() {
    static QString store;
    return store;
}

QString currentLocale() { return currentLocaleStore(); }

bool isLanguageCode(const QString& text) {
    // Anchored, so the whole text must be 1 to 32 allowed characters: "../en" fails.
    static const QRegularExpression code(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,32}")));
    return code.match(text).hasMatch();
}

}  // namespace MiscUtils
