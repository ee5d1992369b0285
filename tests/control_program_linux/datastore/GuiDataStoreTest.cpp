// Rules of the data store that need no service: the settings groups, the
// start-stations record, the data root and the stored language code.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Harness.hpp"
#include "foundation/store/DsLocalFolder.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/brand/MiscUtils.h"

namespace {

using orvel::test::ChildProcess;

// The file holds "both" at the top level and in the [v2.0.0] group, and "onlyTop" only at the top
// level. value() returns the group's entry when there is one, then the top-level entry, then the
// default. setValue writes into the group only, which is why a later value() reads "new" while the
// top-level "onlyTop" stays "top".
TEST(GuiDataStoreSettings, ReadsTheVersionGroupFirstAndWritesOnlyThere) {
    QTemporaryDir folder(QString::fromStdString(orvel::test::testTmp()) + "/settingsXXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("wpsettings_0.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nboth=top\nonlyTop=top\n\n[v2.0.0]\nboth=group\n");
    }
    {
        GuiDataStore::SettingsPtr settings(new QSettings(path, QSettings::IniFormat));
        EXPECT_EQ(GuiDataStore::value(settings, "both", "def").toString(), "group");
        EXPECT_EQ(GuiDataStore::value(settings, "onlyTop", "def").toString(), "top");
        EXPECT_EQ(GuiDataStore::value(settings, "neither", "def").toString(), "def");

        GuiDataStore::setValue(settings, "locale", "de_de");
        GuiDataStore::setValue(settings, "onlyTop", "new");
        EXPECT_EQ(GuiDataStore::value(settings, "onlyTop", "def").toString(), "new");
    }
    // The first QSettings was destroyed at the end of the block above, which makes Qt write its
    // changes out, so this plain reader sees what is stored in the file.
    QSettings reread(path, QSettings::IniFormat);
    EXPECT_EQ(reread.value("v2.0.0/locale").toString(), "de_de");
    EXPECT_EQ(reread.value("onlyTop").toString(), "top");
    EXPECT_FALSE(reread.contains("locale"));

    GuiDataStore::SettingsPtr settings(new QSettings(path, QSettings::IniFormat));
    // remove must clear the key everywhere value() looks; if the top-level "both=top" stayed, the
    // default "gone" would not come back.
    GuiDataStore::remove(settings, "both");
    EXPECT_EQ(GuiDataStore::value(settings, "both", "gone").toString(), "gone");
}

TEST(GuiDataStoreStartStations, RecordTextTable) {
    struct Case {
        QByteArray record;
        std::uint32_t mask;
    };
    // The record text is read as an unsigned 32-bit number with C prefixes: "0x5" is hex, "010" is
    // octal 8, "12" is decimal. Empty text, text that is not a number, "-1" and anything over 32
    // bits fall back to 3. "0x0" gives 0 rather than the fallback, and reading stops at an
    // embedded NUL, so "0x6\0junk" gives 6.
    const Case cases[] = {
        {"", 3},       {"0x5", 5}, {"12", 12}, {"010", 8},           {"0x", 3},
        {"abc", 3},    {"0x0", 0}, {"0x1f", 31}, {QByteArray("0x6\0junk", 8), 6},
        {"-1", 3},     {"0x100000000", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuiDataStore::DsLocalFolder::startStationsFromRecord(c.record), c.mask) << c.record.toStdString();
    }
}

TEST(GuiDataStoreLocale, OnlyLanguageCodesAreAccepted) {
    // Accepted codes are letters with an optional region joined by '_' or '-'. Text with slashes,
    // dots, spaces or a trailing newline is refused, and so is empty text.
    for (const char* good : {"en", "de_de", "zh-tw", "pt_BR"}) {
        EXPECT_TRUE(MiscUtils::isLanguageCode(good)) << good;
    }
    for (const char* bad : {"", "../../tmp/x", "/etc/passwd", "en.qm", "de de", "en\n", "a/b"}) {
        EXPECT_FALSE(MiscUtils::isLanguageCode(bad)) << bad;
    }
}

TEST(GuiDataStoreRoot, FollowsTheInstallRoot) {
    struct Case {
        const char* installRoot;
        const char* dataRoot;
    };
    // An install root under /opt maps to the same path under /etc. Any other root, including
    // "/OPT" in capitals, is its own data root.
    const Case cases[] = {
        {"/opt/tavo/orvel", "/etc/tavo/orvel"},
        {"/srv/opt/orvel", "/srv/opt/orvel"},
        {"/OPT/orvel", "/OPT/orvel"},
    };
    for (const Case& c : cases) {
        // Each case runs the helper in its own process with the install root set in its
        // environment. The helper prints the data root followed by a newline.
        ChildProcess helper({DATASTORE_HELPER, "data-root"}, {std::string("ORVEL_INSTALL_ROOT=") + c.installRoot});
        ASSERT_EQ(helper.wait(), 0);
        EXPECT_EQ(helper.output(), std::string(c.dataRoot) + "\n") << c.installRoot;
    }
}

}  // namespace
