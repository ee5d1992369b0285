/*
 * Builds, saves and loads the route parameters for site requests. defaults() keeps one
 * process-wide instance whose URLs come from the white list and resets its connection sequence on
 * every call. save() and load() round-trip a proxy flag, the first connection type and the URL
 * list through the data store. load() accepts the saved route only when every URL is on the white
 * list.
 */
#include "support/SiteInterfaceParams.h"

#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/brand/SiteUrl.h"

namespace {

const QString kProxyKey = QStringLiteral("SiteInterfaceParams_ps");
const QString kConnTypeKey = QStringLiteral("SiteInterfaceParams_connType");
const QString kUrlsKey = QStringLiteral("SiteInterfaceParams_urls");

}  // namespace

SiteInterfaceParams::SiteInterfaceParams(const QStringList& urls) : urls(urls) {}

SiteInterfaceParams::SiteInterfaceParams(std::uint32_t type, const QString& url)
    : connectionSequence{type}, urls{url} {
    // Only the inet_proxy flag makes the user's proxy settings get read.
    if ((type & ConnectionType::inet_proxy) != 0) {
        proxy = loadProxySettings();
    }
}

SiteInterfaceParams SiteInterfaceParams::defaults() {
    // A static local, so the white list is read on the first call only.
    static SiteInterfaceParams params(ProgDataFile().getWhiteListUrls());
    if (!qgetenv("SITE_TAVO_MORVPRX_ONLY").isEmpty()) {
        // Built from the flags: 9 is morvprx with inet_proxy and 12 is qt_net with inet_proxy.
        params.connectionSequence = {9, 1};
    } else {
        params.connectionSequence = {9, 12, 1, 4};
    }
    return params;
}

void SiteInterfaceParams::save() const {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    // Only whether a proxy is in use is stored; load() reads the proxy itself back through
    // loadProxySettings().
    GuiDataStore::setValue(settings, kProxyKey, proxy.ptype != 0);
    // Only the first connection type survives a save. An empty sequence is stored as 0, which
    // load() treats as nothing saved.
    GuiDataStore::setValue(settings, kConnTypeKey, connectionSequence.empty() ? 0u : connectionSequence.front());
    GuiDataStore::setValue(settings, kUrlsKey, urls);
}

bool SiteInterfaceParams::load() {
    bool overridden = false;
    // siteUrl reports through its argument whether the address is overridden; if it is, the saved
    // route is ignored.
    siteUrl(&overridden);
    if (overridden) {
        return false;
    }
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    if (GuiDataStore::value(settings, kProxyKey, false).toBool()) {
        proxy = loadProxySettings();
    }
    const std::uint32_t type = GuiDataStore::value(settings, kConnTypeKey, 0u).toUInt();
    connectionSequence.clear();
    if (type != 0) {
        connectionSequence.push_back(type);
    }
    urls = GuiDataStore::value(settings, kUrlsKey, QStringList()).toStringList();
    if (urls.isEmpty() || connectionSequence.empty()) {
        return false;
    }
    // The settings file is the user's to edit; a route is trusted only as
    // far as the white list reaches.
    const QStringList whiteList = ProgDataFile().getWhiteListUrls();
    for (const QString& url : urls) {
        // One unlisted URL rejects the whole route. Members already read stay as loaded even
        // though false is returned.
        if (!whiteList.contains(url)) {
            GuiLog::Log(GuiLog::warning) << "SiteInterfaceParams::load: the saved route is not used, "
                                         << url << " is not in the white list";
            return false;
        }
    }
    return true;
}

QString SiteInterfaceParams::toString() const {
    QString sequence;
    // A type of 9 adds "connection seq{morvprx,inet_proxy,},".
    for (const std::uint32_t type : connectionSequence) {
        sequence += QStringLiteral("connection seq{");
        if ((type & ConnectionType::morvprx) != 0) {
            sequence += QStringLiteral("morvprx,");
        }
        if ((type & ConnectionType::qt_net) != 0) {
            sequence += QStringLiteral("qt_net,");
        }
        if ((type & ConnectionType::inet_proxy) != 0) {
            sequence += QStringLiteral("inet_proxy,");
        }
        sequence += QStringLiteral("},");
    }
    QString list = QStringLiteral(" {");
    for (const QString& url : urls) {
        list += url + QStringLiteral(", ");
    }
    list += QStringLiteral("},");
    return QStringLiteral("Params = %1 urls = %2").arg(sequence, list);
}
