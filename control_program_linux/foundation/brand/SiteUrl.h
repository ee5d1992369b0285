#pragma once

#include <QString>

class QUrl;

// The address of the site's request page: SITE_TAVO_URL when it is set and
// not empty (then *overridden is true), else the built-in address.
QString siteUrl(bool* overridden);

// Whether the site client may post to the address: https (whose certificate
// Qt verifies), or plain http to a loopback address. The address the user
// gives in SITE_TAVO_URL is taken as it is and does not pass through here.
bool isAllowedSiteUrl(const QString& url);

// Whether the browser may be sent to the address the web service named as its
// support site: https only, to the maker's site host or a host of the site
// addresses the program knows (ProgDataFile::getWhiteListUrls).
bool isTrustedSupportSite(const QUrl& url);
