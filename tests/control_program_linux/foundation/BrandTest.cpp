/*
 * Tests the brand layer: the application identity that Brand::init sets, the expansion of $(…)
 * macros and brand words that Brand::expandMacros does in place, and MyTranslator, which applies
 * the same expansion to every text passed through QCoreApplication::translate when no language
 * file is loaded. Each test gets a Qt application and a freshly initialized Brand from the
 * fixture.
 */
#include "foundation/brand/Brand.h"
#include "foundation/brand/MyTranslator.h"
#include "support/QtTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class BrandTest : public ::testing::Test {
protected:
    // Runs before every test, so each case starts from an initialized brand; the Qt application
    // has to exist first because the identity checked below lives on QCoreApplication.
    void SetUp() override {
        ensureQtApplication();
        Brand::init(false, nullptr);
    }
    QtMessageCapture quiet_;
};

TEST_F(BrandTest, InitSetsTheApplicationsIdentity) {
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Tavo Labs"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ORVEL Multiseatctl"));
}

// The cases also pin the edges: an unknown macro is left exactly as written, a lower-case brand
// word is not replaced, and an empty string stays empty.
TEST_F(BrandTest, ExpandsMacrosAndBrandWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"Enable $(BRANDUP)", "Enable ORVEL Multiseat"},
        {"Quit $(BRAND_PROG_NAME)", "Quit ORVEL Multiseat Control"},
        {"$(BRAND_COMPANY), $(BRAND_COPYRIGHT): $(BRAND_KEY)", "Tavo Labs, Tavo Labs: ORVEL Multiseat by ORVEL Multiseat"},
        {"Unknown $(BRAND_NOTHING) stays", "Unknown $(BRAND_NOTHING) stays"},
        {"orvelctl is running", "ORVEL Multiseatctl is running"},
        {"ORVEL needs a reboot", "ORVEL Multiseat needs a reboot"},
        // The full name written out is one brand word, not "ORVEL" plus a
        // second "Multiseat".
        {"About ORVEL Multiseat Control", "About ORVEL Multiseat Control"},
        {"Mail help@tavolabs.example", "Mail support@tavolabs-help.example"},
        {"Visit http://www.tavolabs.example/guide or tavolabs.example", "Visit siteURL/guide or siteURL"},
        // Keys that texts use must have values even before a language is chosen.
        {"$(BRAND_SITE) $(BRAND_SUPPORT) $(BRAND_UPGRADE) $(BRAND_LOCAL_GUIDE) $(BRAND_SITE_GUIDE)",
         "siteURL support@tavolabs-help.example upgradeEmail userGuideLocalName userGuideURL"},
        {"orvel stays lower case", "orvel stays lower case"},
        {"", ""},
    };
    // expandMacros rewrites text in place, so each case starts from its own copy; streaming input
    // names the failing case in the test output.
    for (const auto& [input, expected] : cases) {
        QString text = QString::fromUtf8(input);
        Brand::expandMacros(text);
        EXPECT_EQ(text, QString::fromUtf8(expected)) << input;
    }
}

// No language file is loaded here, so whatever translate returns comes from MyTranslator's own
// expansion and platform-word replacement.
TEST_F(BrandTest, TranslatorExpandsEveryTextWithoutALanguageFile) {
    MyTranslator translator;
    // It must count as a real translator, or Qt would not tell the windows
    // that the texts changed.
    EXPECT_TRUE(QCoreApplication::installTranslator(&translator));
    const std::pair<const char*, const char*> cases[] = {
        {"Run $(BRANDUP) on Windows", "Run ORVEL Multiseat on Linux"},
        {"MyWindowsBox", "MyLinuxBox"},
        {"windows stays", "windows stays"},
        {"", ""},
    };
    // "windows stays" shows that the platform word is matched by case, as the lower-case brand
    // case above also shows.
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(QCoreApplication::translate("ControlForm", source), QString::fromUtf8(expected)) << source;
    // The translator lives on the stack; leaving it installed would leave QCoreApplication holding
    // a dangling pointer once the test returns.
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
