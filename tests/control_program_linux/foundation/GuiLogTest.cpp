/*
 * Tests GuiLog's two outputs: every record goes to the Qt debug output, quoted, whatever its
 * severity, while the Boost.Log core only gets records whose severity passes the current mask.
 * FileRecords stands in for the log file by adding a sink that keeps each record's severity and
 * message. It puts the default mask back when it goes away, so the mask state that GuiLog keeps
 * between tests starts each test at the default.
 */
#include "foundation/log/GuiLog.h"
#include "support/QtTestSupport.h"

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

namespace logging = boost::log;

// Keeps what reaches the logging core, as a file sink would write it.
class CollectingBackend : public logging::sinks::basic_sink_backend<logging::sinks::synchronized_feeding> {
public:
    // Called through the synchronous frontend, which serialises calls; a record with no Severity
    // attribute is kept with -1.
    void consume(const logging::record_view& rec) {
        records.emplace_back(logging::extract_or_default<int>(rec["Severity"], -1),
                             QString::fromStdString(*logging::extract<std::string>(rec["Message"])));
    }
    std::vector<std::pair<int, QString>> records;
};

class FileRecords {
public:
    // The sink is added to the core before the file log is marked ready.
    FileRecords()
        : backend_(boost::make_shared<CollectingBackend>()),
          sink_(boost::make_shared<logging::sinks::synchronous_sink<CollectingBackend>>(backend_)) {
        logging::core::get()->add_sink(sink_);
        GuiLog::setFileLogReady();
    }
    // Removing the sink first means records logged after this object is gone are no longer
    // collected here.
    ~FileRecords() {
        logging::core::get()->remove_sink(sink_);
        GuiLog::setLogMask(GuiLog::defaultLogMask());
    }
    const std::vector<std::pair<int, QString>>& records() const { return backend_->records; }

private:
    boost::shared_ptr<CollectingBackend> backend_;
    boost::shared_ptr<logging::sinks::synchronous_sink<CollectingBackend>> sink_;
};

TEST(GuiLog, EveryRecordGoesToTheQtDebugOutputQuoted) {
    QtMessageCapture capture;
    { GuiLog::Log(GuiLog::trace) << "value=" << 42 << ' ' << QStringLiteral("a\"b"); }
    { GuiLog::Log log(GuiLog::error); }
    // The inner quote comes back escaped, and the Log that was given no text still gives an empty
    // quoted record. The trace record shows up here even though the default mask excludes it.
    EXPECT_EQ(capture.messages(), QStringList({QStringLiteral("\"value=42 a\\\"b\""), QStringLiteral("\"\"")}));
}

TEST(GuiLog, MaskDecidesWhichSeveritiesReachTheFile) {
    struct Case {
        int severity;
        bool withDefaultMask;
    };
    // With trace=1 through fatal=32, the default mask 60 is 4|8|16|32 (info to fatal) and the
    // minimal mask 56 is 8|16|32. A combined severity passes if any of its bits is in the mask, so
    // trace|info passes; 0 passes nothing.
    const Case cases[] = {
        {GuiLog::trace, false}, {GuiLog::debug, false}, {GuiLog::info, true},     {GuiLog::warning, true},
        {GuiLog::error, true},  {GuiLog::fatal, true},  {GuiLog::trace | GuiLog::info, true}, {0, false},
    };
    EXPECT_EQ(GuiLog::defaultLogMask(), 60);
    EXPECT_EQ(GuiLog::minimalLogMask(), 56);
    for (const Case& c : cases) {
        EXPECT_EQ(GuiLog::severityPasses(c.severity, GuiLog::defaultLogMask()), c.withDefaultMask) << c.severity;
        // A mask of -1 has every bit set, so every nonzero severity passes.
        EXPECT_EQ(GuiLog::severityPasses(c.severity, -1), c.severity != 0) << c.severity;
    }
}

TEST(GuiLog, FileRecordsFollowTheCurrentMaskAndSkipEmptyTexts) {
    QtMessageCapture quiet;
    FileRecords file;
    GuiLog::Log(GuiLog::trace) << "hidden trace";
    GuiLog::Log(GuiLog::info) << "shown info";
    // Info passes the default mask, but an empty text is never written to the file.
    GuiLog::Log(GuiLog::error) << "";
    // Mask 57 is warning..fatal plus trace, so trace now passes and info (4) no longer does.
    GuiLog::setLogMask(GuiLog::minimalLogMask() | GuiLog::trace);
    GuiLog::Log(GuiLog::trace) << QStringLiteral("trace with \u00e9");
    GuiLog::Log(GuiLog::info) << "hidden info";
    GuiLog::Log(0) << "never";

    const std::vector<std::pair<int, QString>> expected = {
        {GuiLog::info, QStringLiteral("shown info")},
        {GuiLog::trace, QStringLiteral("trace with \u00e9")},
    };
    EXPECT_EQ(file.records(), expected);
}

TEST(GuiLog, SeverityNamesAndNumbers) {
    const std::pair<int, const char*> cases[] = {
        {1, "trace"}, {2, "debug"}, {4, "info"}, {8, "warning"}, {16, "error"}, {32, "fatal"}, {3, "3"}, {0, "0"},
    };
    for (const auto& [severity, name] : cases)
        EXPECT_EQ(GuiLog::severityName(severity), QString::fromLatin1(name));
}

TEST(GuiLog, MissingResourceIsReportedOnce) {
    QtMessageCapture capture;
    FileRecords file;
    GuiLog::logMissingResource(QStringLiteral(":/images/none.png"));
    GuiLog::logMissingResource(QStringLiteral(":/images/none.png"));
    GuiLog::logMissingResource(QStringLiteral(":/images/other.png"));
    // The repeated path adds nothing to the file; the other path makes the second record.
    ASSERT_EQ(file.records().size(), 2u);
    EXPECT_EQ(file.records()[0], std::make_pair(int(GuiLog::error), QStringLiteral("RESOURCE :/images/none.png")));
    EXPECT_EQ(capture.count(QStringLiteral("\"RESOURCE :/images/none.png\"")), 1);
    // Besides the record itself, each first report also gives a second Qt line with the path
    // quoted on its own.
    EXPECT_EQ(capture.count(QStringLiteral("RESOURCE  \":/images/none.png\"")), 1);
}

}  // namespace
