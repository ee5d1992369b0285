#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;

// The installation's dump of the PC (the service's journal, the seats, the
// seat devices, the PCI devices, the configuration with its passwords
// masked): its script runs as root through pkexec and leaves one or more zip
// files in a new folder "orvelcore*" of the dump root.
//
// The script hands its folder to the calling user, who removes it once the
// zip files are read. Anybody can make such a folder in /tmp, so only a
// folder the script can have made in this run is taken: a real folder (no
// link) owned by this user, writable by nobody else, and changed no earlier
// than the call.
namespace SystemDump {

struct File {
    QString name;
    QByteArray data;
};

struct Result {
    // Empty when the dump worked; otherwise why not, for the administrator.
    QString error;
    QString folder;
    QList<File> files;
};

// Settings read once: ORVEL_PKEXEC (default /usr/bin/pkexec) and
// ORVEL_DUMP_ROOT (default /tmp); the script sits in the install root.
QString pkexecPath();
QString scriptPath();
QString dumpRoot();

// The newest folder "orvelcore*" in root that qualifies (see above), with its
// zip files; `since` is the time the script was started. The folder taken is
// removed.
Result takeDumpFolder(const QString& root, const QDateTime& since);

// One run of the script, without blocking the caller: finished() comes once
// it ended (or could not start) and its folder was read and removed, or at
// once when the run is cancelled.
class Run : public QObject {
    Q_OBJECT
public:
    explicit Run(QObject* parent = nullptr);
    // A run still going is cancelled.
    ~Run() override;

    void start();
    // Asks the script to stop (as root it only hears the end of its input)
    // and stops waiting for it; whatever it still leaves is removed.
    void cancel();
    bool isRunning() const { return process_ != nullptr; }
    bool wasCancelled() const { return cancelled_; }
    const Result& result() const { return result_; }

signals:
    void finished();

private:
    void ended(int code);
    void letGo();

    QProcess* process_ = nullptr;
    QDateTime since_;
    Result result_;
    bool cancelled_ = false;
};

}  // namespace SystemDump
