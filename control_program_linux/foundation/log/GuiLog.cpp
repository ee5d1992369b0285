/*
 * Collects each message in a text stream and, when the Log object is destroyed, prints it to the
 * Qt debug output. Once setFileLogReady has run, it also hands the message to Boost.Log as a
 * record with its severity. The mask is shared state: setLogMask changes which records the
 * Boost.Log filter lets through, while the Qt output gets every message.
 */
#include "foundation/log/GuiLog.h"

#include <QDebug>

#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include <set>

namespace GuiLog {
namespace {

int g_mask = 60;
bool g_fileLogReady = false;
std::set<QString> g_reportedResources;

}  // namespace

Log::Log(int severity) : severity_(severity) {
    // The stream writes into text_, so every << appends to the message.
    setString(&text_, QIODevice::WriteOnly);
}

Log::~Log() {
    // Moves any buffered stream text into text_ before it is printed.
    flush();
    qDebug() << text_;
    // Empty messages never reach the file log.
    if (g_fileLogReady && !text_.isEmpty()) {
        boost::log::sources::severity_logger<int> source;
        if (boost::log::record rec = source.open_record(boost::log::keywords::severity = severity_)) {
            boost::log::record_ostream out(rec);
            out << text_.toUtf8().constData();
            out.flush();
            source.push_record(std::move(rec));
        }
    }
}

int defaultLogMask() { return 60; }

int minimalLogMask() { return 56; }

void setLogMask(int mask) { g_mask = mask; }

int logMask() { return g_mask; }

// Severities are bits: a message passes when its bit is set in the mask.
bool severityPasses(int severity, int mask) { return (severity & mask) != 0; }

QString severityName(int severity) {
    switch (severity) {
    case trace: return QStringLiteral("trace");
    case debug: return QStringLiteral("debug");
    case info: return QStringLiteral("info");
    case warning: return QStringLiteral("warning");
    case error: return QStringLiteral("error");
    case fatal: return QStringLiteral("fatal");
    default: return QString::number(severity);
    }
}

void logMissingResource(const QString& name) {
    // Each resource name is reported only once per process; set::insert reports a repeat by
    // returning false.
    if (!g_reportedResources.insert(name).second)
        return;
    Log(error) << "RESOURCE " << name;
    qDebug() << "RESOURCE " << name;
}

void setFileLogReady() {
    // The mask is read when each record is filtered, so a later setLogMask
    // takes effect with the next record.
    boost::log::core::get()->set_filter([](const boost::log::attribute_value_set& values) {
        auto severity = values["Severity"].extract<int>();
        // A record without an int Severity attribute is dropped.
        return severity && severityPasses(*severity, g_mask);
    });
    g_fileLogReady = true;
}

bool isFileLogReady() { return g_fileLogReady; }

}  // namespace GuiLog
