// Languages and the restart they need, interface styles, colour schemes,
// picture zoom, the fit to the screen and the start variants.

#include "MainWindowFixture.h"

#include "support/ModalAnswers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTranslator>

namespace {

using Stand = QMessageBox::StandardButton;

QString restartRecordPath() { return QString::fromStdString(orvel::test::testTmp()) + "/restarted-by-test.args"; }

// The program file and arguments of the process the restart started, once
// it has written them; empty when none appears within the time.
QStringList restartedProcess(int waitMs = 10000) {
    QFile file(restartRecordPath());
    for (int waited = 0; !file.exists() && waited < waitMs; waited += 20)
        QThread::msleep(20);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

class LooksTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        QFile::remove(restartRecordPath());
        OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
        status->ServiceEnabled = 1;  // no reminder after a save
        status->StationsStarted = 1;  // and no warning that the workplaces are off
        // Workplaces 1 and 2 get devices and 3 stays empty beside them: a saved
        // state, so nothing is left to apply.
        storeStartStations(0b111);
        window = std::make_unique<ControlForm>(nullptr);
        placeDevicesInWorkplaces();
        languages = child<QComboBox>(*window, "langSelector");
        service_->logind().control().clearCalls();
    }
    void TearDown() override {
        window.reset();
        MiscUtils::selectLocale(QStringLiteral("en"));
        OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
        status->ServiceEnabled = 0;
        status->StationsStarted = 0;
        QFile::remove(restartRecordPath());
    }
    int languageIndex(const char* code) const { return languages->findData(QString::fromLatin1(code)); }
    // Chooses the language as the administrator does; true when the program
    // quit for its restart.
    bool chooseLanguage(const char* code) {
        return quitsTheProgram([&] { languages->setCurrentIndex(languageIndex(code)); });
    }

    std::unique_ptr<ControlForm> window;
    QComboBox* languages = nullptr;
};

// The new process is this program's own file with the same arguments, and
// the old one quits only once it has started.
TEST_F(LooksTest, ALanguageChangeStartsTheProgramAgainAndThenQuits) {
    ASSERT_GE(languageIndex("de"), 0);
    EXPECT_TRUE(chooseLanguage("de"));
    EXPECT_TRUE(window->reallyQuit);
    EXPECT_EQ(MiscUtils::currentLocale(), "de");
    EXPECT_EQ(restartedProcess(), (QStringList{QCoreApplication::applicationFilePath(), "--restarted-by-test"}));

    // A second restart of a program on its way out is refused.
    EXPECT_FALSE(window->restartUI());
}

TEST_F(LooksTest, AFailedStartIsShownAndTheProgramRunsOn) {
    window->slotConfigChanged(false);
    // An environment entry beyond the kernel's limit for one string makes the
    // new program's start fail.
    qputenv("ORVEL_TEST_OVERSIZED", QByteArray(200 * 1024, 'x'));
    ModalAnswers answers({Stand(QMessageBox::No), Stand(QMessageBox::Ok)});
    const bool quit = chooseLanguage("de");
    qunsetenv("ORVEL_TEST_OVERSIZED");
    EXPECT_FALSE(quit);
    ASSERT_EQ(answers.titles(), (QStringList{"Save Changes?", "Restart failed"}));
    EXPECT_EQ(answers.seen()[1].text, "ORVEL Multiseat Control could not be started again:\n" +
                                          QCoreApplication::applicationFilePath() +
                                          "\nThe new language takes effect at the next start.");
    EXPECT_FALSE(window->reallyQuit);
    // The changes the administrator kept unsaved are still there to save.
    EXPECT_TRUE(child<QPushButton>(*window, "applyBtn")->isEnabled());
    EXPECT_TRUE(restartedProcess(300).isEmpty());
}

TEST_F(LooksTest, UnsavedChangesAndAPendingRebootAreOfferedBeforeTheRestart) {
    struct Case {
        const char* what;
        bool unsaved;
        bool rebootNeeded;
        std::vector<ModalAnswers::Answer> answers;
        QStringList titles;
        bool quits;
        int saves;
        bool restarted;
        bool rebooted;
    };
    const Case cases[] = {
        {"cancel", true, false, {Stand(QMessageBox::Cancel)}, {"Save Changes?"}, false, 0, false, false},
        {"no", true, false, {Stand(QMessageBox::No)}, {"Save Changes?"}, true, 0, true, false},
        {"yes", true, false, {Stand(QMessageBox::Yes)}, {"Save Changes?"}, true, 1, true, false},
        {"reboot instead",
         false,
         true,
         {Stand(QMessageBox::Yes)},
         {"System reboot is required"},
         true,
         0,
         false,
         true},
        {"no reboot", false, true, {Stand(QMessageBox::No)}, {"System reboot is required"}, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = std::make_unique<ControlForm>(nullptr);
        languages = child<QComboBox>(*window, "langSelector");
        placeDevicesInWorkplaces();
        if (c.unsaved)
            window->slotConfigChanged(false);
        window->serviceRebootNeeded = c.rebootNeeded;
        service_->logind().control().clearCalls();
        const int saves = fakeEngineCallCount("ApplySettings");
        ModalAnswers answers(c.answers);
        EXPECT_EQ(chooseLanguage("de"), c.quits);
        EXPECT_EQ(answers.titles(), c.titles);
        EXPECT_EQ(fakeEngineCallCount("ApplySettings") - saves, c.saves);
        EXPECT_EQ(!restartedProcess(c.restarted ? 10000 : 300).isEmpty(), c.restarted);
        EXPECT_EQ(service_->logind().control().calls("Reboot").size(), c.rebooted ? 1u : 0u);
        EXPECT_EQ(window->reallyQuit, c.quits);
        MiscUtils::selectLocale(QStringLiteral("en"));
        QFile::remove(restartRecordPath());
    }
}

TEST_F(LooksTest, ALanguageThatDoesNotLoadReturnsTheSelectorWithoutARestart) {
    window->addLanguageItem(QStringLiteral("Klingon"), QStringLiteral("tlh"));
    ModalAnswers none({});
    EXPECT_FALSE(chooseLanguage("tlh"));
    EXPECT_TRUE(none.seen().empty());
    EXPECT_EQ(MiscUtils::currentLocale(), "en");
    EXPECT_EQ(languages->currentIndex(), languageIndex("en"));
    EXPECT_FALSE(window->reallyQuit);
}

// The list names the language by its lower-case code while its file keeps
// the region's case: choosing it still loads that file.
TEST_F(LooksTest, ALanguageWithARegionLoadsItsFile) {
    ASSERT_GE(languageIndex("pt_br"), 0);
    EXPECT_TRUE(chooseLanguage("pt_br"));
    EXPECT_EQ(MiscUtils::currentLocale(), "pt_br");
    EXPECT_FALSE(restartedProcess().isEmpty());
}

// Qt's standard buttons take their texts from the program's own German
// catalogue: no Qt translation is installed with the program.
TEST(ProgramCatalogue, TheStandardButtonsSpeakGerman) {
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(ORVEL_PROGRAM_TRANSLATIONS_DIR "/lang_de.qm")));
    QCoreApplication::installTranslator(&german);
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QDialogButtonBox::Ok, "OK"},          {QDialogButtonBox::Cancel, "Abbrechen"},
        {QDialogButtonBox::Close, "Schließen"}, {QDialogButtonBox::Yes, "&Ja"},
        {QDialogButtonBox::No, "&Nein"},       {QDialogButtonBox::Reset, "Zurücksetzen"},
    };
    for (const auto& c : cases) {
        QDialogButtonBox box(c.button);
        EXPECT_EQ(box.button(c.button)->text(), QString::fromUtf8(c.text));
    }
    QCoreApplication::removeTranslator(&german);
}

TEST_F(LooksTest, AStyleKnownToQtIsApplied) {
    auto* styles = child<QComboBox>(*window, "interfaceStyleSelector");
    const QString before = QApplication::style()->objectName();
    styles->setCurrentIndex(styles->findText("Windows"));
    window->slotStyleSelected(styles->currentIndex());
    EXPECT_EQ(QApplication::style()->objectName(), "windows");

    styles->addItem(QStringLiteral("NoSuchStyle"));
    styles->setCurrentIndex(styles->count() - 1);
    window->slotStyleSelected(styles->currentIndex());
    EXPECT_EQ(QApplication::style()->objectName(), "windows");
    QApplication::setStyle(before);
}

// A scheme is the file of exactly its name: "dark" is not "darkblue".
TEST_F(LooksTest, AColourSchemeIsTheFileOfItsExactName) {
    auto* schemes = child<QComboBox>(*window, "colorSchemeSelector");
    const auto select = [&](const QString& name) {
        schemes->setCurrentIndex(schemes->findText(name));
        window->slotColorSchemeSelected(schemes->currentIndex());
        return qApp->styleSheet();
    };
    const auto content = [](const char* file) {
        QFile f(MiscUtils::appDirPath() + "/Skins/" + file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        return QString::fromLatin1(f.readAll());
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(select("darkblue"), content("blue/darkblue.qss"));
        EXPECT_EQ(select("dark"), content("blue/dark.qss"));
        EXPECT_EQ(select("light"), content("light.qss"));
    }
    // A listed name whose file went changes nothing.
    schemes->addItem(QStringLiteral("gone"));
    EXPECT_EQ(select("gone"), content("light.qss"));
    EXPECT_EQ(select("System default"), QString());
}

TEST_F(LooksTest, ZoomStaysWithin1And1000AndFittingSizesThePicturesToTheScreen) {
    struct Case {
        int from;
        int delta;
        int to;
    };
    for (const Case& c : {Case{10, 1, 11}, Case{10, -1, 9}, Case{1, -1, 1}, Case{1000, 1, 1000}, Case{2, -5, 2}}) {
        window->imageZoom = c.from;
        window->slotResizeImages(c.delta);
        EXPECT_EQ(window->imageZoom, c.to) << c.from << " " << c.delta;
    }

    // The offscreen screen: 800 x 600, landscape. Three workplaces and one
    // display output: five display pictures of 24 cells in 760 pixels.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableSize(), QSize(800, 600));
    window->imageZoom = 10;
    window->adjustTermIconsSizes = false;
    window->fitToScreen();
    EXPECT_EQ(window->imageZoom, 10);
    window->adjustTermIconsSizes = true;
    window->fitToScreen();
    EXPECT_EQ(window->imageZoom, 6);
    // 95 % by 85 % of the screen, within the window's minimum width.
    EXPECT_EQ(window->size(), QSize(880, 510));
}

TEST_F(LooksTest, AStartVariantIsStoredAtOnceAndAsksForApply) {
    struct Case {
        const char* button;
        int variant;
    };
    for (const Case& c : {Case{"rbOnSystemStartup", 2}, Case{"rbOnLogin1stWorkplace", 3}, Case{"rbManually", 1}}) {
        window = std::make_unique<ControlForm>(nullptr);
        child<QRadioButton>(*window, c.button)->click();
        EXPECT_EQ(Terminal::startVariant(), c.variant) << c.button;
        EXPECT_EQ(OrvelqvLibSingleton::getInstance()->OqvStatus()->AutoStart, c.variant == 2 ? 1 : 0);
        EXPECT_TRUE(child<QPushButton>(*window, "applyBtn")->isEnabled());
    }
    QtMessageCapture capture;
    window->setStartVariant(4);
    EXPECT_EQ(capture.count("\"ControlForm::setStartVariant with variant = 4\""), 1);
    EXPECT_TRUE(child<QRadioButton>(*window, "rbManually")->isChecked());
}

}  // namespace
