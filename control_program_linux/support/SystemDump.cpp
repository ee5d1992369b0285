#include "support/SystemDump.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "support/ReportZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace SystemDump {
namespace {

// A file system's time stamps come from a coarse clock that can lag the
// clock the call was timed with; a folder made right after the start may
// look this much older.
constexpr qint64 kClockSlackMs = 1000;

// The context lupdate gives the texts of this namespace.
QString tr(const char* text) { return QCoreApplication::translate("SystemDump", text); }

QString settingOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? QString::fromLocal8Bit(value) : QString::fromLatin1(fallback);
}

class FolderFd {
public:
    explicit FolderFd(int fd) : fd_(fd) {}
    ~FolderFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderFd(FolderFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderFd& operator=(FolderFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FolderFd(const FolderFd&) = delete;
    FolderFd& operator=(const FolderFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// How long a cancelled script may take to hear that it should stop before
// it is killed, where the user may.
constexpr int kCancelGraceMs = 5000;

qint64 mtimeMs(const struct stat& st) { return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000; }

// Why the folder cannot be the one the script made in this run; empty when it can.
QString refusal(const struct stat& st, qint64 sinceMs) {
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("owned by user %1, not by this one").arg(st.st_uid);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("writable by others (mode %1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (mtimeMs(st) < sinceMs - kClockSlackMs)
        return QStringLiteral("older than this run");
    return {};
}

QStringList zipNames(int folderFd) {
    QStringList names;
    const int listFd = ::dup(folderFd);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.endsWith(QLatin1String(".zip")))
            names << name;
    }
    ::closedir(listing);
    names.sort();
    return names;
}

QString failure(int code) {
    if (code == -2)
        return tr("%1 could not be started.").arg(pkexecPath());
    return tr("Collecting the system information failed: %1 ended with code %2.")
        .arg(QFileInfo(scriptPath()).fileName())
        .arg(code);
}

}  // namespace

QString pkexecPath() {
    static const QString path = settingOr("ORVEL_PKEXEC", "/usr/bin/pkexec");
    return path;
}

QString scriptPath() { return GuiDataStore::installRoot() + QStringLiteral("/dump_system_logs.sh"); }

QString dumpRoot() {
    static const QString root = settingOr("ORVEL_DUMP_ROOT", "/tmp");
    return root;
}

Result takeDumpFolder(const QString& root, const QDateTime& since) {
    Result result;
    const qint64 sinceMs = since.toMSecsSinceEpoch();
    FolderFd best(-1);
    qint64 bestMtime = 0;
    const QStringList names = QDir(root).entryList({QStringLiteral("orvelcore*")},
                                                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = root + QLatin1Char('/') + name;
        FolderFd folder(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        QString why;
        if (folder.get() < 0 || ::fstat(folder.get(), &st) != 0)
            why = QStringLiteral("a link or not a folder");
        else
            why = refusal(st, sinceMs);
        if (!why.isEmpty()) {
            GuiLog::Log(GuiLog::warning) << "SystemDump: " << path << " not taken: " << why;
            continue;
        }
        if (best.get() < 0 || mtimeMs(st) > bestMtime) {
            best = std::move(folder);
            bestMtime = mtimeMs(st);
            result.folder = path;
        }
    }
    if (best.get() < 0) {
        result.error = tr("The system information collector left no dump folder of its own in %1.").arg(root);
        return result;
    }
    for (const QString& name : zipNames(best.get())) {
        QFile file;
        if (!openRegularFileNoFollow(file, name, best.get())) {
            result.error = tr("The system dump file %1 could not be read.").arg(result.folder + QLatin1Char('/') + name);
            result.files.clear();
            break;
        }
        result.files.append(File{name, file.readAll()});
    }
    if (result.files.isEmpty() && result.error.isEmpty())
        result.error = tr("The system dump folder %1 holds no zip file.").arg(result.folder);
    // The script handed the folder over: read, it has served.
    best = FolderFd(-1);
    if (!MiscUtils::removeFolderTree(result.folder))
        GuiLog::Log(GuiLog::warning) << "SystemDump: " << result.folder << " could not be removed";
    return result;
}

Run::Run(QObject* parent) : QObject(parent) {}

Run::~Run() { letGo(); }

void Run::start() {
    if (process_ != nullptr)
        return;
    since_ = QDateTime::currentDateTimeUtc();
    GuiLog::Log(GuiLog::info) << "SystemDump: running " << pkexecPath() << " " << scriptPath();
    // The application's child: after a cancel it lives on until the script ends.
    process_ = new QProcess(QCoreApplication::instance());
    process_->setProcessChannelMode(QProcess::MergedChannels);
    connect(process_, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) { ended(status == QProcess::NormalExit ? code : -1); });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-2);
    });
    // Its input stays open while the program waits: its end tells the
    // script to stop.
    process_->start(pkexecPath(), {scriptPath()});
}

void Run::cancel() {
    if (process_ == nullptr)
        return;
    GuiLog::Log(GuiLog::info) << "SystemDump: cancelled";
    letGo();
    cancelled_ = true;
    result_ = Result();
    // The namespace's tr: Run's own would give the text another context.
    result_.error = SystemDump::tr("Collecting the system information was cancelled.");
    emit finished();
}

void Run::ended(int code) {
    QProcess* process = std::exchange(process_, nullptr);
    const QString output = QString::fromLocal8Bit(process->readAll()).trimmed();
    process->disconnect(this);
    process->deleteLater();
    if (code != 0) {
        result_.error = failure(code);
        GuiLog::Log(GuiLog::warning) << "SystemDump: " << result_.error << " " << output;
    } else {
        GuiLog::Log(GuiLog::info) << "SystemDump: the script says " << output;
        result_ = takeDumpFolder(dumpRoot(), since_);
    }
    emit finished();
}

void Run::letGo() {
    QProcess* process = std::exchange(process_, nullptr);
    if (process == nullptr)
        return;
    process->disconnect(this);
    const QDateTime since = since_;
    // A script that was just done when the cancel came leaves its folder:
    // that goes too.
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            [process, since](int code, QProcess::ExitStatus status) {
                if (status == QProcess::NormalExit && code == 0)
                    takeDumpFolder(dumpRoot(), since);
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    // Running as root, the script is out of reach of the user's signals; the
    // end of its input is its cue. pkexec still asking for the password, or
    // a script run by root, ends on the signal.
    process->closeWriteChannel();
    process->terminate();
    QTimer::singleShot(kCancelGraceMs, process, [process] { process->kill(); });
}

}  // namespace SystemDump
