#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The installation's dump of the PC (the service's journal, the seats, the
// seat devices, the PCI devices, the configuration with its passwords
// masked): its script runs as root through pkexec and leaves one or more zip
// files in a new folder "orvelcore*" of the dump root.
//
// Anybody can make such a folder in /tmp, so only a folder the script can
// have made in this run is taken: a real folder (no link) owned by root,
// writable by nobody else, and changed no earlier than the call.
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

// Runs the script through pkexec, waits for it and reads the zip files of the
// folder it made.
Result collect();

// The newest folder "orvelcore*" in root that qualifies (see above), with its
// zip files; `since` is the time the script was started.
Result takeDumpFolder(const QString& root, const QDateTime& since);

}  // namespace SystemDump
