#pragma once

#include <QString>

// The address of the site's request page: SITE_TAVO_URL when it is set and
// not empty (then *overridden is true), else the built-in address.
QString siteUrl(bool* overridden);

// Whether the site client may post to the address: https (whose certificate
// Qt verifies), or plain http to a loopback address. The address the user
// gives in SITE_TAVO_URL is taken as it is and does not pass through here.
bool isAllowedSiteUrl(const QString& url);
