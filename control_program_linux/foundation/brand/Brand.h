#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

// The product's brand values and the "$(NAME)" macros that UI texts carry in
// their place.
class Brand {
public:
    // Sets the application's identity and fills the macro table; with
    // withLang the table is filled again once the UI language is chosen, so
    // the program name's " Control" is translated.
    static bool init(bool withLang, QString* errMsg);

    // Turns brand words that translators may have written into macros.
    static void normalizeBrandWords(QString& text);
    // Normalizes the text, then replaces every macro of the table.
    static void expandMacros(QString& text);
    // Counts the fillings of the macro table: a text expanded under another
    // count may hold other values.
    static int macroTableVersion();

    static QString brandNameUpper();
    static QString brandNameLower();
    static QString brandOrganization();
    static QString brandKey();
    static QString brandCopyright();
    static QString siteURL();
    static QString supportEmail();
    static QString upgradeEmail();
    static QString userGuideLocalName();
    static QString userGuideURL();
    static bool showSOS();
    static bool showProxy();
    static QString contactData();
    static QString defaultLocale();
    static QPixmap appIcon();
    static QPixmap appLogo();
    static QPixmap appSplash();
    static std::optional<QPixmap> brandMonitor();
    static bool loadLib();
    static bool showWelcome();
    static bool isInited();

    // The maker's site host and the second support address that translators
    // may have written literally.
    static QString siteHost();
    static QString legacySupportEmail();
};
