#include "foundation/store/DsLocalFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

#include "foundation/store/GuiDataStore.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/engine/OrvelqvLibSingleton.h"

namespace GuiDataStore {
namespace {

constexpr int kSettingsFileMode = 0666;
constexpr std::uint32_t kUnreadableStartStations = 3;

std::string servicePath(const QString& path) { return path.toStdString(); }

}  // namespace

DsLocalFolder::DsLocalFolder(const QString& folder, const QString& whyNot, int code)
    : dir(folder), folderMissing_(folder.isEmpty()), whyNot_(whyNot), code_(code) {}

QString DsLocalFolder::unavailableText() const {
    QString text = QStringLiteral("The data folder %1 can't be used").arg(dataRoot() + "/orvelmultiseat");
    if (!whyNot_.isEmpty()) {
        text += QStringLiteral(": ") + whyNot_;
    }
    return text;
}

QString DsLocalFolder::open(int* code) {
    if (usable()) {
        return DsIfc::open(code);
    }
    if (code != nullptr) {
        *code = code_ != 0 ? code_ : kServiceWriteFailed;
    }
    return unavailableText();
}

QSettings* DsLocalFolder::settings() {
    if (!usable()) {
        // A settings object on no file: values set in it live in memory only,
        // where the unresolved folder would otherwise put a file in the
        // working directory.
        return new QSettings(QString(), QSettings::IniFormat);
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("wpsettings_%1.ini").arg(currentTerminalNumber()));
    // Every local user's session writes this file itself. The settings are
    // opened many times a run: the service is asked once, and again only
    // when the file no longer has the mode and group it left (QSettings
    // replaces the file when it writes, but copies its mode).
    const bool exists = QFileInfo::exists(path);
    GrantedMode now{};
    const auto granted = granted_.constFind(path);
    if (!exists || !currentMode(path, &now) || granted == granted_.constEnd() || !(*granted == now)) {
        const ServiceErrorText error =
            exists ? MorvSvcClient::setPermissions(servicePath(path), kAskForPassword, kSettingsFileMode)
                   : MorvSvcClient::createFile(servicePath(path), kAskForPassword, kSettingsFileMode);
        if (error.empty() && currentMode(path, &now)) {
            granted_.insert(path, now);
        } else {
            granted_.remove(path);
        }
    }
    return new QSettings(path, QSettings::IniFormat);
}

bool DsLocalFolder::currentMode(const QString& path, GrantedMode* mode) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    *mode = GrantedMode{st.st_mode & 07777, st.st_gid};
    return true;
}

QString DsLocalFolder::startStationsPath() const { return dir.absoluteFilePath(QStringLiteral("startstations")); }

std::uint32_t DsLocalFolder::readStartStations() {
    if (!usable()) {
        return kUnreadableStartStations;
    }
    QByteArray bytes;
    if (!readRecord(startStationsPath(), bytes).isEmpty()) {
        return kUnreadableStartStations;
    }
    return startStationsFromRecord(bytes);
}

std::uint32_t DsLocalFolder::startStationsFromRecord(QByteArray record) {
    const int end = record.indexOf('\0');
    if (end >= 0) {
        record.truncate(end);
    }
    bool ok = false;
    const uint mask = QString::fromLatin1(record).toUInt(&ok, 0);
    return ok ? mask : kUnreadableStartStations;
}

QString DsLocalFolder::writeStartStations(std::uint32_t mask, int* code) {
    if (!usable()) {
        if (code != nullptr) {
            *code = kServiceWriteFailed;
        }
        return unavailableText();
    }
    if (mask == 0) {
        return removeRecord(startStationsPath(), code);
    }
    const QByteArray text = (QStringLiteral("0x") + QString::number(mask, 16)).toUtf8();
    return writeRecord(text, startStationsPath(), code);
}

bool DsLocalFolder::startStationsExists() { return usable() && QFileInfo::exists(startStationsPath()); }

QString DsLocalFolder::readRecord(const QString& path, QByteArray& out) {
    out.clear();
    if (!QFile::exists(path)) {
        return {};
    }
    QByteArray bytes;
    const QString error =
        QString::fromStdString(MorvSvcClient::readFile(servicePath(path), bytes, kAskForPassword));
    if (error.isEmpty()) {
        out = bytes;
    }
    return error;
}

QString DsLocalFolder::writeRecord(const QByteArray& data, const QString& path, int* code) {
    const QString error =
        QString::fromStdString(MorvSvcClient::writeFile(servicePath(path), data, kAskForPassword));
    if (code != nullptr) {
        *code = error.isEmpty() ? kOk : kServiceWriteFailed;
    }
    return error;
}

// A removal that failed is reported: the record would otherwise come back at
// the next read while the caller believes it gone.
QString DsLocalFolder::removeRecord(const QString& path, int* code) {
    const QString error = QString::fromStdString(MorvSvcClient::removePath(servicePath(path), kAskForPassword));
    if (code != nullptr) {
        *code = error.isEmpty() ? kOk : kServiceWriteFailed;
    }
    return error;
}

}  // namespace GuiDataStore
