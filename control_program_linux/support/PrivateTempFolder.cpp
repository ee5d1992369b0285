#include "support/PrivateTempFolder.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/log/GuiLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const QString kPrefix = QStringLiteral("orvelctl-");

// The folder itself, never a link in its place.
int openFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

PrivateTempFolder::PrivateTempFolder() {
    const QString root = temporaryRoot(&error_);
    if (root.isEmpty()) {
        return;
    }
    folder_ = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + kPrefix + "XXXXXX");
    if (!folder_->isValid()) {
        error_ = folder_->errorString();
        return;
    }
    lockFd_ = openFolder(folder_->path());
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_SH) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (lockFd_ >= 0) {
            ::close(lockFd_);
            lockFd_ = -1;
        }
    }
}

PrivateTempFolder::~PrivateTempFolder() {
    // Removed while still locked: no other run takes it for a stale one and
    // removes it under our feet.
    if (folder_) {
        folder_->remove();
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

QString PrivateTempFolder::temporaryRoot(QString* why) {
    // Qt's own temporary path is empty when TMPDIR names no existing folder,
    // and a name made from it would start at the file system's root.
    const QString root = QDir::tempPath();
    if (!root.isEmpty() && QFileInfo(root).isDir()) {
        return root;
    }
    if (why) {
        // As Qt reads it: an empty TMPDIR counts as none.
        QString named = qEnvironmentVariable("TMPDIR");
        if (named.isEmpty()) {
            named = QStringLiteral("/tmp");
        }
        *why = QFileInfo::exists(named)
                   ? QCoreApplication::translate("PrivateTempFolder", "The temporary folder %1 is not a folder.").arg(named)
                   : QCoreApplication::translate("PrivateTempFolder", "The temporary folder %1 does not exist.").arg(named);
    }
    return QString();
}

int PrivateTempFolder::removeStale() {
    static const QRegularExpression ownName(QStringLiteral("^orvelctl-[A-Za-z0-9]{6}$"));
    const QString root = temporaryRoot();
    if (root.isEmpty()) {
        return 0;
    }
    int removed = 0;
    const QStringList names = QDir(root).entryList({kPrefix + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!ownName.match(name).hasMatch()) {
            continue;
        }
        const QString path = root + QLatin1Char('/') + name;
        const int fd = openFolder(path);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        // In a sticky temporary folder nobody else can rename or replace a
        // folder of ours, so the path still names it when it is removed.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (MiscUtils::removeFolderTree(path)) {
                ++removed;
                GuiLog::Log(GuiLog::info) << "PrivateTempFolder: removed " << path << ", left by an earlier run";
            } else {
                GuiLog::Log(GuiLog::warning) << "PrivateTempFolder: could not remove " << path;
            }
        }
        ::close(fd);
    }
    return removed;
}
