#pragma once

#include <QString>
#include <QTextStream>

namespace GuiLog {

// Severities are bits, so that one mask can pick any subset of them.
enum GuiLogSeverity : int {
    trace = 1,
    debug = 2,
    info = 4,
    warning = 8,
    error = 16,
    fatal = 32,
};

// A text stream that collects one record and writes it when destroyed:
//     GuiLog::Log(GuiLog::error) << "cannot open " << path;
class Log : public QTextStream {
public:
    explicit Log(int severity);
    ~Log() override;

    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

private:
    int severity_;
    QString text_;
};

int defaultLogMask();
int minimalLogMask();
void setLogMask(int mask);
int logMask();

// Whether a record of this severity reaches the log file under the mask.
bool severityPasses(int severity, int mask);

// The name a severity has in the log file; other values print as numbers.
QString severityName(int severity);

// Reports a missing resource the first time its name is seen.
void logMissingResource(const QString& name);

// Called once the file sink exists: from then on records go to the logging
// core too, filtered by the current mask.
void setFileLogReady();
bool isFileLogReady();

// Sets up the rotating log files in the data store's "GuiLogs" folder: empty
// on success (and when already set up), else the error text; without a data
// folder the records stay in the Qt debug output only.
QString init();
// Closes the current log file, so the folder holds complete files; the next
// record opens a new one.
void flush();

}  // namespace GuiLog
