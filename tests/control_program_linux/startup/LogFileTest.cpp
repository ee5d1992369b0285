// The control program's log files, written by separate runs of a helper
// against the real data store on the private bus.

#include "support/RunningService.h"

#include "foundation/brand/MiscUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using orvel::test::ChildProcess;
using namespace std::chrono_literals;

// Each test runs the helper as a separate process and then reads the log files it left under
// logsDir(); one RunningService is shared by the whole suite.
class LogFileTest : public ::testing::Test {
protected:
    // Created once for the suite rather than per test, so every helper run of every test reaches
    // the same service; TearDownTestSuite deletes it and clears the pointer.
    static void SetUpTestSuite() { service_ = new RunningService; }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    // No log files and no stored mask from an earlier test.
    void SetUp() override {
        MiscUtils::removeFolderTree(logsDir());
        // Also removes a plain file that may stand at the folder's path.
        QFile::remove(logsDir());
        QFile::remove(QFileInfo(logsDir()).path() + "/orvelmultiseat_ctx.dat");
    }

    static QString logsDir() {
        // If ORVEL_INSTALL_ROOT is unset, getenv gives null, fromLocal8Bit gives an empty string,
        // and the path becomes "/orvelmultiseat/GuiLogs".
        return QString::fromLocal8Bit(std::getenv("ORVEL_INSTALL_ROOT")) + "/orvelmultiseat/GuiLogs";
    }

    // Runs the helper and returns its standard output and error.
    static std::string run(std::vector<std::string> args) {
        // The helper's path becomes the first argument, so callers pass only the command and its
        // values, e.g. {"flush", "2"}.
        args.insert(args.begin(), LOG_FILE_HELPER);
        ChildProcess helper(args);
        const auto status = helper.wait(60s);
        // A nonzero or timed-out status is recorded as a failure, but the output is still returned
        // so the caller's own checks run and print it.
        EXPECT_EQ(status, 0) << helper.output();
        return helper.output();
    }

    // The log files, oldest first (the names begin with time and counter).
    static QFileInfoList files() {
        return QDir(logsDir()).entryInfoList({"*.log"}, QDir::Files, QDir::Name);
    }

    static QString contents(const QFileInfo& file) {
        QFile f(file.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }

    static int counterOf(const QFileInfo& file) {
        // The name must be eight digits, six digits, a five-digit counter and "_wp00s.log", joined
        // by underscores; "…_00042_wp00s.log" gives 42. With no match, captured(1) is empty and
        // toInt gives 0.
        const QRegularExpressionMatch m =
            QRegularExpression(R"(^\d{8}_\d{6}_(\d{5})_wp00s\.log$)").match(file.fileName());
        EXPECT_TRUE(m.hasMatch()) << file.fileName().toStdString();
        return m.captured(1).toInt();
    }

    static RunningService* service_;
};

RunningService* LogFileTest::service_ = nullptr;

TEST_F(LogFileTest, RecordsHaveTheFixedFormatAndPassTheDefaultMask) {
    const std::string out = run({"severities"});
    EXPECT_NE(out.find("init=\n"), std::string::npos) << out;
    // Mask 60 is 4+8+16+32: info, warning, error and fatal pass, while trace (1) and debug (2) do
    // not.
    EXPECT_NE(out.find("mask=60"), std::string::npos) << out;
    const QFileInfoList logs = files();
    ASSERT_EQ(logs.size(), 1);
    // Called only for the name check it makes.
    counterOf(logs.front());

    const QString stamp = R"(\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{2} \d{2}:\d{2}:\d{2}(\.\d{1,6})?)";
    // Each record is a blank line, a running number from 0, the bracketed stamp, the severity name
    // in parentheses, then the message lines. The pattern is anchored at both ends, so no other
    // text may appear.
    const QRegularExpression expected(QStringLiteral("^") +
                                      "\n0: \\[" + stamp + "\\]\\(info\\)\nseverity 4\n" +
                                      "\n1: \\[" + stamp + "\\]\\(warning\\)\nseverity 8\n" +
                                      "\n2: \\[" + stamp + "\\]\\(error\\)\nseverity 16\n" +
                                      "\n3: \\[" + stamp + "\\]\\(fatal\\)\nseverity 32\n" +
                                      "\n4: \\[" + stamp + "\\]\\(info\\)\ntwo\nlines\n" + "$");
    const QString text = contents(logs.front());
    EXPECT_TRUE(expected.match(text).hasMatch()) << text.toStdString();
}

TEST_F(LogFileTest, TheStoredMaskDecidesAndUnknownSeveritiesPrintAsNumbers) {
    // Mask 3 holds the bits of trace (1) and debug (2). Severity 3 shares them and is written
    // under its number; 4 shares none and 0 has none.
    run({"--mask", "3", "severities"});
    const QFileInfoList logs = files();
    ASSERT_EQ(logs.size(), 1);
    const QString text = contents(logs.front());
    EXPECT_TRUE(text.contains("(trace)\nseverity 1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("(debug)\nseverity 2\n"));
    EXPECT_TRUE(text.contains("(3)\nseverity 3\n"));
    EXPECT_FALSE(text.contains("severity 4"));
    EXPECT_FALSE(text.contains("severity 0"));
}

TEST_F(LogFileTest, ANewFileFollowsTwoMillionBytes) {
    run({"write", "21", "100000"});
    const QFileInfoList logs = files();
    ASSERT_EQ(logs.size(), 2);
    // A record that would cross the limit goes into the next file.
    EXPECT_LE(logs[0].size(), 2000000);
    // The first file was filled until a further record of about 100000 bytes plus its header no
    // longer fitted under 2000000.
    EXPECT_GT(logs[0].size(), 2000000 - 100100);
    EXPECT_EQ(counterOf(logs[1]), counterOf(logs[0]) + 1);
}

TEST_F(LogFileTest, TheCounterContinuesAfterARestartWhileRecordNumbersStartAgain) {
    run({"flush", "2"});
    // Going by the checks, each flush ends a file: two runs leave three files.
    run({"flush", "1"});
    const QFileInfoList logs = files();
    ASSERT_EQ(logs.size(), 3);
    QList<int> counters;
    for (const QFileInfo& log : logs) {
        counters << counterOf(log);
    }
    // Sorted by counter rather than trusting name order, so the check needs only consecutive
    // values.
    std::sort(counters.begin(), counters.end());
    EXPECT_EQ(counters[1], counters[0] + 1);
    EXPECT_EQ(counters[2], counters[1] + 1);
    for (const QFileInfo& log : logs) {
        if (counterOf(log) == counters[2]) {
            // Only the newest file, from the second run, must begin with record 0.
            EXPECT_TRUE(contents(log).startsWith("\n0: [")) << contents(log).toStdString();
        }
    }
}

TEST_F(LogFileTest, ALogFileThatCannotBeWrittenDoesNotEndTheProgram) {
    const std::string out = run({"vanish"});
    EXPECT_NE(out.find("still nowhere"), std::string::npos) << out;
    EXPECT_NE(out.find("The log file cannot be written"), std::string::npos) << out;
    EXPECT_NE(out.find("mask=60"), std::string::npos) << out;
}

// Without a data folder (here: its root is not an absolute path) the log
// folder is an empty path, which to QDir is the working directory: the
// helper finds nothing to replace, and where it runs keeps what it holds.
TEST_F(LogFileTest, WithoutADataFolderTheHelperRemovesNothing) {
    const QString workdir = QString::fromStdString(orvel::test::testTmp()) + "/helper-workdir";
    ASSERT_TRUE(QDir().mkpath(workdir + "/below"));
    QFile kept(workdir + "/below/kept.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    // sh receives "sh" as $0, the work folder as $1 and the helper as $2; quoting keeps spaces in
    // paths. exec makes the helper's status the one waited on.
    ChildProcess helper({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" vanish", "sh", workdir.toStdString(), LOG_FILE_HELPER},
                        {"ORVEL_INSTALL_ROOT=not/absolute"});
    EXPECT_EQ(helper.wait(60s), 0) << helper.output();
    EXPECT_NE(helper.output().find("init=Can't create logging engine.Error no log folder"), std::string::npos)
        << helper.output();
    EXPECT_TRUE(QFile::exists(workdir + "/below/kept.txt"));
}

TEST_F(LogFileTest, TheCollectorKeepsEightFilesAndEightMebibytes) {
    // Eleven flushes would leave eleven files; the collector keeps the newest eight.
    run({"flush", "11"});
    EXPECT_EQ(files().size(), 8);

    // Starts empty, so only the size rule decides below.
    MiscUtils::removeFolderTree(logsDir());
    // Five files of 1.9 MB are more than 8 MiB together.
    for (int i = 0; i < 5; ++i) {
        run({"write", "19", "100000"});
    }
    qint64 total = 0;
    for (const QFileInfo& log : files()) {
        total += log.size();
    }
    // 8388608 is 8 × 1024 × 1024. Five files of about 1.9 MB are about 9.5 MB; dropping the oldest
    // one leaves four, about 7.6 MB.
    EXPECT_LE(total, 8388608);
    EXPECT_EQ(files().size(), 4);
}

}  // namespace
