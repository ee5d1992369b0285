/*
 * Chooses the site's request address and judges which addresses the program may post to or send
 * the browser to. siteUrl prefers SITE_TAVO_URL over the built-in address and warns only once.
 * isAllowedSiteUrl and isTrustedSupportSite are separate checks, and the latter also reads the
 * stored site addresses.
 */
#include "foundation/brand/SiteUrl.h"

#include <QHostAddress>
#include <QUrl>

#include "foundation/brand/Brand.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/ProgDataFile.h"

QString siteUrl(bool* overridden) {
    const QByteArray fromEnvironment = qgetenv("SITE_TAVO_URL");
    // An empty variable counts as unset, so SITE_TAVO_URL= falls back to the built-in address.
    const bool set = !fromEnvironment.isEmpty();
    if (overridden != nullptr) {
        *overridden = set;
    }
    if (!set) {
        return QStringLiteral("https://site.example.invalid/guirq");
    }
    const QString url = QString::fromLatin1(fromEnvironment);
    // Requests then go somewhere else than the maker's service: worth one
    // warning, not one per request.
    static bool warned = false;
    if (!warned) {
        warned = true;
        GuiLog::Log(GuiLog::warning) << "siteUrl: the site address is overridden by SITE_TAVO_URL: " << url;
    }
    return url;
}

bool isAllowedSiteUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    // A relative address such as "/x" parses as valid but has no host, so it is refused.
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        return false;
    }
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    return scheme == QLatin1String("http") && QHostAddress(parsed.host()).isLoopback();
}

bool isTrustedSupportSite(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    QStringList hosts{Brand::siteHost()};
    for (const QString& known : ProgDataFile().getWhiteListUrls()) {
        // Only the host of each stored address counts; its scheme and path play no part.
        hosts << QUrl(known).host();
    }
    return hosts.contains(url.host(), Qt::CaseInsensitive);
}
