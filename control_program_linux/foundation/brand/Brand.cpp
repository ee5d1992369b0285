/*
 * Holds the product's fixed brand values and turns the "$(NAME)" macros in texts into those
 * values. init() sets the application identity, picks the language when asked and fills the static
 * macro table through fillMacros(), which raises a version counter. expandMacros() first rewrites
 * literal brand words as macros and then substitutes each table entry.
 */
#include "foundation/brand/Brand.h"

#include "foundation/log/Bypass.h"
#include "foundation/brand/MiscUtils.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>

#include <atomic>

namespace {

// This is a function-local static that stays empty until fillMacros() runs; an expansion before
// then walks an empty table and leaves the macros as they are.
QMap<QString, QString>& macroTable() {
    static QMap<QString, QString> table;
    return table;
}

// MyTranslator reads this counter to drop its cached texts; each fillMacros() call raises it by
// one.
std::atomic<int> g_macroTableVersion{0};

const QRegularExpression& sitePattern() {
    static const QRegularExpression pattern(QStringLiteral("(http\\:\\/\\/)?(www\\.)?") +
                                            QRegularExpression::escape(Brand::siteHost()));
    return pattern;
}

void fillMacros(bool withLang) {
    QMap<QString, QString>& table = macroTable();
    table.insert(QStringLiteral("BRAND_COMPANY"), Brand::brandOrganization());
    table.insert(QStringLiteral("BRANDLO"), Brand::brandNameLower());
    table.insert(QStringLiteral("BRANDUP"), Brand::brandNameUpper());
    table.insert(QStringLiteral("BRAND_KEY"), Brand::brandKey());
    table.insert(QStringLiteral("BRAND_COPYRIGHT"), Brand::brandCopyright());
    // Texts use these too; leaving them out would put raw "$(...)" on screen.
    table.insert(QStringLiteral("BRAND_SITE"), Brand::siteURL());
    table.insert(QStringLiteral("BRAND_SUPPORT"), Brand::supportEmail());
    table.insert(QStringLiteral("BRAND_UPGRADE"), Brand::upgradeEmail());
    table.insert(QStringLiteral("BRAND_LOCAL_GUIDE"), Brand::userGuideLocalName());
    table.insert(QStringLiteral("BRAND_SITE_GUIDE"), Brand::userGuideURL());
    // This value goes through the installed translators, so its " Control" follows whichever
    // language is active when the table is filled.
    table.insert(QStringLiteral("BRAND_PROG_NAME"),
                 Brand::brandNameUpper() + QCoreApplication::translate("QObject", " Control"));
    // The counter is raised after the inserts, so any text that was expanded while the table was
    // empty or held older values shows up as stale.
    ++g_macroTableVersion;
    Q_UNUSED(withLang)
}

template <typename T>
T fixed(const char* getter, T value) {
    // Reports the getter's name to Bypass::ret and returns the value unchanged.
    Bypass::ret(QString::fromLatin1(getter));
    return value;
}

}  // namespace

// errMsg is never written, and the result is always true.
bool Brand::init(bool withLang, QString*) {
    Bypass::log(QStringLiteral("static bool Brand::init(bool withLang, QString* errMsg)"));
    QCoreApplication::setOrganizationName(brandOrganization());
    QCoreApplication::setApplicationName(brandNameLower() + QStringLiteral("ctl"));
    if (withLang) {
        // The program name's " Control" is translated into the chosen language.
        MiscUtils::selectLocale(QString());
    }
    fillMacros(withLang);
    return true;
}

void Brand::normalizeBrandWords(QString& text) {
    const QRegularExpression& site = sitePattern();
    if (text.isEmpty())
        return;
    const QString upper = brandNameUpper();
    if (upper == QLatin1String("$(BRANDUP)"))
        return;
    text.replace(legacySupportEmail(), QStringLiteral("$(BRAND_SUPPORT)"));
    text.replace(site, QStringLiteral("$(BRAND_SITE)"));
    text.replace(QStringLiteral("orvelctl"), QStringLiteral("$(BRANDLO)ctl"));
    // The whole product name goes first: replacing only its first word would
    // leave the rest behind and double it on expansion.
    text.replace(upper, QStringLiteral("$(BRANDUP)"));
    // This runs after the full name is replaced, so "ORVEL Multiseat" becomes a single
    // "$(BRANDUP)" and only the standalone "ORVEL" words that remain are caught here.
    text.replace(QStringLiteral("ORVEL"), QStringLiteral("$(BRANDUP)"));
}

void Brand::expandMacros(QString& text) {
    if (text.isEmpty())
        return;
    normalizeBrandWords(text);
    // A text with no brand macro left after normalizing skips the table walk.
    if (!text.contains(QLatin1String("$(BRAND")))
        return;
    const QMap<QString, QString>& table = macroTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        text.replace(QStringLiteral("$(%1)").arg(it.key()), it.value());
}

int Brand::macroTableVersion() { return g_macroTableVersion; }

QString Brand::brandNameUpper() { return fixed("brandNameUpper", QStringLiteral("ORVEL Multiseat")); }
QString Brand::brandNameLower() { return fixed("brandNameLower", QStringLiteral("ORVEL Multiseat")); }
QString Brand::brandOrganization() { return fixed("brandOrganization", QStringLiteral("Tavo Labs")); }
QString Brand::brandKey() { return fixed("brandKey", QStringLiteral("ORVEL Multiseat by ORVEL Multiseat")); }
QString Brand::brandCopyright() { return fixed("brandCopyright", QStringLiteral("Tavo Labs")); }
QString Brand::siteURL() { return fixed("siteURL", QStringLiteral("siteURL")); }
QString Brand::supportEmail() { return fixed("supportEmail", QStringLiteral("support@tavolabs-help.example")); }
QString Brand::upgradeEmail() { return fixed("upgradeEmail", QStringLiteral("upgradeEmail")); }
QString Brand::userGuideLocalName() { return fixed("userGuideLocalName", QStringLiteral("userGuideLocalName")); }
QString Brand::userGuideURL() { return fixed("userGuideURL", QStringLiteral("userGuideURL")); }
bool Brand::showSOS() { return fixed("showSOS", true); }
bool Brand::showProxy() { return fixed("showProxy", true); }
QString Brand::contactData() { return fixed("contactData", QStringLiteral("contactData")); }
QString Brand::defaultLocale() { return fixed("defaultLocale", QStringLiteral("en")); }
QPixmap Brand::appIcon() { return fixed("appIcon", QPixmap()); }
QPixmap Brand::appLogo() { return fixed("appLogo", QPixmap()); }
QPixmap Brand::appSplash() { return fixed("appSplash", QPixmap()); }
std::optional<QPixmap> Brand::brandMonitor() { return fixed("brandMonitor", std::optional<QPixmap>()); }
bool Brand::loadLib() { return fixed("loadLib", true); }
bool Brand::showWelcome() { return fixed("showWelcome", true); }
bool Brand::isInited() { return fixed("isInited", true); }

// These two bypass fixed() and report nothing to Bypass.
QString Brand::siteHost() { return QStringLiteral("tavolabs.example"); }
QString Brand::legacySupportEmail() { return QStringLiteral("help@tavolabs.example"); }
