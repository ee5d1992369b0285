// The persistent record over bytes: the file image, and the getters and
// setters whose rules do not depend on where the record is stored.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QByteArray>

#include "foundation/brand/MiscUtils.h"
#include "foundation/store/ProgDataFile.h"
#include "foundation/store/RecordFields.h"
#include "support/ScopedEnv.h"
#include "foundation/brand/SiteUrl.h"

namespace {

// An image is a 2-byte zero header, 16 filler bytes and then the serialized message, which is the
// form the loader accepts.
QByteArray imageOf(const guipb::LocalDeactData& message) {
    QByteArray image(2, '\0');
    image += QByteArray(16, '\x5a');
    const std::string wire = message.SerializeAsString();
    image.append(wire.data(), static_cast<int>(wire.size()));
    return image;
}

QByteArray imageWithUrls(const QStringList& urls) {
    guipb::LocalDeactData message;
    for (const QString& url : urls) {
        message.add_white_list_urls(url.toStdString());
    }
    return imageOf(message);
}

// An image shorter than 2 bytes, or one with a wrong header, loads as an empty record that is not
// changed. A right header with no message, or with bytes that do not parse, loads as an empty
// record marked changed. A complete image loads its message unchanged, here with one terminal
// name.
TEST(ProgDataFileImage, LoadsEveryFormOfImage) {
    guipb::LocalDeactData named;
    named.add_terminal_names()->set_t_name("Office");

    struct Case {
        const char* what;
        QByteArray image;
        bool changed;
        int names;
    };
    const Case cases[] = {
        {"no bytes", QByteArray(), false, 0},
        {"one byte", QByteArray(1, '\0'), false, 0},
        {"wrong header", QByteArray("\x01\x00", 2) + QByteArray(16, 'f'), false, 0},
        {"header only", QByteArray(2, '\0'), true, 0},
        {"header and filler, 18 bytes", QByteArray(18, '\0'), true, 0},
        {"a message", imageOf(named), false, 1},
        {"message bytes that do not parse", QByteArray(18, '\0') + QByteArray("\xff\xff\xff", 3), true, 0},
    };
    for (const Case& c : cases) {
        const ProgDataFile record(c.image);
        EXPECT_EQ(record.isChanged(), c.changed) << c.what;
        EXPECT_EQ(record.message().terminal_names_size(), c.names) << c.what;
    }
}

TEST(ProgDataFileImage, FreshRecordGivesDefaults) {
    const ProgDataFile record{QByteArray()};
    EXPECT_EQ(record.getWikiLangs(), "ar;cs;de;en;es;fa;fr;hi;id;it;pl;pt;ru;zh;zh-tw");
    EXPECT_EQ(record.thanksDataVersion(), 0);
    EXPECT_EQ(record.getProxySettings(), ProxyConfig());
    EXPECT_EQ(record.lastCoreError(0), QString());
    EXPECT_EQ(record.getTerminalName(1), QString());
}

// Setting a name for index 2 twice leaves one entry holding the later text. Index 3 with an empty
// name still adds a second entry whose name is present, so an empty name is stored rather than
// dropped.
TEST(ProgDataFileFields, TerminalNameIsReplacedNotAdded) {
    ProgDataFile record{QByteArray()};
    record.setTerminalName(2, "First");
    record.setTerminalName(2, QString::fromUtf8("Büro"));
    record.setTerminalName(3, "");
    ASSERT_EQ(record.message().terminal_names_size(), 2);
    EXPECT_EQ(record.getTerminalName(2), QString::fromUtf8("Büro"));
    EXPECT_TRUE(record.message().terminal_names(1).has_t_name());
    EXPECT_TRUE(record.isChanged());
}

// Empty user name and password replace the earlier ones rather than leaving them in place. Setting
// a default ProxyConfig removes the proxy sub-message altogether.
TEST(ProgDataFileFields, ProxySettingsAreStoredAsGiven) {
    ProgDataFile record{QByteArray()};
    const ProxyConfig full{guipb::HTTP_PROXY, "proxy.example.invalid", 3128, "anna", "secret"};
    record.setProxySettings(full);
    EXPECT_EQ(record.getProxySettings(), full);

    // Clearing the user name and password must stick.
    const ProxyConfig noCredentials{guipb::SOCKS5_PROXY, "proxy.example.invalid", 1080, "", ""};
    record.setProxySettings(noCredentials);
    EXPECT_EQ(record.getProxySettings(), noCredentials);

    record.setProxySettings(ProxyConfig());
    EXPECT_FALSE(record.message().has_proxy_settings());
    EXPECT_EQ(record.getProxySettings(), ProxyConfig());
}

TEST(ProgDataFileFields, CoreErrorsAndWikiLangs) {
    ProgDataFile record{QByteArray()};
    // An empty error is ignored and does not mark the record changed.
    record.addLastCoreError("");
    EXPECT_FALSE(record.isChanged());
    record.addLastCoreError("engine failed");
    EXPECT_EQ(record.lastCoreError(0), "engine failed");
    EXPECT_EQ(record.lastCoreError(1), QString());
    // Index 0 is the error added last. An index past the end, or a negative one, gives an empty
    // string.
    EXPECT_EQ(record.lastCoreError(-1), QString());

    // The text is trimmed. Blank text falls back to the default list, and " de;en " is stored as
    // "de;en".
    record.setWikiLangs("   ");
    EXPECT_EQ(record.getWikiLangs(), "ar;cs;de;en;es;fa;fr;hi;id;it;pl;pt;ru;zh;zh-tw");
    record.setWikiLangs(" de;en ");
    EXPECT_EQ(record.getWikiLangs(), "de;en");
}

// Entries are "lang::url" and come out with the prefix dropped. Each entry whose language matches
// the first two letters of the locale is swapped with the first entry. With "ru", {en::A, B,
// ru::C} has A and C trade places and B stays. Text after a second "::" is dropped.
TEST(ProgDataFileUrls, LocalizeMovesTheUiLanguageFirst) {
    struct Case {
        const char* locale;
        QStringList in;
        QStringList out;
    };
    const Case cases[] = {
        {"ru", {"en::A", "B", "ru::C"}, {"C", "B", "A"}},
        {"de", {"en::A", "B", "ru::C"}, {"A", "B", "C"}},
        {"de_de", {"A", "de::B"}, {"B", "A"}},  // the first two letters match
        {"pt", {"pt::A", "B"}, {"A", "B"}},    // already first
        {"ru", {"ru::A", "x::B", "ru::C"}, {"C", "B", "A"}},  // the last match ends up first
        {"ru", {"ru::A::dropped", "::B"}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        MiscUtils::currentLocaleStore() = c.locale;
        QStringList urls = c.in;
        ProgDataFile::localizeUrls(urls);
        EXPECT_EQ(urls, c.out) << c.locale << " " << c.in.join(",").toStdString();
    }
    // The locale is kept in a shared store, so it is cleared so that later tests see no locale.
    MiscUtils::currentLocaleStore().clear();
}

// With no override, a "main" entry ("main::" or "mainru::") replaces the built-in site address,
// and plain entries replace the built-in relay; each default stays only when no valid entry of its
// kind exists. Entries are trimmed, empty ones and repeats are dropped, and an entry is kept only
// if it is https or plain http to 127.0.0.1.
TEST(ProgDataFileUrls, WhiteListWithoutOverride) {
    ScopedEnv noSite("SITE_TAVO_URL", nullptr);
    bool overridden = true;
    const QString site = siteUrl(&overridden);
    ASSERT_FALSE(overridden);

    const QString m1 = "https://m1.example.invalid/guirq";
    const QString m2 = "https://m2.example.invalid/guirq";
    const QString p1 = "https://p1.example.invalid/tositetavo.php";
    const QString p2 = "http://127.0.0.1:8080/tositetavo.php";
    struct Case {
        QStringList stored;
        QStringList expected;
    };
    // The built-in relay is read from an image with no entries, where it is the last address.
    const QString relay = ProgDataFile{imageWithUrls({})}.getWhiteListUrls().last();
    const Case cases[] = {
        {{}, {site, relay}},
        {{"main::" + m1, p1}, {m1, p1}},
        {{"  " + p1 + " ", "", p1, p2}, {site, p1, p2}},
        {{"mainru::" + m1, "main::" + m2}, {m1, m2, relay}},
        // Only https, or plain http to this machine, is posted to.
        {{"main::http://m1.example.invalid/guirq", "http://p1.example.invalid/tositetavo.php", p2},
         {site, p2}},
        {{"file:///etc/passwd", "ftp://p1.example.invalid/x", "P1", "main::M1"}, {site, relay}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgDataFile{imageWithUrls(c.stored)}.getWhiteListUrls(), c.expected) << c.stored.join(",").toStdString();
    }
    EXPECT_TRUE(relay.startsWith("https://"));
    EXPECT_TRUE(relay.endsWith("/tositetavo.php"));
    EXPECT_TRUE(site.startsWith("https://"));
    EXPECT_TRUE(site.endsWith("/guirq"));
}

// SITE_TAVO_URL goes first, ahead of the stored addresses. Only SITE_TAVO_URL_ONLY="1" drops the
// stored addresses; any other value, or none, keeps them. No relay is added here because a plain
// entry is stored.
TEST(ProgDataFileUrls, WhiteListWithOverride) {
    // The user's own address is taken as given, plain http included.
    const char* override = "http://override.example.invalid/guirq";
    ScopedEnv site("SITE_TAVO_URL", override);
    const QString m1 = "https://m1.example.invalid/guirq";
    const QString p1 = "https://p1.example.invalid/tositetavo.php";
    const QByteArray image = imageWithUrls({"main::" + m1, p1});
    struct Case {
        const char* only;
        QStringList expected;
    };
    const Case cases[] = {
        {nullptr, {override, m1, p1}},
        {"1", {override}},
        {"0", {override, m1, p1}},
        {"x", {override, m1, p1}},
    };
    for (const Case& c : cases) {
        ScopedEnv only("SITE_TAVO_URL_ONLY", c.only);
        EXPECT_EQ(ProgDataFile{image}.getWhiteListUrls(), c.expected) << (c.only ? c.only : "unset");
    }
}

// Languages are compared trimmed and without regard to case. "zh-TW" finds " ZH-TW ", "pt-br"
// falls back to "pt", but "zh-cn" gets nothing, and neither do "de" or the partial "r". "id" has
// no stored item yet gets a built-in text with its placeholder filled in.
TEST(ProgDataFileThanks, MatchesByLanguage) {
    guipb::LocalDeactData message;
    guipb::ThanksReply* thanks = message.mutable_thanks_data();
    thanks->set_version(7);
    const char* items[][2] = {{"zh", "zh text"}, {" ZH-TW ", "zh-tw text"}, {"pt", "pt text"}, {"ru", "ru text"}};
    for (const auto& item : items) {
        guipb::ThanksReplyItem* added = thanks->add_items();
        added->set_language(item[0]);
        added->set_text(item[1]);
    }
    const ProgDataFile record(imageOf(message));
    EXPECT_EQ(record.thanksDataVersion(), 7);

    struct Case {
        const char* language;
        QString text;
    };
    const Case cases[] = {
        {"zh-TW", "zh-tw text"}, {"zh", "zh text"}, {"pt-br", "pt text"}, {" RU ", "ru text"},
        {"de", ""},              {"r", ""},         {"zh-cn", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record.getThanksText(c.language), c.text) << c.language;
    }
    const QString indonesian = record.getThanksText("id");
    EXPECT_TRUE(indonesian.contains("Terima kasih kepada dealer kami")) << indonesian.toStdString();
    EXPECT_FALSE(indonesian.contains("%1"));
}

// What a save writes when another program saved the record meanwhile: the
// file's record with the fields this one changed since it loaded.
TEST(ProgDataFileMerge, OnlyTheFieldsThisRecordChangedReplaceTheFilesOwn) {
    using Record = guipb::LocalDeactData;
    // with() builds a record through the given setter lambda.
    const auto with = [](auto&& set) {
        Record record;
        set(record);
        return record;
    };
    // names() returns a setter that appends one terminal name per entry.
    const auto names = [](std::initializer_list<const char*> list) {
        return [list](Record& r) {
            for (const char* name : list) {
                r.add_terminal_names()->set_t_name(name);
            }
        };
    };
    struct Case {
        const char* what;
        Record file, now, loaded, expected;
    };
    // file is what is on disk now, now is this record, and loaded is this record as it was loaded.
    // Each field where now differs from loaded replaces or removes the file's field, and every
    // other field keeps the file's value. In the log_mask case, now and loaded both hold 1, so the
    // file's 2 survives. Repeated fields and nested messages are compared and replaced whole.
    const Case cases[] = {
        {"another program's field stays beside ours", with([](Record& r) { r.set_log_mask(5); }),
         with([](Record& r) { r.set_wiki_langs("de"); }), Record(),
         with([](Record& r) { r.set_log_mask(5); r.set_wiki_langs("de"); })},
        {"a field this record cleared goes",
         with([](Record& r) { r.mutable_proxy_settings()->set_host("proxy"); r.set_log_mask(5); }), Record(),
         with([](Record& r) { r.mutable_proxy_settings()->set_host("proxy"); }),
         with([](Record& r) { r.set_log_mask(5); })},
        {"a repeated field is replaced whole", with(names({"A", "C"})), with(names({"A", "B"})),
         with(names({"A"})), with(names({"A", "B"}))},
        {"a default value set is a change", Record(), with([](Record& r) { r.set_start_on_first_logon(false); }),
         Record(), with([](Record& r) { r.set_start_on_first_logon(false); })},
        {"an unchanged field keeps the file's value", with([](Record& r) { r.set_log_mask(2); }),
         with([](Record& r) { r.set_log_mask(1); }), with([](Record& r) { r.set_log_mask(1); }),
         with([](Record& r) { r.set_log_mask(2); })},
        {"a nested message is one field",
         with([](Record& r) { r.mutable_thanks_data()->add_items()->set_text("theirs"); }),
         with([](Record& r) { r.mutable_thanks_data()->set_version(2); }),
         with([](Record& r) { r.mutable_thanks_data()->set_version(1); }),
         with([](Record& r) { r.mutable_thanks_data()->set_version(2); })},
    };
    for (const Case& c : cases) {
        std::string merged;
        // replaceChangedFields returns false when its inputs cannot be merged, so a false result
        // here fails the case.
        ASSERT_TRUE(replaceChangedFields(c.file.SerializeAsString(), c.now.SerializeAsString(),
                                         c.loaded.SerializeAsString(), merged))
            << c.what;
        Record parsed;
        ASSERT_TRUE(parsed.ParseFromString(merged)) << c.what;
        EXPECT_EQ(parsed.SerializeAsString(), c.expected.SerializeAsString()) << c.what;
        // Presence is checked apart from the bytes, so a field set to its default value counts
        // only when it is actually present.
        EXPECT_EQ(parsed.has_start_on_first_logon(), c.expected.has_start_on_first_logon()) << c.what;
    }

    // Fields of other versions that the file holds are kept; bytes that are
    // no message are refused.
    const std::string otherVersions("\x28\x07\xca\x01\x03" "abc", 8);
    // Fields the record type does not know are kept from the file byte for byte, with the bytes of
    // the changed field placed among them.
    std::string merged;
    ASSERT_TRUE(replaceChangedFields(otherVersions, with([](Record& r) { r.set_log_mask(1); }).SerializeAsString(),
                                     std::string(), merged));
    EXPECT_EQ(merged, std::string("\x28\x07", 2) + "\x90\x01\x01" + std::string("\xca\x01\x03" "abc", 6));
    // Bytes that do not parse make the merge fail whether they come in as the file or as this
    // record.
    for (const std::string& damaged : {std::string("\xff\xff\xff", 3), std::string("\x0a\x05" "ab", 4),
                                       std::string(1, '\0')}) {
        EXPECT_FALSE(replaceChangedFields(damaged, std::string(), std::string(), merged));
        EXPECT_FALSE(replaceChangedFields(std::string(), damaged, std::string(), merged));
    }
}

}  // namespace
