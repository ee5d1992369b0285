#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "foundation/store/ProgDataFile.h"

// Flags of a connection type; 1 and 4 only name the route in logs, the
// route itself being given by the URL.
namespace ConnectionType {
inline constexpr std::uint32_t morvprx = 1;
inline constexpr std::uint32_t qt_net = 4;
inline constexpr std::uint32_t inet_proxy = 8;
}  // namespace ConnectionType

// One way to the site service: the connection types to try in order, the
// user's proxy as it was when the parameters were made, and the URLs (a
// request goes to the first).
class SiteInterfaceParams {
public:
    SiteInterfaceParams() = default;
    explicit SiteInterfaceParams(const QStringList& urls);
    // With flag 8 in the type the user's proxy settings are read.
    SiteInterfaceParams(std::uint32_t type, const QString& url);

    // The process-wide defaults over the white list; the sequence is set
    // anew on every call (SITE_TAVO_MORVPRX_ONLY gives 9, 1).
    static SiteInterfaceParams defaults();

    void save() const;
    // The saved choice; false when the site address is overridden, when
    // nothing usable is saved, or when a saved URL is not in the white list.
    bool load();
    QString toString() const;

    std::vector<std::uint32_t> connectionSequence;
    ProxyConfig proxy;
    QStringList urls;
    bool noHexCheck = false;
};
