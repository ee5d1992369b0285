#pragma once

#include <QString>

// The address of the site service: SITE_TAVO_URL when it is set and not
// empty (then *overridden is true), else the built-in address.
QString siteUrl(bool* overridden);
