// Choosing the interface language, with language files made by lrelease in
// the translations folder beside this test program and the real data store.

#include "support/RunningService.h"

#include "foundation/brand/Brand.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/brand/MiscUtils.h"
#include "support/QtTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <string>

namespace {

QString stored() {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    return GuiDataStore::value(settings, "locale").toString();
}

void store(const QString& language) {
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    GuiDataStore::setValue(settings, "locale", language);
}

// The file's inode and time of change: a rewrite changes one or the other.
// Empty when the file is missing.
std::string fileIdentity(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return std::to_string(st.st_ino) + "@" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

QString hello() { return QCoreApplication::translate("LocaleTest", "Hello"); }
// A text of Qt's own file dialog, which only Qt's catalogues carry.
QString qtLookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }

TEST(LocaleTest, FallbackOrderAndTheStoredChoice) {
    ensureQtApplication();
    Brand::init(false, nullptr);
    RunningService service;
    BoundFakeEngine engine;
    ASSERT_EQ(GuiDataStore::open(nullptr), "");
    const QString translations = MiscUtils::appDirPath() + "/translations";
    ASSERT_TRUE(QFile::exists(translations + "/lang_de.qm"));

    // A stored value that is no language code is not used as a file name.
    store("../../../tmp/evil");
    MiscUtils::selectLocale(QString());
    EXPECT_TRUE(MiscUtils::isLanguageCode(MiscUtils::currentLocale())) << MiscUtils::currentLocale().toStdString();
    EXPECT_EQ(stored(), MiscUtils::currentLocale());

    // The stored language; Qt finds lang_de for de_de.
    store("de_DE");
    EXPECT_TRUE(MiscUtils::selectLocale(QString()));
    EXPECT_EQ(MiscUtils::currentLocale(), "de_de");
    EXPECT_EQ(stored(), "de_de");
    EXPECT_EQ(hello(), "Hallo ORVEL Multiseat");
    // Qt's own texts come from the system's Qt catalogues beside the program's.
    EXPECT_EQ(qtLookIn(), "Suchen in:");

    // A language without a file falls back to English.
    EXPECT_FALSE(MiscUtils::selectLocale("fr"));
    EXPECT_EQ(MiscUtils::currentLocale(), "en");
    EXPECT_EQ(stored(), "en");
    EXPECT_EQ(hello(), "Hello (en)");
    EXPECT_EQ(qtLookIn(), "Look in:");

    // The current language again: nothing is reloaded or stored.
    store("xx");
    EXPECT_TRUE(MiscUtils::selectLocale("EN"));
    EXPECT_EQ(stored(), "xx");
    EXPECT_EQ(hello(), "Hello (en)");

    // No language files at all: English is stored and brand macros are still expanded.
    ASSERT_TRUE(QDir().rename(translations, translations + ".away"));
    EXPECT_FALSE(MiscUtils::selectLocale("de"));
    EXPECT_TRUE(QDir().rename(translations + ".away", translations));
    EXPECT_EQ(MiscUtils::currentLocale(), "en");
    EXPECT_EQ(stored(), "en");
    EXPECT_EQ(hello(), "Hello");
    EXPECT_EQ(QCoreApplication::translate("LocaleTest", "About $(BRANDUP)"), "About ORVEL Multiseat");

    // Setting up the brand with languages selects the stored language, as
    // every start does, and leaves the settings file as it was.
    store("de");
    const QString settingsFile = GuiDataStore::openSettings()->fileName();
    const std::string before = fileIdentity(settingsFile);
    ASSERT_FALSE(before.empty()) << settingsFile.toStdString();
    EXPECT_TRUE(Brand::init(true, nullptr));
    EXPECT_EQ(MiscUtils::currentLocale(), "de");
    EXPECT_EQ(hello(), "Hallo ORVEL Multiseat");
    EXPECT_EQ(fileIdentity(settingsFile), before);
}

}  // namespace
