/*
 * Adds folders and in-memory entries to a zip archive through libzip, opening and closing the
 * archive afresh on every call. It also opens a name as a regular file without following links.
 * Every failure is logged through qDebug and returned as false; when a change is dropped through
 * zip_discard, nothing is written.
 */
#include "support/ReportZip.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Turns the code that zip_open reports into libzip's own text.
QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Writes the archive out; on failure says so under the operation's name and
// drops the changes.
bool closeArchive(zip_t* zip, const QString& operation, const QString& archive) {
    if (zip_close(zip) == 0) {
        return true;
    }
    qDebug().noquote() << QStringLiteral("%1: cannot close zip archive '%2': %3\n")
                              .arg(operation, archive, QString::fromUtf8(zip_strerror(zip)));
    zip_discard(zip);
    return false;
}

}  // namespace

bool createFolder(const QString& archive, const QString& folder) {
    int code = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_CREATE, &code);
    if (!zip) {
        qDebug().noquote() << QStringLiteral("%1: cannot open zip archive '%2': errno %3\n")
                                  .arg(QStringLiteral("createFolder"), archive)
                                  .arg(code);
        return false;
    }
    // A folder that is there already is no error.
    zip_dir_add(zip, folder.toUtf8().constData(), 0);
    return closeArchive(zip, QStringLiteral("createFolder"), archive);
}

bool addToZip(const QString& archive, const QString& sourceName, QIODevice* source, const QString& folder,
              const QString& entryName) {
    // Callers make the folder first, so this only confirms it; done before
    // this call opens the archive, so no two handles write one file.
    if (!folder.isEmpty()) {
        // Its result is not checked; a failure shows up when this call opens the archive.
        createFolder(archive, folder);
    }
    int code = 0;
    zip_t* zip = zip_open(archive.toUtf8().constData(), ZIP_CREATE, &code);
    if (!zip) {
        qDebug().noquote() << QStringLiteral("%1: cannot open zip archive '%2': %3\n")
                                  .arg(QStringLiteral("addToZip"), archive, zipErrorText(code));
        return false;
    }
    // libzip reads the data only in zip_close, so it lives until then.
    const QByteArray data = source->readAll();
    // The last argument 0 means libzip never frees data; the QByteArray keeps ownership.
    zip_source_t* buffer = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
    if (!buffer) {
        qDebug().noquote() << QStringLiteral("%1: cannot create buffer source: %2\n")
                                  .arg(QStringLiteral("addToZip"), QString::fromUtf8(zip_strerror(zip)));
        zip_discard(zip);
        return false;
    }
    // Without entryName the folder is a plain prefix: folder "logs/" and source "a.txt" give
    // "logs/a.txt". With entryName "b.txt" a slash is put in between: "logs/b.txt".
    const QString name = entryName.isEmpty() ? folder + sourceName : folder + QLatin1Char('/') + entryName;
    // An entry of the same name is replaced, not duplicated.
    if (zip_file_add(zip, name.toUtf8().constData(), buffer, ZIP_FL_OVERWRITE) < 0) {
        qDebug().noquote() << QStringLiteral("%1: cannot add file '%2': %3\n")
                                  .arg(QStringLiteral("addToZip"), sourceName, QString::fromUtf8(zip_strerror(zip)));
        // A source that zip_file_add did not take is still ours to free.
        zip_source_free(buffer);
        zip_discard(zip);
        return false;
    }
    return closeArchive(zip, QStringLiteral("addToZip"), archive);
}

bool addToZip(const QString& archive, const QString& sourceName, QByteArray* bytes, const QString& folder,
              const QString& entryName) {
    QBuffer buffer(bytes);
    buffer.open(QIODevice::ReadOnly);
    return addToZip(archive, sourceName, &buffer, folder, entryName);
}

// Returns false with errno set: openat's own errno (ELOOP for a link, ENOENT for nothing there),
// EINVAL when it is not a regular file, or EIO when QFile refuses the descriptor. *status is
// filled whenever fstat succeeds, even when false is returned.
bool openRegularFileNoFollow(QFile& file, const QString& name, int dirFd, struct stat* status) {
    // O_NONBLOCK: a pipe planted under the name must not hang the open.
    const int fd = ::openat(dirFd < 0 ? AT_FDCWD : dirFd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    int why = 0;
    if (::fstat(fd, &st) != 0) {
        why = errno;
    } else {
        if (status != nullptr) {
            *status = st;
        }
        if (!S_ISREG(st.st_mode)) {
            why = EINVAL;
        } else if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            why = EIO;
        }
    }
    if (why != 0) {
        ::close(fd);
        // Set after close(), which could otherwise overwrite the reason.
        errno = why;
        return false;
    }
    return true;
}
