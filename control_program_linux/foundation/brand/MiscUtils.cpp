#include "foundation/brand/MiscUtils.h"

#include "foundation/brand/Brand.h"
#include "foundation/log/Bypass.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/brand/MyTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace MiscUtils {
namespace {

QTranslator* g_languageTranslator = nullptr;
QTranslator* g_qtTranslator = nullptr;

// Qt asks the installed translators for the texts of its dialogs' standard
// buttons in this context; the program's own language files carry them, so
// the buttons of its message boxes speak the interface language.
[[maybe_unused]] const char* const kStandardButtonTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),     QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),  QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),
};

void dropTranslator(QTranslator*& translator) {
    if (translator != nullptr) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
}

void installTranslator(QTranslator* translator, QTranslator*& slot) {
    QCoreApplication::installTranslator(translator);
    slot = translator;
}

QString storedLocale() {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    const QString stored = GuiDataStore::value(settings, QStringLiteral("locale"), QString()).toString();
    // The value picks translation files, so only a language code is taken.
    return isLanguageCode(stored) ? stored : QString();
}

// Language codes are kept in lower case while the files keep the case of
// their region ("lang_pt_BR.qm"): the file of the code is found without
// regard to case before Qt's own fallbacks ("lang_pt") are tried.
bool loadLanguageFile(QTranslator& translator, const QString& fileName, const QString& directory) {
    const QStringList exact =
        QDir(directory).entryList({fileName + QStringLiteral(".qm")}, QDir::Files | QDir::Readable);
    if (!exact.isEmpty() && translator.load(exact.first(), directory))
        return true;
    return translator.load(fileName, directory);
}

QString makerMailDomain() {
    const QString support = Brand::supportEmail();
    return support.mid(support.indexOf(QLatin1Char('@')) + 1);
}

}  // namespace

QString& currentLocaleStore() {
    static QString store;
    return store;
}

QString currentLocale() { return currentLocaleStore(); }

bool isLanguageCode(const QString& text) {
    static const QRegularExpression code(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,32}")));
    return code.match(text).hasMatch();
}

bool selectLocale(QString language) {
    if (!language.isEmpty() && !isLanguageCode(language)) {
        language.clear();
    }
    if (language.isEmpty()) {
        language = storedLocale();
    }
    if (language.isEmpty()) {
        language = QLocale::system().name();
    }
    if (language.isEmpty() || !isLanguageCode(language)) {
        language = QStringLiteral("en");
    }
    language = language.toLower();
    if (language == currentLocaleStore()) {
        return true;
    }
    dropTranslator(g_qtTranslator);
    dropTranslator(g_languageTranslator);

    const QString directory = appDirPath() + QStringLiteral("/translations");
    bool result = true;
    for (;;) {
        auto* translator = new MyTranslator;
        const QString fileName = QStringLiteral("lang_") + language;
        bool loaded = loadLanguageFile(*translator, fileName, directory);
        if (!loaded && fileName == QLatin1String("lang_en")) {
            loaded = translator->load(fileName, QStringLiteral(":/translations/"));
        }
        if (loaded) {
            installTranslator(translator, g_languageTranslator);
            currentLocaleStore() = language;
            break;
        }
        delete translator;
        result = false;
        if (language == QLatin1String("en")) {
            // Brand macros in untranslated texts still need expanding.
            installTranslator(new MyTranslator, g_languageTranslator);
            break;
        }
        language = QStringLiteral("en");
    }

    // Qt's own texts (its standard dialogs and buttons): a catalogue beside
    // the program wins, else the one the system's Qt ships for the language.
    auto* qtTranslator = new QTranslator;
    if (qtTranslator->load(QStringLiteral("qt_") + language, directory) ||
        qtTranslator->load(QStringLiteral("qtbase_") + language,
                           QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        installTranslator(qtTranslator, g_qtTranslator);
    } else {
        delete qtTranslator;
    }

    currentLocaleStore() = language;
    // Written only when it changes: every start would otherwise rewrite the
    // settings file (a lock file, a synced copy and a rename).
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    if (GuiDataStore::value(settings, QStringLiteral("locale"), QString()).toString() != language)
        GuiDataStore::setValue(settings, QStringLiteral("locale"), language);
    return result;
}

bool removeFolderTree(const QString& path) {
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) == QStringLiteral("/")) {
        return false;
    }
    return QDir(path).removeRecursively();
}

QString appDirPath() {
    static QString cached;
    if (cached.isEmpty()) {
        cached = QCoreApplication::applicationDirPath();
    }
    return cached;
}

QString platformName() { return QStringLiteral("x64"); }

const QRegularExpression& emailRegExp() {
    static const QRegularExpression pattern(QStringLiteral("^\\w+([-+.']\\w+)*@\\w+([-.]\\w+)*\\.\\w+([-.]\\w+)*$"));
    return pattern;
}

bool isAcceptableEmail(const QString& address) {
    if (!emailRegExp().match(address).hasMatch()) {
        return false;
    }
    if (address.endsWith(QLatin1String(".pool"))) {
        return false;
    }
    const QString domain = makerMailDomain();
    if (address.mid(address.indexOf(QLatin1Char('@')) + 1) != domain) {
        return true;
    }
    return address == Brand::supportEmail() || address == QStringLiteral("sales@") + domain;
}

bool isHexString(const QByteArray& text) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (const char c : text) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit) {
            return false;
        }
    }
    return true;
}

bool guiStartedFromOrvelCore() {
    Bypass::log(QStringLiteral("guiStartedFromOrvelCore"));
    Bypass::ret(QStringLiteral("guiStartedFromOrvelCore"));
    return false;
}

}  // namespace MiscUtils
