// The rotating log files behind GuiLog records.

#include "foundation/log/GuiLog.h"

#include "foundation/log/Bypass.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/store/ProgDataFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/counter.hpp>
#include <boost/log/core.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/smart_ptr/make_shared_object.hpp>
#include <boost/smart_ptr/weak_ptr.hpp>

#include <cstdio>
#include <exception>

namespace GuiLog {
namespace {

namespace logging = boost::log;
using FileSink = logging::sinks::synchronous_sink<logging::sinks::text_file_backend>;

// Sizes for Boost.Log's file backend and collector, in bytes except the file count. A file is
// closed and handed to the collector once it passes the rotation size. The collector deletes its
// oldest files while the folder passes the total size or the file count, or while the disk has
// less free space than the minimum.
constexpr std::uintmax_t kRotationSize = 2000000;
constexpr std::uintmax_t kCollectedMaxSize = 8388608;
constexpr std::uintmax_t kCollectedMinFreeSpace = 104857600;
constexpr std::uintmax_t kCollectedMaxFiles = 8;

// Set only after init succeeds, so a failed init is tried again by the next call, and flush does
// nothing until then.
bool g_initialised = false;
// The core owns the sink; flush reaches it through this.
boost::weak_ptr<FileSink> g_sink;

// "%Y-%b-%d %H:%M:%S%F": the fraction only when it is not zero.
void writeTimeStamp(logging::formatting_ostream& out, const boost::posix_time::ptime& time) {
    // date.month() runs from 1 to 12, hence the minus one into this table.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto date = time.date();
    const auto clock = time.time_of_day();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%s-%02d %02d:%02d:%02d", static_cast<int>(date.year()),
                  months[date.month() - 1], static_cast<int>(date.day()), static_cast<int>(clock.hours()),
                  static_cast<int>(clock.minutes()), static_cast<int>(clock.seconds()));
    out << text;
    // The fraction is padded to the clock's resolution: with six digits, a fraction of 5000 prints
    // as .005000.
    const auto fraction = clock.fractional_seconds();
    if (fraction != 0) {
        std::snprintf(text, sizeof text, ".%0*lld", static_cast<int>(boost::posix_time::time_duration::num_fractional_digits()),
                      static_cast<long long>(fraction));
        out << text;
    }
}

// "\n%1%: [%2%](%3%)\n%4%": record number, time stamp, severity, text.
void formatRecord(const logging::record_view& record, logging::formatting_ostream& out) {
    // Every record starts on a new line and the backend adds a missing newline at its end, so an
    // empty line separates records. An absent attribute leaves its place empty, e.g. "7:
    // [](warning)".
    out << '\n';
    if (auto id = record["RecordID"].extract<unsigned int>()) {
        out << *id;
    }
    out << ": [";
    if (auto time = record["TimeStamp"].extract<boost::posix_time::ptime>()) {
        writeTimeStamp(out, *time);
    }
    out << "](";
    if (auto severity = record["Severity"].extract<int>()) {
        out << severityName(*severity).toStdString();
    }
    out << ")\n";
    if (auto message = record["Message"].extract<std::string>()) {
        out << *message;
    }
}

// A log file that cannot be opened or written must not end the program: the
// failure is reported once on standard error through the Qt message handler.
void reportLogFailure() {
    // Boost.Log calls this handler while its exception is being handled, so the bare throw
    // rethrows that exception to read its text.
    try {
        throw;
    } catch (const std::exception& e) {
        qWarning() << "The log file cannot be written:" << e.what();
    } catch (...) {
        qWarning() << "The log file cannot be written";
    }
}

}  // namespace

QString init() {
    if (g_initialised) {
        return {};
    }
    try {
        const QString folder = GuiDataStore::logsDir(true);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            // Without its folder the file would land in the working
            // directory; the records stay in the Qt debug output instead.
            return QCoreApplication::translate("GuiLog", "Can't create logging engine.Error %1")
                .arg(QStringLiteral("no log folder"));
        }
        Bypass::log(QStringLiteral("workplace number query of the log file name"));
        // The workplace part is two digits: 0 gives "00", so a file name ends in "_wp00s.log"
        // after the date, the time and a five-digit file counter.
        const QString workplace = QString::asprintf("%02d", 0);
        const std::string pattern =
            (folder + QStringLiteral("/%Y%m%d_%H%M%S_%5N_wp") + workplace + QStringLiteral("s.log")).toUtf8().toStdString();

        // Each file is truncated when opened, and the final rotation hands the last file to the
        // collector when the sink goes away.
        auto backend = boost::make_shared<logging::sinks::text_file_backend>(
            logging::keywords::file_name = pattern, logging::keywords::rotation_size = kRotationSize,
            logging::keywords::open_mode = std::ios_base::out | std::ios_base::trunc,
            logging::keywords::auto_newline_mode = logging::sinks::insert_if_missing,
            logging::keywords::enable_final_rotation = true);
        backend->set_file_collector(logging::sinks::file::make_collector(
            logging::keywords::target = folder.toUtf8().toStdString(),
            logging::keywords::max_size = kCollectedMaxSize,
            logging::keywords::min_free_space = kCollectedMinFreeSpace,
            logging::keywords::max_files = kCollectedMaxFiles));
        // Files left in the folder by earlier runs count against the collector's limits.
        backend->scan_for_files();
        // Each record is flushed to the file as it is written.
        backend->auto_flush(true);

        auto sink = boost::make_shared<FileSink>(backend);
        logging::core_ptr core = logging::core::get();
        // The handler is set before the sink is added, so a failure on the first record already
        // reaches it.
        core->set_exception_handler(&reportLogFailure);
        sink->set_formatter(&formatRecord);
        core->add_sink(sink);
        core->add_global_attribute("TimeStamp", logging::attributes::local_clock());
        // Record numbers start at 0 and rise by 1 per record.
        core->add_global_attribute("RecordID", logging::attributes::counter<unsigned int>(0, 1));
        setFileLogReady();
        g_sink = sink;

        const ProgDataFile record;
        // A stored mask of 0 leaves the current mask in place.
        const int storedMask = static_cast<int>(record.message().log_mask());
        if (storedMask != 0) {
            setLogMask(storedMask);
        }
    } catch (const std::exception& e) {
        return QCoreApplication::translate("GuiLog", "Can't create logging engine.Error %1")
            .arg(QString::fromLocal8Bit(e.what()));
    }
    g_initialised = true;
    return {};
}

void flush() {
    if (!g_initialised) {
        return;
    }
    try {
        // Pending output is written first; rotating then closes the current file and hands it to
        // the collector. Any failure is swallowed, so flush never throws.
        logging::core::get()->flush();
        if (auto sink = g_sink.lock()) {
            sink->locked_backend()->rotate_file();
        }
    } catch (...) {
    }
}

}  // namespace GuiLog
