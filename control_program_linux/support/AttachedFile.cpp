/*
 * Pins a chosen path to the file it named when it was chosen, then reopens that name without
 * following links and compares device and inode with the recorded pair to choose between Opened,
 * Changed, Gone and Unreadable.
 */
#include "support/AttachedFile.h"

#include "support/ReportZip.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

AttachedFile AttachedFile::choose(const QString& path) {
    AttachedFile attached;
    const QFileInfo info(path);
    attached.target_ = info.canonicalFilePath();
    // A name that resolves to nothing keeps its absolute path and no identity, so open() can never
    // report it as Opened.
    if (attached.target_.isEmpty()) {
        attached.target_ = info.absoluteFilePath();
        return attached;
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(attached.target_).constData(), &st) == 0) {
        attached.identity_ = Identity{st.st_dev, st.st_ino};
    }
    return attached;
}

AttachedFile::Open AttachedFile::open(QFile& file) const {
    struct stat st {};
    const bool opened = openRegularFileNoFollow(file, target_, -1, &st);
    // Read at once, before later calls can overwrite errno.
    const int why = errno;
    // st is filled whenever the name could be opened, regular file or not.
    const bool same = identity_ && (opened || why == EINVAL) && st.st_dev == identity_->device &&
                      st.st_ino == identity_->inode;
    if (opened) {
        if (same) {
            return Open::Opened;
        }
        file.close();
        return Open::Changed;
    }
    switch (why) {
    case ENOENT:
    case ENOTDIR:
        return Open::Gone;
    case ELOOP:
        return Open::Changed;
    case EINVAL:
        return same ? Open::Unreadable : Open::Changed;
    default:
        return Open::Unreadable;
    }
}
