// The support request end to end on the sample PC: the real engine beside
// this program over the umockdev test bed, the real service with a stored
// workplace password, the test web service on 127.0.0.1, and the dump
// script run for real through the pkexec stand-in. What the administrator
// sees is read from the boxes, what was sent from the web service's store.

#include "SupportRequestTestSupport.h"

#include "site/SiteService.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"
#include "morvsvc/WireNames.hpp"
#include "support/BestConnectionMethod.h"
#include "support/RunningService.h"
#include "support/ScopedEnv.h"
#include "support/SystemDump.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocalServer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

namespace {

const QString kKey = QStringLiteral("9f8e7d6c5b4a39281706f5e4d3c2b1a0");
const char* const kPassword = "s3cret-of-anna";

QString testTmp() { return QString::fromStdString(orvel::test::testTmp()); }

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

class SupportRequestEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The engine writes its debug logs into the working directory.
        ASSERT_EQ(::chdir(orvel::test::testTmp().c_str()), 0);
        std::ofstream(qgetenv("MORVSVC_CONFIG_DIR").toStdString() + "/morvqv_settings.json")
            << R"({"Devices":[],"MaxTerminals":3,"ServiceEnabled":false,"Terminals":[)"
            << R"({"index":2,"DefaultUserName":"anna","DefaultDomainName":"","DefaultPassword":")" << kPassword
            << R"("}]})";
        QDir().mkpath(testTmp() + "/dumps");
        setenv("ORVEL_DUMP_ROOT", (testTmp() + "/dumps").toLocal8Bit().constData(), 1);
        service_ = new RunningService;

        ensureQtApplication();
        installProgramTranslator();
        auto* engine = new OrvelqvLibRealImplementation();
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        ASSERT_TRUE(engine->OqvInitialize(&engineAdminCallback));
        ASSERT_EQ(GuiDataStore::open(nullptr), "");
        ASSERT_EQ(GuiLog::init(), "");
        GuiLog::Log(GuiLog::info) << "support request test: the program's log";
        DevEnumerator::instance()->initOrvelDeviceListFirst();
        ASSERT_GT(Terminal::workplaceCount(), 0);

        // The installation's dump script beside the program.
        QFile::remove(SystemDump::scriptPath());
        ASSERT_TRUE(QFile::copy(ORVEL_DUMP_SCRIPT, SystemDump::scriptPath()));

        site_ = new SiteService(kKey);
        setenv("SITE_TAVO_URL", site_->url("/guirq").toLatin1().constData(), 1);
        bestConnectionMethod() = new BestConnectionMethod(nullptr);
        bestConnectionMethod()->whenReady([] {});
        ASSERT_TRUE(waitUntil([] { return bestConnectionMethod()->state() >= BestConnectionMethod::BestKnown; }));
        ASSERT_EQ(bestConnectionMethod()->state(), BestConnectionMethod::BestKnown);
    }
    static void TearDownTestSuite() {
        delete bestConnectionMethod().data();
        delete site_;
        Terminal::clearTerminals();
        OrvelqvLibSingleton::getInstance()->OqvUninitialize();
        OrvelqvLibSingleton::restoreInstance();
        delete service_;
    }
    void SetUp() override { site_->setReply(QJsonObject{{"mode", "number"}}); }

    // The window as the main window opens it, with a request typed in.
    static void fillIn(SupportRequest& dialog, int type, const QString& attachment = QString()) {
        dialog.setRequestType(type);
        dialog.show();
        auto* email = dialog.findChild<QLineEdit*>("fromEmail");
        email->clear();
        QTest::keyClicks(email, "admin@example.org");
        dialog.findChild<QPlainTextEdit*>("requestText")->setPlainText("Workplace 2 stays black after the switch");
        if (!attachment.isEmpty())
            dialog.addFileRow(attachment, false, QString());
    }

    // Presses Send and waits for the box that ends the request.
    static ModalAnswers::Seen send(SupportRequest& dialog, ModalAnswers& boxes) {
        auto* button = dialog.findChild<QPushButton*>("sendButton");
        EXPECT_TRUE(button->isEnabled());
        button->click();
        EXPECT_TRUE(waitUntil([&] { return !boxes.seen().empty() && dialog.isEnabled(); }));
        return boxes.seen().empty() ? ModalAnswers::Seen() : boxes.seen().back();
    }

    static ZipReader lastArchive() { return ZipReader(site_->archive(site_->requests().last())); }

    static RunningService* service_;
    static SiteService* site_;
};

RunningService* SupportRequestEndToEnd::service_ = nullptr;
SiteService* SupportRequestEndToEnd::site_ = nullptr;

TEST_F(SupportRequestEndToEnd, RequestGoesOutWithItsArchiveAndGetsANumber) {
    const QString attachment = testTmp() + "/black screen.png";
    {
        QFile file(attachment);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the picture of a black screen");
    }
    SupportRequest dialog(nullptr);
    fillIn(dialog, SupportRequest::OtherIssues, attachment);
    const int before = site_->requests().size();
    ModalAnswers boxes({QMessageBox::Ok});
    const ModalAnswers::Seen box = send(dialog, boxes);

    ASSERT_EQ(site_->requests().size(), before + 1);
    const QJsonObject stored = site_->requests().last();
    const QString number = QStringLiteral("ORV-%1").arg(stored["number"].toInt(), 6, 10, QChar('0'));
    EXPECT_EQ(box.title, "Successful send");
    EXPECT_EQ(box.text, "Your request has been sent successfully\nRequest number is " + number);
    EXPECT_EQ(box.format, Qt::PlainText);

    const QJsonObject request = stored["envelope"].toObject()["support_request"].toObject();
    EXPECT_EQ(request["from_email"].toString(), "admin@example.org");
    EXPECT_EQ(request["description"].toString(), "Workplace 2 stays black after the switch");
    EXPECT_EQ(request["request_type"].toString(), "Other issues");
    EXPECT_EQ(request["request_type_code"].toInt(), 5);
    EXPECT_EQ(request["support_email"].toString(), Brand::supportEmail());

    const ZipReader zip = lastArchive();
    ASSERT_TRUE(zip.valid);
    EXPECT_FALSE(zip.names.filter(QRegularExpression("^GuiLogs/.+\\.log$")).isEmpty()) << zip.names.join(' ').toStdString();
    const QString report = entryNamed(zip, [](const QString& n) { return n.contains(QRegularExpression("^[0-9a-f]{32}\\.txt$")); });
    ASSERT_FALSE(report.isEmpty());
    const QByteArray reportBytes = zip.entries[report];
    QString reportText;
    for (int i = 0; i + 1 < reportBytes.size(); i += 2)
        reportText.append(QChar(ushort(uchar(reportBytes[i]) | uchar(reportBytes[i + 1]) << 8)));
    EXPECT_TRUE(reportText.contains("Terminal 2")) << reportText.toStdString();
    // The stored password is not handed on: automatic login needs none.
    EXPECT_TRUE(reportText.contains("Passwd:<empty>")) << reportText.toStdString();
    EXPECT_EQ(zip.entries["AddFiles" + attachment], "the picture of a black screen");
    for (auto it = zip.entries.cbegin(); it != zip.entries.cend(); ++it)
        EXPECT_FALSE(it.value().contains(kPassword)) << it.key().toStdString();

    // Sent: the request is cleared and the window closed; the address stays.
    EXPECT_FALSE(QFile::exists(dialog.archivePath()));
    EXPECT_EQ(dialog.findChild<QTableWidget*>("filesTable")->rowCount(), 0);
    EXPECT_TRUE(dialog.findChild<QPlainTextEdit*>("requestText")->toPlainText().isEmpty());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("fromEmail")->text(), "admin@example.org");
    EXPECT_EQ(dialog.findChild<QComboBox*>("requestType")->currentText(), "Other issues");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.graphicsEffect(), nullptr);
    EXPECT_TRUE(QFile::exists(attachment));
}

TEST_F(SupportRequestEndToEnd, ErrorAndRedirectAnswers) {
    const QString port = QString::number(site_->port());
    struct Case {
        QJsonObject reply;
        QString title;
        QStringList shown;  // parts of the box's text
        QString opened;     // the address the browser is sent to, if any
        bool cleared;
    };
    const Case cases[] = {
        {{{"mode", "error"}, {"text", "  Mailbox full \n"}},
         "Report Send error",
         {"Sorry. Can't send your request\ndue to the following error:\nMailbox full\n\nPlease send",
          "support team is:\n" + Brand::supportEmail() + "\n", "report file:\n/"},
         "",
         false},
        {{{"mode", "redirect"}, {"url", "https://127.0.0.1:" + port + "/finish?"}},
         "Redirecting",
         {"Your request has been sent successfully\nYou will be redirected to the ORVEL Multiseat\nsupport site"},
         "https://127.0.0.1:" + port + "/finish?",
         true},
        {{{"mode", "redirect"}, {"url", "https://elsewhere.example.invalid/<b>finish</b>"}},
         "Successful send",
         {"Your request has been sent successfully\nPlease open this address",
          "https://elsewhere.example.invalid/%3Cb%3Efinish%3C/b%3E"},
         "",
         true},
        {{{"mode", "redirect"}, {"url", "http://127.0.0.1:" + port + "/finish"}},
         "Successful send",
         {"\nPlease open this address to finish your request:\nhttp://127.0.0.1:" + port + "/finish"},
         "",
         true},
        // An answer that decodes but comes with an error status is no send.
        {{{"mode", "number"}, {"status", 404}},
         "Report Send error",
         {"error:\n\nCheck your internet connection and retry, please. If this error repeats permanently ask the "
          "ORVEL Multiseat support team for the help.\nThe support service answered HTTP 404.\n\nPlease send"},
         "",
         false},
        {{{"mode", "number"}, {"status", 500}},
         "Report Send error",
         {"error:\n\nCheck your internet connection and retry, please. If this error repeats permanently ask the "
          "ORVEL Multiseat support team for the help.\nThe support service answered HTTP 500.\n\nPlease send"},
         "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply["mode"].toString().toStdString() + " " + c.reply["url"].toString().toStdString() + " " +
                     std::to_string(c.reply["status"].toInt(200)));
        site_->setReply(c.reply);
        SupportRequest dialog(nullptr);
        fillIn(dialog, SupportRequest::DoesNotWork, ORVEL_DUMP_SCRIPT);
        UrlCatcher browser("https");
        UrlCatcher plainBrowser("http");
        ModalAnswers boxes({QMessageBox::Ok});
        const ModalAnswers::Seen box = send(dialog, boxes);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.format, Qt::PlainText);
        for (const QString& part : c.shown)
            EXPECT_TRUE(box.text.contains(part)) << box.text.toStdString();
        QStringList opened;
        for (const QUrl& url : browser.opened + plainBrowser.opened)
            opened << url.toString();
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        EXPECT_EQ(QFile::exists(dialog.archivePath()), !c.cleared);
        EXPECT_EQ(dialog.findChild<QTableWidget*>("filesTable")->rowCount(), c.cleared ? 0 : 1);
        EXPECT_EQ(dialog.isVisible(), !c.cleared);
        EXPECT_EQ(dialog.graphicsEffect(), nullptr);
    }
}

// The program's race for one test, over the one address given.
class OwnRace {
public:
    explicit OwnRace(const QString& url) : site_("SITE_TAVO_URL", url.toLatin1().constData()) {
        bestConnectionMethod() = &selector_;
    }
    ~OwnRace() { bestConnectionMethod() = saved_; }
    BestConnectionMethod& selector() { return selector_; }

private:
    ScopedEnv site_;
    QPointer<BestConnectionMethod> saved_ = bestConnectionMethod();
    BestConnectionMethod selector_{nullptr};
};

TEST_F(SupportRequestEndToEnd, NothingGoesOutWithoutArchiveOrRoute) {
    const int before = site_->requests().size();
    {
        // The dump is refused: no archive, so no request. The creation error
        // comes first, with the reason, over the busy window; then the send
        // error, over the window enabled again, and only after it the busy
        // overlay goes.
        ScopedEnv refused("PKEXEC_STANDIN_EXIT", "126");
        SupportRequest dialog(nullptr);
        fillIn(dialog, SupportRequest::PcHangs);
        ModalAnswers boxes({QMessageBox::Ok, QMessageBox::Ok});
        send(dialog, boxes);
        ASSERT_EQ(boxes.titles(), QStringList({"Creating Report Error", "Report Send error"}));
        const ModalAnswers::Seen& created = boxes.seen()[0];
        EXPECT_TRUE(created.text.startsWith("Can't create report\nCollecting the system information failed"))
            << created.text.toStdString();
        EXPECT_FALSE(created.parentEnabled);
        EXPECT_TRUE(created.parentCovered);
        const ModalAnswers::Seen& sent = boxes.seen()[1];
        EXPECT_TRUE(sent.text.contains("error:\nCan't start request sending\n\nPlease send")) << sent.text.toStdString();
        EXPECT_TRUE(sent.parentEnabled);
        EXPECT_TRUE(sent.parentCovered);
        EXPECT_EQ(dialog.graphicsEffect(), nullptr);
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_FALSE(QFile::exists(dialog.archivePath()));
    }
    // No route: without the program's race, and with one that finds nothing
    // again when the request is sent.
    for (const bool withRace : {false, true}) {
        SCOPED_TRACE(withRace ? "a race that finds nothing" : "no race");
        QPointer<BestConnectionMethod> selector = bestConnectionMethod();
        std::unique_ptr<OwnRace> race;
        if (withRace) {
            race = std::make_unique<OwnRace>(QStringLiteral("http://127.0.0.1:%1/guirq").arg(closedPort()));
        } else {
            bestConnectionMethod() = nullptr;
        }
        SupportRequest dialog(nullptr);
        fillIn(dialog, SupportRequest::OtherIssues);
        ModalAnswers boxes({QMessageBox::Ok});
        const ModalAnswers::Seen box = send(dialog, boxes);
        if (withRace) {
            EXPECT_EQ(race->selector().state(), BestConnectionMethod::NoResult);
        }
        race.reset();
        bestConnectionMethod() = selector;
        EXPECT_EQ(box.title, "Report Send error");
        EXPECT_TRUE(box.text.contains("error:\nCan't start request sending\n\nPlease send")) << box.text.toStdString();
        // The archive stays for the administrator's own e-mail.
        EXPECT_TRUE(box.text.contains(dialog.archivePath()));
        EXPECT_TRUE(QFile::exists(dialog.archivePath()));
    }
    EXPECT_EQ(site_->requests().size(), before);
}

// The site was out of reach at start; it is back by the time the
// administrator sends.
TEST_F(SupportRequestEndToEnd, SendAfterARaceThatFoundNothingRacesAgain) {
    const quint16 port = closedPort();
    OwnRace race(QStringLiteral("http://127.0.0.1:%1/guirq").arg(port));
    race.selector().whenReady([] {});
    ASSERT_TRUE(waitUntil([&] { return race.selector().state() == BestConnectionMethod::NoResult; }));
    SiteService back(kKey, {"--port", std::to_string(port)});

    SupportRequest dialog(nullptr);
    fillIn(dialog, SupportRequest::OtherIssues);
    ModalAnswers boxes({QMessageBox::Ok});
    const ModalAnswers::Seen box = send(dialog, boxes);
    EXPECT_EQ(box.title, "Successful send") << box.text.toStdString();
    EXPECT_EQ(back.requests().size(), 1);
    EXPECT_EQ(race.selector().state(), BestConnectionMethod::BestKnown);
}

// Sent while the race still runs: the window says it is connecting, offers
// Cancel, and sends once the race has its winner, unless cancelled.
TEST_F(SupportRequestEndToEnd, SendWhileTheRaceRunsWaitsForIt) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        // Only the race is slow; the request itself is answered at once.
        OwnRace race(site_->url("/echodelay-1000/guirq"));
        const int before = site_->requests().size();
        SupportRequest dialog(nullptr);
        fillIn(dialog, SupportRequest::OtherIssues);
        // The archive first, however long it takes, so the race surely runs
        // when the request is sent.
        ASSERT_TRUE(dialog.buildReportArchive());
        ModalAnswers boxes({QMessageBox::Ok});
        const WaitBoxWatch watch(dialog, cancel);
        race.selector().whenReady([] {});
        dialog.slotSendRequest();
        ASSERT_TRUE(race.selector().racing());

        if (cancel) {
            ASSERT_TRUE(waitUntil([&] { return dialog.isEnabled(); }));
            EXPECT_EQ(dialog.graphicsEffect(), nullptr);
            // The race goes on and wins; nothing is sent for the cancelled request.
            ASSERT_TRUE(waitUntil([&] { return race.selector().state() == BestConnectionMethod::BestKnown; }));
            QTest::qWait(100);
            EXPECT_TRUE(boxes.seen().empty()) << boxes.titles().join(", ").toStdString();
            EXPECT_EQ(site_->requests().size(), before);
            EXPECT_TRUE(QFile::exists(dialog.archivePath()));
        } else {
            ASSERT_TRUE(waitUntil([&] { return !boxes.seen().empty() && dialog.isEnabled(); }));
            EXPECT_EQ(boxes.seen().back().title, "Successful send") << boxes.seen().back().text.toStdString();
            EXPECT_EQ(site_->requests().size(), before + 1);
        }
        EXPECT_EQ(watch.shown, "Connecting to the ORVEL Multiseat support service...");
        EXPECT_TRUE(watch.disabledBehind);
        EXPECT_EQ(waitBox(dialog), nullptr);
    }
}

TEST_F(SupportRequestEndToEnd, DetailedRequestCarriesTheDumpOfThisRun) {
    // Someone else's folder, newer than anything, with a zip of its own.
    const QString planted = testTmp() + "/dumps/orvelcore.planted";
    QDir().mkpath(planted);
    QFile(planted + "/planted.zip").open(QIODevice::WriteOnly);
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    const QString record = testTmp() + "/pkexec-calls";
    ScopedEnv recording("PKEXEC_STANDIN_RECORD", record.toLocal8Bit().constData());

    SupportRequest dialog(nullptr);
    fillIn(dialog, SupportRequest::PcHangs);
    ModalAnswers boxes({QMessageBox::Ok});
    const ModalAnswers::Seen box = send(dialog, boxes);
    EXPECT_EQ(box.title, "Successful send") << box.text.toStdString();
    EXPECT_EQ(readFile(record), (SystemDump::scriptPath() + "\n").toUtf8());
    EXPECT_EQ(site_->requests().last()["envelope"].toObject()["support_request"].toObject()["request_type_code"].toInt(), 4);

    const ZipReader zip = lastArchive();
    ASSERT_TRUE(zip.valid);
    EXPECT_EQ(zip.names.filter("CoreLogs/"), QStringList({"CoreLogs/", "CoreLogs/orvelcore-dump.zip"}));
    const ZipReader dump(zip.entries["CoreLogs/orvelcore-dump.zip"]);
    ASSERT_TRUE(dump.valid);
    for (const char* name : {"system.txt", "journal-morvsvc.txt", "seats.txt", "udev-seat-devices.txt", "pci.txt",
                             "usb.txt", "configuration.json"})
        EXPECT_TRUE(dump.names.contains(QStringLiteral("orvelcore-dump/") + name)) << name;
    // The configuration as the service hands it out: the service dropped the
    // password an earlier release stored when it started, so none is there,
    // not even masked.
    const QByteArray configuration = dump.entries["orvelcore-dump/configuration.json"];
    EXPECT_TRUE(configuration.contains("anna")) << configuration.toStdString();
    EXPECT_TRUE(configuration.contains(R"(\"DefaultPassword\":\"\")")) << configuration.toStdString();
    EXPECT_FALSE(configuration.contains(com::tavolab::kPasswordMask)) << configuration.toStdString();
    for (auto it = dump.entries.cbegin(); it != dump.entries.cend(); ++it)
        EXPECT_FALSE(it.value().contains(kPassword)) << it.key().toStdString();
    // lspci ran over the sample PC.
    EXPECT_TRUE(dump.entries["orvelcore-dump/pci.txt"].contains("00:02.0")) << dump.entries["orvelcore-dump/pci.txt"].toStdString();

    // The script handed its folder over, and it went once the zip was read;
    // someone else's stays.
    EXPECT_EQ(QDir(testTmp() + "/dumps").entryList({"orvelcore.*"}, QDir::Dirs | QDir::System | QDir::Hidden),
              QStringList({"orvelcore.planted"}));
}

// The script as pkexec runs it for a user: it hands its folder over, and it
// stops when its input ends, which is all that reaches a script running as
// root when the user cancels.
TEST_F(SupportRequestEndToEnd, DumpScriptHandsItsFolderOverAndStopsWhenItsInputEnds) {
    const QString root = testTmp() + "/script-dumps";
    ASSERT_TRUE(QDir().mkpath(root));
    // A system bus that takes connections and never answers: the first
    // command that asks it anything hangs.
    QLocalServer silentBus;
    ASSERT_TRUE(silentBus.listen(testTmp() + "/silent-bus"));
    struct Case {
        const char* what;
        bool silent;
    };
    for (const Case& c : {Case{"a dump for user 65534", false}, Case{"a dump whose caller goes", true}}) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVEL_DUMP_ROOT", root);
        environment.insert("PKEXEC_UID", "65534");
        if (c.silent)
            environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + silentBus.fullServerName());
        QProcess script;
        script.setProcessEnvironment(environment);
        script.start(ORVEL_DUMP_SCRIPT, QStringList());
        ASSERT_TRUE(script.waitForStarted());
        if (!c.silent) {
            ASSERT_TRUE(script.waitForFinished(60000));
            EXPECT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
            const QString folder = QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0) << folder.toStdString();
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            ASSERT_EQ(::lstat(QFile::encodeName(folder + "/orvelcore-dump.zip").constData(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                      QStringList({"orvelcore-dump.zip"}));
            MiscUtils::removeFolderTree(folder);
            continue;
        }
        // Stuck on the silent bus (logind's seats come first).
        ASSERT_TRUE(waitUntil([&] {
            const QStringList made = QDir(root).entryList({"orvelcore.*"}, QDir::Dirs);
            return made.size() == 1 && QFile::exists(root + "/" + made[0] + "/orvelcore-dump/seats.txt");
        }, 30000));
        // No signal: only the input ends, as when orvelctl lets go.
        script.closeWriteChannel();
        ASSERT_TRUE(script.waitForFinished(15000)) << "the script went on after its input ended";
        EXPECT_NE(script.exitCode(), 0);
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
                  QStringList());
    }
}

// A picture of the window as the administrator fills it in, once its report
// is built.
TEST_F(SupportRequestEndToEnd, Screenshot) {
    const QString attachment = testTmp() + "/workplace-2.jpg";
    QFile(attachment).open(QIODevice::WriteOnly);
    SupportRequest dialog(nullptr);
    fillIn(dialog, SupportRequest::OtherIssues, attachment);
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QApplication::clipboard()->setImage(picture);
    dialog.findChild<QPushButton*>("pasteButton")->click();
    {
        FileDialogAnswer cancel;
        dialog.findChild<QPushButton*>("createReport")->click();
        EXPECT_EQ(cancel.shown, 1);
    }
    ASSERT_TRUE(dialog.reportReady());
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(SUPPORT_REQUEST_SCREENSHOT).path());
    EXPECT_TRUE(dialog.grab().save(SUPPORT_REQUEST_SCREENSHOT));
}

}  // namespace
