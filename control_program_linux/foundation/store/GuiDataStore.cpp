/*
 * Resolves the data folder under the data root and serves the store's free functions through one
 * store object, a DsLocalFolder that is made once on first use. The folder checks, the removal of
 * a non-directory where the folder belongs, and the folder's creation all happen through the
 * service while the cross-process mutex is held. The start-stations and context-file calls also
 * take that mutex before they reach the store or the file. The store object is built from the
 * first resolution's result and kept for the run, so a folder that failed then is reported by
 * `open` for the rest of the run. Settings keys are looked up in each version group in turn, but
 * they are written only into the first.
 */
#include "foundation/store/GuiDataStore.h"

#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "foundation/engine/TerminalsCount.h"
#include "foundation/store/DsLocalFolder.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"

namespace GuiDataStore {

// An empty group name makes beginGroup act on the top level, so keys in older files written
// without a version group are still found.
const QStringList versionGroups{QStringLiteral("v2.0.0"), QString()};

namespace {

constexpr int kFolderMode = 0777;
// Returned when the mutex can't be taken: bit 0 alone, so only workplace 1 counts as started.
constexpr std::uint32_t kStartStationsWithoutMutex = 1;
const QString kDataFolderName = QStringLiteral("orvelmultiseat");
const QString kContextFileName = QStringLiteral("orvelmultiseat_ctx.dat");
const QString kLogsFolderName = QStringLiteral("GuiLogs");

// Set by `instance()` and not replaced afterwards, so every store call of the run goes through the
// same object.
std::unique_ptr<DsIfc> theInstance;

// QString::toStdString encodes as UTF-8, so paths reach the service in UTF-8.
std::string servicePath(const QString& path) { return path.toStdString(); }

// Takes the cross-process mutex; a failure gives the guard's text and, when
// a code is wanted, its code.
QString takeMutex(MorvSvcGlobalMutexToken& token, int* code) {
    int lockCode = kOk;
    // The caller's code is written only on failure, so after a success it keeps whatever value it
    // had.
    const QString error = MorvSvcGlobalMutexGuard(token, lockCode);
    if (!error.isEmpty() && code != nullptr) {
        *code = lockCode;
    }
    return error;
}

// The outcome of `resolve`: an empty folder means failure, and `error` and `code` then say why.
struct Resolution {
    QString folder;  // empty on failure
    QString error;
    int code = kOk;
};

Resolution failed(const QString& error, int code) { return Resolution{QString(), error, code}; }

// Resolves the data folder and says why when it cannot. Existence tests,
// removal and creation are one step under the cross-process mutex, so two
// programs starting together do not both create or remove it.
Resolution resolve(bool create) {
    const QString root = dataRoot();
    // A relative root would put the store wherever the program was started.
    if (!QDir::isAbsolutePath(root)) {
        // For example, ORVEL_INSTALL_ROOT set to "opt/x" gives the data root "opt/x", which isn't
        // absolute, so the store fails with kServiceWriteFailed.
        return failed(QStringLiteral("The data root '%1' is not an absolute path").arg(root), kServiceWriteFailed);
    }
    // cleanPath folds a trailing slash on the root, so "/etc/a/" and "/etc/a" both give
    // "/etc/a/orvelmultiseat".
    const QString folder = QDir::cleanPath(root + "/" + kDataFolderName);

    MorvSvcGlobalMutexToken token;
    int code = kOk;
    const QString lockError = takeMutex(token, &code);
    if (!lockError.isEmpty()) {
        return failed(lockError, code);
    }
    const QFileInfo before(folder);
    // A file at the folder's path is removed through the service so that the folder can be created
    // in its place.
    if (before.exists() && !before.isDir()) {
        const std::string error = MorvSvcClient::removePath(servicePath(folder), kAskForPassword);
        if (!error.empty()) {
            return failed(QString::fromStdString(error), kServiceWriteFailed);
        }
    }
    // With `create` false, the folder is only checked: a missing folder ends in the failure below.
    if (create && !QFileInfo::exists(folder)) {
        const std::string error = MorvSvcClient::createDir(servicePath(folder), kAskForPassword, kFolderMode);
        if (!error.empty()) {
            return failed(QString::fromStdString(error), kServiceWriteFailed);
        }
    }
    // Checked again after creation, so a service call that reports success without leaving a
    // directory still counts as a failure.
    if (!QFileInfo(folder).isDir()) {
        return failed(QStringLiteral("The data folder %1 does not exist").arg(folder), kServiceWriteFailed);
    }
    return Resolution{folder, QString(), kOk};
}

// Runs one step on the context file's path under the cross-process mutex; a
// data folder that cannot be resolved ends it with that reason, so the file
// is never looked for anywhere else.
template <typename Step>
QString withContextFile(const QString& suffix, int* code, Step&& step) {
    MorvSvcGlobalMutexToken token;
    const QString lockError = takeMutex(token, code);
    if (!lockError.isEmpty()) {
        return lockError;
    }
    const Resolution r = resolve(true);
    if (r.folder.isEmpty()) {
        if (code != nullptr) {
            *code = r.code;
        }
        return r.error;
    }
    const QString error = QString::fromStdString(step(servicePath(r.folder + "/" + kContextFileName + suffix)));
    if (code != nullptr) {
        *code = error.isEmpty() ? kOk : kServiceWriteFailed;
    }
    return error;
}

}  // namespace

QString installRoot() {
    // The variable is read once per process; an empty value counts as unset.
    static const QString root = [] {
        const char* value = std::getenv("ORVEL_INSTALL_ROOT");
        return (value != nullptr && *value != '\0') ? QString::fromLocal8Bit(value)
                                                    : QStringLiteral("/opt/tavolabs/orvelmultiseat");
    }();
    return root;
}

// For example, "/opt/tavolabs/orvelmultiseat" becomes "/etc/tavolabs/orvelmultiseat", while a root
// such as "/usr/local/x" is returned unchanged.
QString dataRoot() {
    static const QRegularExpression optPrefix(QStringLiteral("^/opt/"));
    QString root = installRoot();
    root.replace(optPrefix, QStringLiteral("/etc/"));
    return root;
}

// The reason for a failure is dropped here; only `open` passes it on.
QString resolveDataFolder(bool create) { return resolve(create).folder; }

// Every call runs a full resolution again, taking the mutex and creating the folder if it is
// missing.
QString dataFolder() { return resolveDataFolder(true); }

// Returns true in every case: when the folder failed to resolve, the store is still made with an
// empty folder and carries the reason for `open` to report.
bool instance() {
    if (!theInstance) {
        const Resolution r = resolve(true);
        theInstance = std::make_unique<DsLocalFolder>(r.folder, r.error, r.code);
    }
    return true;
}

QString open(int* code) {
    // The code is set to kOk first, and the store's `open` then overwrites it with 0 or with its
    // failure code.
    if (code != nullptr) {
        *code = kOk;
    }
    instance();
    return theInstance->open(code);
}

QString logsDir(bool create) {
    const QString base = dataFolder();
    if (base.isEmpty()) {
        return {};
    }
    const QString path = QDir(base + "/" + kLogsFolderName).path();
    if (create && !QFileInfo::exists(path)) {
        // The result of creation is ignored: the path is returned whether or not the folder now
        // exists.
        MorvSvcClient::createDir(servicePath(QDir(path).absolutePath()), kAskForPassword, kFolderMode);
    }
    return QDir(path).path();
}

SettingsPtr openSettings() {
    instance();
    return SettingsPtr(theInstance->settings());
}

// For example, a key stored only at the top level of an old file is missing in "v2.0.0" (an
// invalid QVariant), so the lookup falls through to the "" group and finds it there.
QVariant value(SettingsPtr& settings, const QString& key, const QVariant& def) {
    for (const QString& group : versionGroups) {
        settings->beginGroup(group);
        const QVariant found = settings->value(key);
        settings->endGroup();
        if (found.isValid()) {
            return found;
        }
    }
    return def;
}

void setValue(SettingsPtr& settings, const QString& key, const QVariant& value) {
    // An older top-level copy of the key stays in the file, but it is shadowed because the version
    // group is searched first.
    settings->beginGroup(versionGroups.first());
    settings->setValue(key, value);
    settings->endGroup();
}

void remove(SettingsPtr& settings, const QString& key) {
    // The key is removed from every group that `value` searches, so an old top-level value can't
    // come back on the next read.
    settings->remove(key);
    for (const QString& group : versionGroups) {
        settings->beginGroup(group);
        settings->remove(key);
        settings->endGroup();
    }
}

std::uint32_t readStartStationsMask() {
    MorvSvcGlobalMutexToken token;
    if (!takeMutex(token, nullptr).isEmpty()) {
        return kStartStationsWithoutMutex;
    }
    instance();
    // Bits outside allStationsMask() are cleared, including those of the "unreadable" mask 3.
    return theInstance->readStartStations() & allStationsMask();
}

QString writeStartStationsMask(std::uint32_t mask, int* code) {
    MorvSvcGlobalMutexToken token;
    const QString lockError = takeMutex(token, code);
    if (!lockError.isEmpty()) {
        return lockError;
    }
    instance();
    // A mask of 0 removes the start-stations record instead of writing it.
    return theInstance->writeStartStations(mask, code);
}

bool startStationsExists() {
    MorvSvcGlobalMutexToken token;
    if (!takeMutex(token, nullptr).isEmpty()) {
        // A mutex failure reads as "no record".
        return false;
    }
    instance();
    return theInstance->startStationsExists();
}

QString contextFilePath() {
    // As a side effect, this creates the data folder if it is missing.
    const QString folder = dataFolder();
    return folder.isEmpty() ? QString() : folder + "/" + kContextFileName;
}

QString readContextFile(QByteArray& out) {
    // `out` is cleared first, so a failed read leaves it empty and never half-filled.
    out.clear();
    QByteArray bytes;
    const QString error = withContextFile(QString(), nullptr, [&](const std::string& path) {
        return MorvSvcClient::readFile(path, bytes, kAskForPassword);
    });
    if (error.isEmpty()) {
        out = bytes;
    }
    return error;
}

QString checkAccess() {
    // The bytes are discarded: only the service's answer counts here.
    QByteArray ignored;
    return readContextFile(ignored);
}

QString writeContextFile(const QByteArray& data, int* code) {
    return withContextFile(QString(), code,
                           [&](const std::string& path) {
                               return MorvSvcClient::writeFile(path, data, kAskForPassword);
                           });
}

QString keepDamagedContextFile(const QByteArray& data) {
    // The suffix gives "orvelmultiseat_ctx.dat.bad" next to the context file.
    return withContextFile(QStringLiteral(".bad"), nullptr,
                           [&](const std::string& path) {
                               return MorvSvcClient::writeFile(path, data, kAskForPassword);
                           });
}

}  // namespace GuiDataStore
