// The report archive, the technical report and the enable report with the
// real service (the data folder, the logs folder) and the fake engine; and
// which dump folder a detailed report takes, through the pkexec stand-in.

#include "SupportRequestTestSupport.h"

#include "FakeEngineControl.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/GuiDataStore.h"
#include "model/Terminal.h"
#include "support/RunningService.h"
#include "support/ScopedEnv.h"
#include "support/PrivateTempFolder.h"
#include "support/SystemDump.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

namespace {

const QString kSecret = QStringLiteral("Hunter2-secret");

QString testTmp() { return QString::fromStdString(orvel::test::testTmp()); }

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Moves the modification time of a file or folder (not of a link's target).
void shiftMtime(const QString& path, int seconds) {
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec += seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QString decodeUtf16LittleEndian(const QByteArray& bytes) {
    QString text;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(ushort(uchar(bytes[i]) | uchar(bytes[i + 1]) << 8)));
    return text;
}

class ReportArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureQtApplication();
        installProgramTranslator();
        // A throwaway dump root, set before the program reads it.
        dumpRoot_ = new QString(testTmp() + "/dumps");
        QDir().mkpath(*dumpRoot_);
        setenv("ORVEL_DUMP_ROOT", dumpRoot_->toLocal8Bit().constData(), 1);
        store_ = std::make_unique<ServiceStore>();
    }
    static void TearDownTestSuite() {
        store_.reset();
        delete dumpRoot_;
    }
    void SetUp() override {
        fakeEngineReset();
        fakeEngineSetTerminals(4);
        ORVEL_TERMINAL* second = OrvelqvLibSingleton::getInstance()->TerminalsList()->Next;
        std::strcpy(second->DefaultUserName, "anna");
        std::strcpy(second->DefaultPassword, kSecret.toUtf8().constData());
        Terminal::clearTerminals();
        ASSERT_EQ(Terminal::terminals().size(), 6);
        logs_ = GuiDataStore::logsDir(true);
        ASSERT_FALSE(logs_.isEmpty());
        for (const QString& name : QDir(logs_).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(logs_ + "/" + name);
    }
    void TearDown() override { Terminal::clearTerminals(); }

    static ZipReader archiveOf(const SupportRequest& dialog) { return ZipReader(readFile(dialog.archivePath())); }

    // Puts a script in the install root where the program runs the dump from.
    static void installDumpScript(const QByteArray& text) {
        const QString path = SystemDump::scriptPath();
        writeFile(path, text);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                        QFile::ExeOther);
    }

    static QString* dumpRoot_;
    static inline std::unique_ptr<ServiceStore> store_;
    QString logs_;
};

QString* ReportArchive::dumpRoot_ = nullptr;

TEST_F(ReportArchive, HoldsTheLogsTheReportAndTheAttachments) {
    writeFile(logs_ + "/b.log", "second log");
    writeFile(logs_ + "/a.log", "first log");
    writeFile(logs_ + "/notes.txt", "not a log");
    // Names in the logs folder that are no log files of the program.
    QTemporaryDir outside;
    writeFile(outside.filePath("private"), "someone's private file");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath("private")).constData(),
                        QFile::encodeName(logs_ + "/linked.log").constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(logs_ + "/pipe.log").constData(), 0600), 0);

    const QString kept = outside.filePath("screen shot.png");
    const QString gone = outside.filePath("gone.txt");
    writeFile(kept, "picture bytes");
    writeFile(gone, "deleted before the report");
    SupportRequest dialog(nullptr);
    dialog.addFileRow(kept, false, QString());
    dialog.addFileRow(gone, false, QString());
    QFile::remove(gone);

    ASSERT_TRUE(dialog.buildReportArchive()) << dialog.buildError().toStdString();
    EXPECT_TRUE(dialog.reportReady());
    // Built in the window's own folder, closed to everybody else.
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(dialog.archivePath()).path()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 077, 0u);
    EXPECT_TRUE(QFileInfo(dialog.archivePath()).fileName().contains(QRegularExpression("^arp.{6}\\.zip$")));

    const ZipReader zip = archiveOf(dialog);
    ASSERT_TRUE(zip.valid);
    const QString report = entryNamed(zip, [](const QString& n) { return n.endsWith(".txt") && !n.contains('/'); });
    const QStringList expected{"GuiLogs/", "GuiLogs/a.log", "GuiLogs/b.log", report, "AddFiles/", "AddFiles" + kept};
    // "Just a question" adds the report a second time: the same entry when
    // both fell into one second.
    QStringList names = zip.names;
    names.removeAll(entryNamed(zip, [&](const QString& n) { return n != report && n.endsWith(".txt") && !n.contains('/'); }));
    EXPECT_EQ(names, expected);
    EXPECT_EQ(zip.entries["GuiLogs/a.log"], "first log");
    EXPECT_EQ(zip.entries["AddFiles" + kept], "picture bytes");

    const QByteArray reportBytes = zip.entries[report];
    EXPECT_EQ(report, QString::fromLatin1(QCryptographicHash::hash(reportBytes, QCryptographicHash::Md5).toHex()) + ".txt");
    EXPECT_TRUE(reportBytes.startsWith("\xFF\xFE"));
    EXPECT_TRUE(decodeUtf16LittleEndian(reportBytes).contains("TERMINAL SETTINGS\r\n"));
    for (const QByteArray& data : zip.entries)
        EXPECT_FALSE(data.contains("private file")) << "a linked file was archived";
}

TEST_F(ReportArchive, NoLogsNoLogFolderAndEachBuildReplacesTheLastArchive) {
    SupportRequest dialog(nullptr);
    dialog.setRequestType(SupportRequest::OtherIssues);
    ASSERT_TRUE(dialog.buildReportArchive());
    const QString first = dialog.archivePath();
    const ZipReader zip = archiveOf(dialog);
    ASSERT_TRUE(zip.valid);
    EXPECT_EQ(zip.names.filter("GuiLogs").size(), 0);
    EXPECT_EQ(zip.names.filter(QRegularExpression("^[0-9a-f]{32}\\.txt$")).size(), zip.names.size());

    ASSERT_TRUE(dialog.buildReportArchive());
    EXPECT_NE(dialog.archivePath(), first);
    EXPECT_FALSE(QFile::exists(first));
    dialog.resetRequest();
    EXPECT_FALSE(QFile::exists(dialog.archivePath()));
    EXPECT_FALSE(dialog.reportReady());
}

TEST_F(ReportArchive, WindowStaysOpenWhileBuilding) {
    SupportRequest dialog(nullptr);
    dialog.show();
    // Runs inside the build, which lets the event loop turn.
    bool triedWhileBusy = false;
    QTimer::singleShot(0, &dialog, [&] {
        triedWhileBusy = dialog.busy();
        dialog.close();
    });
    ASSERT_TRUE(dialog.buildReportArchive());
    EXPECT_TRUE(triedWhileBusy);
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ReportArchive, TechnicalReportText) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    status->ServiceEnabled = 1;
    status->StationsStarted = 0;
    status->TerminalNumber = 3;
    ASSERT_EQ(GuiDataStore::writeStartStationsMask(5, nullptr), "");
    fakeEngineSetSuppInfo("engine says\nsecond line");
    Terminal::setStartVariant(2);

    const QString text = SupportRequest::createTextReportData(true);
    EXPECT_EQ(fakeEngineOutstandingCount(), 0) << "the service information was not handed back";
    EXPECT_EQ(text.at(0), QChar(0xFEFF));
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("^\\x{FEFF}Current  UTC  time: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\r\n"
                                                 "Current local time: ")));
    for (const QString& part :
         {QString("State                : ORVEL Multiseat Enabled and Not run\r\nWorkplace            : 3\r\n"
                  "Started Workplaces Map: "),
          QString("\r\nAuto Start Places Map: 0101\r\n"), QString("Workplaces start variant: When a system starts up\r\n"),
          QString("\r\nVERSION.\r\n"), QString("\r\n\r\nTERMINAL SETTINGS\r\nTerminal 1"),
          QString("  Passwd:<set>"), QString("\r\n\r\nORVEL Multiseat DEVICES\r\n"),
          QString("\r\n\r\nORVEL Multiseat SERVICES INFO.\r\nengine says\r\nsecond lineorvel_BYPASS_RET fake checksum")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    }
    EXPECT_TRUE(text.endsWith("fake checksum"));
    EXPECT_FALSE(text.contains(kSecret));
    EXPECT_FALSE(text.contains("anna"));

    const QString brief = SupportRequest::createTextReportData(false);
    EXPECT_FALSE(brief.contains("TERMINAL SETTINGS"));
    EXPECT_FALSE(brief.contains(" DEVICES\r\n"));
    EXPECT_TRUE(brief.contains(" SERVICES INFO.\r\n"));
    EXPECT_TRUE(brief.endsWith("orvel_BYPASS_RET fake checksum"));

    const struct {
        int variant;
        const char* text;
    } variants[] = {{1, "Manually by the 'Run workplaces' button"}, {3, "When user logins on worplace 1"}};
    for (const auto& v : variants) {
        Terminal::setStartVariant(v.variant);
        EXPECT_TRUE(SupportRequest::createTextReportData(false).contains(QString("start variant: ") + v.text));
    }
    Terminal::setStartVariant(1);
    status->ServiceEnabled = 0;
}

TEST_F(ReportArchive, EnableReportIsWrittenAsCodePointsInTheDataFolder) {
    // A character beyond 16 bits is one code point, one 4-byte unit.
    fakeEngineSetSuppInfo("smile \xF0\x9F\x98\x80");
    const QString folder = GuiDataStore::dataFolder();
    // A name planted as a link is not followed.
    QTemporaryDir outside;
    writeFile(outside.filePath("target"), "stays");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath("target")).constData(),
                        QFile::encodeName(folder + "/postWizardReport.txt").constData()),
              0);

    SupportRequest::saveEnableReport(false, QString());
    const QByteArray bytes = readFile(folder + "/preEnableReport.txt");
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.size() % 4, 0);
    EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)));
    QVector<uint> codePoints;
    for (int i = 0; i < bytes.size(); i += 4) {
        uint unit = 0;
        std::memcpy(&unit, bytes.constData() + i, 4);
        codePoints << unit;
    }
    const QString text = QString::fromUcs4(codePoints.constData(), codePoints.size());
    EXPECT_TRUE(codePoints.contains(0x1F600u));
    EXPECT_TRUE(text.contains("TERMINAL SETTINGS\r\n"));
    EXPECT_FALSE(text.contains(kSecret));

    struct Case {
        QString errors;
        QString ending;
    };
    for (const Case& c : {Case{"", "\r\n\r\nWizard settings applied without errors\r\n"},
                          Case{"monitor\nmissing", "\r\n\r\nThere are errors during aplying wizard settings:\r\n"
                                                   "monitor\r\nmissing\r\n"}}) {
        QFile::remove(folder + "/postWizardReport.txt");
        SupportRequest::saveEnableReport(true, c.errors);
        const QByteArray after = readFile(folder + "/postWizardReport.txt");
        const QString ending = QString::fromUcs4(reinterpret_cast<const uint*>(after.constData()) + after.size() / 4 -
                                                     c.ending.size(),
                                                 c.ending.size());
        EXPECT_EQ(ending, c.ending);
    }
    EXPECT_EQ(readFile(outside.filePath("target")), "stays");
}

// Which folder of the dump root a detailed report takes: only one the
// script can have made in this run.
TEST_F(ReportArchive, DumpFolderOfThisRunOnly) {
    const QDateTime since = QDateTime::currentDateTimeUtc();
    int serial = 0;
    // A root-owned folder of the kind the script leaves.
    const auto makeDump = [](const QString& path, const QByteArray& zip) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        if (!zip.isEmpty())
            writeFile(path + "/orvelcore-dump.zip", zip);
    };
    struct Case {
        const char* what;
        std::function<void(const QString& root)> setUp;
        QByteArray taken;  // the zip's bytes, or empty: refused
    };
    const Case cases[] = {
        {"a fresh root-owned folder", [&](const QString& root) { makeDump(root + "/orvelcore.aaaaaa", "good"); },
         "good"},
        {"a newer folder planted by another user is passed over",
         [&](const QString& root) {
             makeDump(root + "/orvelcore.aaaaaa", "good");
             makeDump(root + "/orvelcore.planted", "planted");
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvelcore.planted").constData(), 65534, 65534), 0);
             shiftMtime(root + "/orvelcore.planted", 60);
         },
         "good"},
        {"only a planted folder", [&](const QString& root) {
             makeDump(root + "/orvelcore.planted", "planted");
             ASSERT_EQ(::chown(QFile::encodeName(root + "/orvelcore.planted").constData(), 65534, 65534), 0);
         },
         ""},
        {"a link to a root-owned folder", [&](const QString& root) {
             makeDump(root + "/elsewhere", "linked");
             ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(root + "/orvelcore.link").constData()), 0);
         },
         ""},
        {"a folder others can write to", [&](const QString& root) {
             makeDump(root + "/orvelcore.open", "open");
             ASSERT_EQ(::chmod(QFile::encodeName(root + "/orvelcore.open").constData(), 0777), 0);
         },
         ""},
        {"a folder its group can write to", [&](const QString& root) {
             makeDump(root + "/orvelcore.group", "group");
             ASSERT_EQ(::chmod(QFile::encodeName(root + "/orvelcore.group").constData(), 0775), 0);
         },
         ""},
        {"a folder of an earlier run", [&](const QString& root) {
             makeDump(root + "/orvelcore.old", "old");
             shiftMtime(root + "/orvelcore.old", -3600);
         },
         ""},
        {"a plain file of that name", [&](const QString& root) { writeFile(root + "/orvelcore.file", "file"); }, ""},
        {"a folder without a zip file", [&](const QString& root) { makeDump(root + "/orvelcore.empty", ""); }, ""},
        {"a zip file that is a link", [&](const QString& root) {
             makeDump(root + "/orvelcore.zlink", "");
             writeFile(root + "/outside.zip", "outside");
             ASSERT_EQ(::symlink("../outside.zip",
                                 QFile::encodeName(root + "/orvelcore.zlink/orvelcore-dump.zip").constData()),
                       0);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = testTmp() + QStringLiteral("/choice-%1").arg(++serial);
        ASSERT_TRUE(QDir().mkpath(root));
        c.setUp(root);
        const QDir::Filters everything = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        QStringList before = QDir(root).entryList(everything);
        const SystemDump::Result result = SystemDump::takeDumpFolder(root, since);
        if (c.taken.isEmpty()) {
            EXPECT_FALSE(result.error.isEmpty());
            EXPECT_TRUE(result.files.isEmpty());
        } else {
            EXPECT_EQ(result.error, "");
            ASSERT_EQ(result.files.size(), 1);
            EXPECT_EQ(result.files[0].name, "orvelcore-dump.zip");
            EXPECT_EQ(result.files[0].data, c.taken);
        }
        // The folder taken has served and goes; nothing else is touched.
        before.removeAll(QFileInfo(result.folder).fileName());
        EXPECT_EQ(QDir(root).entryList(everything), before);
    }
}

// The detailed choice runs the dump through pkexec by absolute path and
// fails, leaving no archive, when it gives nothing of this run.
TEST_F(ReportArchive, DetailedChoiceFailsWithoutADumpOfThisRun) {
    const QString record = testTmp() + "/pkexec-calls";
    ScopedEnv recording("PKEXEC_STANDIN_RECORD", record.toLocal8Bit().constData());
    // An older dump of root's and a new one of someone else's are there.
    const QString old = *dumpRoot_ + "/orvelcore.older";
    QDir().mkpath(old);
    writeFile(old + "/orvelcore-dump.zip", "older");
    shiftMtime(old, -3600);
    const QString planted = *dumpRoot_ + "/orvelcore.planted";
    QDir().mkpath(planted);
    writeFile(planted + "/orvelcore-dump.zip", "planted");
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    installDumpScript("#!/bin/sh\nexit 0\n");

    struct Case {
        const char* standinExit;
        QString error;
    };
    for (const Case& c : {Case{nullptr, "left no dump folder of its own"},
                          Case{"126", "dump_system_logs.sh ended with code 126"}}) {
        SCOPED_TRACE(c.error.toStdString());
        ScopedEnv exit("PKEXEC_STANDIN_EXIT", c.standinExit);
        SupportRequest dialog(nullptr);
        dialog.setRequestType(SupportRequest::PcHangs);
        EXPECT_FALSE(dialog.buildReportArchive());
        EXPECT_TRUE(dialog.buildError().contains(c.error)) << dialog.buildError().toStdString();
        EXPECT_FALSE(dialog.reportReady());
        EXPECT_FALSE(QFile::exists(dialog.archivePath()));
    }
    EXPECT_EQ(QString::fromUtf8(readFile(record)), QString("%1\n%1\n").arg(SystemDump::scriptPath()));
    EXPECT_TRUE(QDir::isAbsolutePath(SystemDump::scriptPath()));
    MiscUtils::removeFolderTree(old);
    MiscUtils::removeFolderTree(planted);
}

// Whether a process has ended: gone, or dead and not yet reaped.
bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) state ...", where the name may hold anything.
    const QByteArray line = stat.readAll();
    const int state = line.lastIndexOf(')') + 2;
    return state >= 2 && state < line.size() && (line[state] == 'Z' || line[state] == 'X');
}

// The dump runs beside the window, which keeps working and shows that it
// waits; Cancel ends the wait, the report quietly, and the script with what
// it started.
TEST_F(ReportArchive, DumpRunsBesideTheWindowAndCancelEndsIt) {
    // Like the installation's script run as root: the caller's signals do not
    // reach it, the end of its input stops it, and it stops what it started.
    // Were the window to block while it runs, it would give up after 30 s.
    const QString pids = testTmp() + "/dump-pids";
    QFile::remove(pids);
    installDumpScript("#!/bin/sh\n"
                      "sleep 60 </dev/null >/dev/null 2>&1 &\n"
                      "trap '' TERM\n"
                      "echo \"$$ $!\" >" + QFile::encodeName(pids) + ".new\n"
                      "mv " + QFile::encodeName(pids) + ".new " + QFile::encodeName(pids) + "\n"
                      "timeout 30 cat >/dev/null\n"
                      "kill $!\n"
                      "exit 1\n");
    const auto runningPids = [&] {
        QList<qint64> running;
        for (const QByteArray& pid : readFile(pids).trimmed().split(' '))
            if (!pid.isEmpty())
                running << pid.toLongLong();
        return running;
    };
    SupportRequest dialog(nullptr);
    dialog.setRequestType(SupportRequest::PcHangs);
    dialog.show();
    ModalAnswers boxes({});
    FileDialogAnswer fileDialogs;
    // Not before its fifth turn, so that the window's timers are seen to run
    // while the script does, and not before the script and its child run.
    const WaitBoxWatch watch(dialog, true, 5, [&] { return runningPids().size() == 2; });
    dialog.findChild<QPushButton*>("createReport")->click();

    // The window's timers ran while the script did, and the box was there.
    EXPECT_EQ(watch.shown, "Collecting the system information. This can take a few minutes.");
    EXPECT_TRUE(dialog.buildCancelled());
    EXPECT_FALSE(dialog.reportReady());
    EXPECT_FALSE(QFile::exists(dialog.archivePath()));
    // Cancelled by the administrator: no error box, no save dialog.
    EXPECT_TRUE(boxes.seen().empty()) << boxes.titles().join(", ").toStdString();
    EXPECT_EQ(fileDialogs.shown, 0);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(dialog.graphicsEffect(), nullptr);
    EXPECT_EQ(waitBox(dialog), nullptr);
    // The script and the command it waited for have ended, long before the
    // command would have.
    const QList<qint64> started = runningPids();
    ASSERT_EQ(started.size(), 2);
    for (const qint64 pid : started)
        EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(pid); }, 15000)) << "process " << pid << " runs on";
}

// Cancelled while nothing listens to the end of the input: pkexec still
// asking for the password, or a script run as the user that does not read
// it. The script is asked to stop with a signal; one that ignores even that
// is killed once its grace is over.
TEST_F(ReportArchive, CancelStopsADumpThatIgnoresTheEndOfItsInput) {
    const QByteArray pidFile = QFile::encodeName(testTmp() + "/deaf-pid");
    const QByteArray termFile = QFile::encodeName(testTmp() + "/deaf-term");
    const QByteArray notePid = "echo $$ >" + pidFile + ".new\nmv " + pidFile + ".new " + pidFile + "\n";
    struct Case {
        const char* what;
        QByteArray script;
        bool stoppedOnTerm;
    };
    const Case cases[] = {
        {"it stops on the signal",
         "#!/bin/sh\nsleep 60 </dev/null >/dev/null 2>&1 &\ntrap 'kill $!; echo stopped >" + termFile +
             "; exit 1' TERM\n" + notePid + "wait\n",
         true},
        {"it ignores the signal", "#!/bin/sh\ntrap '' TERM\n" + notePid + "exec sleep 60 </dev/null\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QFile::decodeName(pidFile));
        QFile::remove(QFile::decodeName(termFile));
        installDumpScript(c.script);
        SystemDump::Run run;
        run.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QFile::decodeName(pidFile)); }, 30000));
        const qint64 pid = readFile(QFile::decodeName(pidFile)).trimmed().toLongLong();
        ASSERT_GT(pid, 0);
        run.cancel();
        EXPECT_TRUE(run.wasCancelled());
        EXPECT_FALSE(run.isRunning());
        // The kill comes after a grace of a few seconds; this is far beyond it.
        const bool ended = QTest::qWaitFor([&] { return processEnded(pid); }, 30000);
        EXPECT_TRUE(ended) << "the script runs on";
        EXPECT_EQ(QFile::exists(QFile::decodeName(termFile)), c.stoppedOnTerm);
        if (!ended)
            ::kill(pid_t(pid), SIGKILL);
    }
}

// An attachment is the file it was when added: what is swapped in for it
// afterwards, link or file, stops the report and is named.
TEST_F(ReportArchive, AttachmentIsTheFileThatWasChosen) {
    QTemporaryDir folder;
    const QString secret = folder.filePath("secret");
    writeFile(secret, "the administrator's secret");
    struct Case {
        const char* what;
        std::function<void(const QString& path)> before;  // before it is added
        std::function<void(const QString& path)> after;   // after it was added
        QByteArray archived;                               // empty: refused
    };
    const auto replaceByLink = [&](const QString& path) {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(path).constData()), 0);
    };
    const Case cases[] = {
        {"written to in place", [](const QString&) {},
         [](const QString& path) { writeFile(path, "written later"); }, "written later"},
        {"replaced by a link", [](const QString&) {}, replaceByLink, ""},
        {"replaced by another file", [](const QString&) {},
         [&](const QString& path) {
             writeFile(path + ".new", "another file");
             ASSERT_TRUE(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0);
         },
         ""},
        {"missing when added, there later", [](const QString& path) { QFile::remove(path); },
         [](const QString& path) { writeFile(path, "appeared later"); }, ""},
        {"chosen as a link, which is turned elsewhere",
         [&](const QString& path) {
             ASSERT_TRUE(QFile::rename(path, path + ".chosen"));
             ASSERT_EQ(::symlink(QFile::encodeName(path + ".chosen").constData(), QFile::encodeName(path).constData()), 0);
         },
         replaceByLink, "the chosen file"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("shot-%1.png").arg(++serial));
        writeFile(path, "the chosen file");
        c.before(path);
        SupportRequest dialog(nullptr);
        dialog.addFileRow(path, false, QString());
        c.after(path);
        const bool built = dialog.buildReportArchive();
        const ZipReader zip = archiveOf(dialog);
        for (const QByteArray& data : zip.entries)
            EXPECT_FALSE(data.contains("administrator's secret")) << "a swapped-in file was archived";
        if (c.archived.isEmpty()) {
            EXPECT_FALSE(built);
            EXPECT_EQ(dialog.buildError(),
                      "The attached file " + path +
                          " was replaced after it was added. Remove it from the list and add it again if it is still "
                          "the file to send.");
            EXPECT_FALSE(QFile::exists(dialog.archivePath()));
        } else {
            ASSERT_TRUE(built) << dialog.buildError().toStdString();
            EXPECT_EQ(zip.entries["AddFiles" + path], c.archived);
        }
    }
}

// Folders of the support request that killed runs left in the temporary
// folder go at the next start: only the program's own, by name and owner,
// and none that a running program still holds.
TEST_F(ReportArchive, StaleFoldersOfKilledRunsAreRemoved) {
    const QString temporary = testTmp() + "/stale-tmp";
    ASSERT_TRUE(QDir().mkpath(temporary));
    ScopedEnv tmpdir("TMPDIR", temporary.toLocal8Bit().constData());
    const auto folder = [&](const QString& name) {
        ASSERT_TRUE(QDir().mkpath(temporary + "/" + name));
        writeFile(temporary + "/" + name + "/arpAbC123.zip", "an archive");
    };
    folder("orvelctl-aB3dE9");   // left by a killed run
    folder("orvelctl-Zz0000");   // the same
    folder("orvelctl-other1");   // someone else's
    ASSERT_EQ(::chown(QFile::encodeName(temporary + "/orvelctl-other1").constData(), 65534, 65534), 0);
    folder("orvelctl-abc");      // not a name of the program's
    folder("orvelctl-abc1234");
    folder("orvelctl-ab.123");
    folder("target");
    ASSERT_EQ(::symlink("target", QFile::encodeName(temporary + "/orvelctl-link12").constData()), 0);
    writeFile(temporary + "/orvelctl-file12", "a file");
    const PrivateTempFolder running;  // this run's own, in use
    ASSERT_TRUE(running.isValid());
    ASSERT_TRUE(running.path().startsWith(temporary + "/orvelctl-"));

    EXPECT_EQ(PrivateTempFolder::removeStale(), 2);
    QStringList left = QDir(temporary).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(QFileInfo(running.path()).fileName());
    EXPECT_EQ(left, QStringList({"orvelctl-ab.123", "orvelctl-abc", "orvelctl-abc1234", "orvelctl-file12",
                                 "orvelctl-link12", "orvelctl-other1", "target"}));
    EXPECT_TRUE(QFile::exists(temporary + "/target/arpAbC123.zip"));
    EXPECT_TRUE(QFileInfo(running.path()).isDir());
}

// TMPDIR naming no folder: the report fails and names it, and neither the
// report nor the start's clean-up makes or removes anything elsewhere (Qt's
// temporary path is then empty, which once put the private folder at the
// file system's root and had the clean-up list the current folder).
TEST_F(ReportArchive, ATemporaryFolderThatIsNoneFailsTheReportAndTouchesNothingElse) {
    const QString work = testTmp() + "/current";
    const QString stale = work + "/orvelctl-aB3dE9";
    ASSERT_TRUE(QDir().mkpath(stale));
    const QString notAFolder = testTmp() + "/tmp-file";
    writeFile(notAFolder, "a file");
    // Put back however the case ends: the program's later cases run in it.
    struct WorkingFolder {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } const workingFolder;
    ASSERT_TRUE(QDir::setCurrent(work));
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Only the report's folders: anything else at the root may come and go
    // meanwhile.
    const auto reportFoldersAtRoot = [] {
        return QDir("/").entryList({"orvelctl-*"}, QDir::AllEntries | QDir::System | QDir::Hidden |
                                                    QDir::NoDotAndDotDot);
    };
    const QStringList rootBefore = reportFoldersAtRoot();
    const struct {
        QString tmpdir;
        QString reason;
    } cases[] = {
        {testTmp() + "/no-such-tmp", "The temporary folder " + testTmp() + "/no-such-tmp does not exist."},
        {notAFolder, "The temporary folder " + notAFolder + " is not a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir.toStdString());
        ScopedEnv tmpdir("TMPDIR", c.tmpdir.toLocal8Bit().constData());
        EXPECT_EQ(PrivateTempFolder::removeStale(), 0);
        EXPECT_TRUE(QFileInfo(stale).isDir());
        {
            SupportRequest dialog(nullptr);
            ModalAnswers boxes({QMessageBox::Ok});
            FileDialogAnswer fileDialogs;
            dialog.findChild<QPushButton*>("createReport")->click();
            ASSERT_EQ(boxes.titles(), QStringList({"Creating Report Error"}));
            EXPECT_EQ(boxes.seen()[0].text,
                      "Can't create report\nNo temporary file could be made for the report.\n" + c.reason);
            EXPECT_FALSE(dialog.reportReady());
            EXPECT_TRUE(dialog.isEnabled());
            EXPECT_EQ(reportFoldersAtRoot(), rootBefore);
        }
        EXPECT_EQ(reportFoldersAtRoot(), rootBefore);
        EXPECT_EQ(entries(work), QStringList({"orvelctl-aB3dE9"}));
        EXPECT_FALSE(QFileInfo::exists(testTmp() + "/no-such-tmp"));
        EXPECT_TRUE(QFileInfo(notAFolder).isFile());
    }
}

// The error box says why; the window is usable again.
TEST_F(ReportArchive, FailedReportIsExplained) {
    ScopedEnv exit("PKEXEC_STANDIN_EXIT", "127");
    SupportRequest dialog(nullptr);
    dialog.setRequestType(SupportRequest::PcHangs);
    ModalAnswers boxes({QMessageBox::Ok});
    FileDialogAnswer fileDialogs;
    dialog.findChild<QPushButton*>("createReport")->click();
    ASSERT_EQ(boxes.titles(), QStringList({"Creating Report Error"}));
    EXPECT_TRUE(boxes.seen()[0].text.startsWith("Can't create report\nCollecting the system information failed"))
        << boxes.seen()[0].text.toStdString();
    EXPECT_EQ(fileDialogs.shown, 0);
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(dialog.graphicsEffect(), nullptr);
}

TEST_F(ReportArchive, SavedCopyIsTheArchive) {
    SupportRequest dialog(nullptr);
    const QString copy = testTmp() + "/saved report.zip";
    ModalAnswers boxes({});
    FileDialogAnswer fileDialogs(copy);
    dialog.findChild<QPushButton*>("createReport")->click();
    EXPECT_EQ(fileDialogs.shown, 1);
    EXPECT_TRUE(boxes.seen().empty()) << boxes.titles().join(", ").toStdString();
    ASSERT_TRUE(dialog.reportReady());
    EXPECT_EQ(readFile(copy), readFile(dialog.archivePath()));
    // The dialog's history of folders stays with the test, never in the
    // real user's configuration.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(configFolder.startsWith(testTmp() + "/")) << configFolder.toStdString();
    EXPECT_TRUE(QFile::exists(configFolder + "/QtProject.conf"));
    auto* location = dialog.findChild<QPushButton*>("reportFilePath");
    EXPECT_EQ(location->text(), "Report File Path: " + dialog.archivePath());
    location->click();
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.archivePath());
}

}  // namespace

// Without a data folder (no service here) the enable report has no place:
// it is not written anywhere else.
TEST(NoDataFolder, EnableReportIsNotWritten) {
    ensureQtApplication();
    BoundFakeEngine engine;
    QtMessageCapture capture;
    SupportRequest::saveEnableReport(false, QString());
    bool said = false;
    for (const QString& message : capture.messages())
        said = said || message.contains("no data folder, the report is not written");
    EXPECT_TRUE(said);
}
