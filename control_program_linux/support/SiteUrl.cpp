/*
 * Returns the site address from SITE_TAVO_URL when that variable is non-empty, else a built-in
 * one.
 */
#include "support/SiteUrl.h"

QString siteUrl(bool* overridden) {
    const QByteArray fromEnvironment = qgetenv("SITE_TAVO_URL");
    // Unset and set-but-empty both count as not overridden.
    const bool set = !fromEnvironment.isEmpty();
    if (overridden != nullptr) {
        *overridden = set;
    }
    return set ? QString::fromLatin1(fromEnvironment) : QStringLiteral("https://site.example.invalid/guirq");
}
