#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QIODevice;
struct stat;

// The report archive's writers. Each call opens the archive (creating it when
// missing), makes one change and closes it again, so an archive on disk is
// always complete. Failures are written to the Qt debug output.
//
// An entry is called folder + "/" + entryName, or, without an entry name,
// folder + sourceName with no separator added (an absolute sourceName thus
// keeps its leading "/"). Names go to libzip as UTF-8; an entry of the same
// name is replaced.

// Makes sure the archive holds the folder entry; an existing one is no error.
bool createFolder(const QString& archive, const QString& folder);

// Stores everything the device yields as one entry.
bool addToZip(const QString& archive, const QString& sourceName, QIODevice* source, const QString& folder,
              const QString& entryName);
bool addToZip(const QString& archive, const QString& sourceName, QByteArray* bytes, const QString& folder,
              const QString& entryName);

// Opens a regular file for reading without following a link in its last
// name (relative to the folder descriptor dirFd when one is given); false for
// links (errno ELOOP), folders, devices and pipes (errno EINVAL). The file
// owns the descriptor. When given, *status gets what fstat says of the
// opened name, also when it was refused as no regular file.
bool openRegularFileNoFollow(QFile& file, const QString& name, int dirFd = -1, struct stat* status = nullptr);
