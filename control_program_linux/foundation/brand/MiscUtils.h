#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace MiscUtils {

// The interface language last selected, in lower case (for example "en" or
// "de_de"); empty until one is selected.
QString& currentLocaleStore();
QString currentLocale();

// Whether a stored language value is a language code: letters, digits, "_"
// and "-" only. The value ends up in translation file names, so anything
// else (a path above all) is not taken.
bool isLanguageCode(const QString& text);

// Chooses the interface language (the given one, else the stored "locale",
// else the system's, else "en"), installs its translators from the
// "translations" folder beside the program and stores the choice. False when
// the language had to fall back to English or no language file loaded.
bool selectLocale(QString language);

// Removes a folder and everything in it, but only one named by an absolute
// path other than "/": an empty path is the working directory to QDir, and
// a relative one lies wherever the program was started. False when refused
// or not wholly removed.
bool removeFolderTree(const QString& path);

// The folder of the program, cached once known.
QString appDirPath();
QString platformName();
const QRegularExpression& emailRegExp();
bool isAcceptableEmail(const QString& address);
// An even number of hexadecimal digits (none passes).
bool isHexString(const QByteArray& text);
bool guiStartedFromOrvelCore();

}  // namespace MiscUtils
