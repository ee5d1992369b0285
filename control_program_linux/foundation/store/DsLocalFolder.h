#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>

#include <sys/types.h>

#include "foundation/store/DsIfc.h"

namespace GuiDataStore {

// The store in the data folder. Every change there goes through the service,
// which has the rights on it; only the workplace settings file is written by
// the control program itself.
class DsLocalFolder : public DsIfc {
public:
    // An empty folder means the data folder could not be resolved: `whyNot`
    // and `code` say why. Such a store reports that from `open`, and none of
    // its operations touches any file.
    explicit DsLocalFolder(const QString& folder, const QString& whyNot = {}, int code = 0);

    QString open(int* code) override;
    QSettings* settings() override;
    std::uint32_t readStartStations() override;
    QString writeStartStations(std::uint32_t mask, int* code) override;
    bool startStationsExists() override;

    // The mask a start-stations record holds: its text up to the first zero
    // byte, read as C reads an unsigned number ("0x" hexadecimal, a leading
    // "0" octal, else decimal); 3 when there is none.
    static std::uint32_t startStationsFromRecord(QByteArray record);

private:
    bool usable() const { return !folderMissing_; }
    QString startStationsPath() const;
    QString unavailableText() const;

    QString readRecord(const QString& path, QByteArray& out);
    QString writeRecord(const QByteArray& data, const QString& path, int* code);
    QString removeRecord(const QString& path, int* code);

    // What the service's mode change left on a settings file. While the file
    // still has it, the change would do nothing: it is not asked for again.
    struct GrantedMode {
        mode_t mode;
        gid_t group;
        bool operator==(const GrantedMode& other) const { return mode == other.mode && group == other.group; }
    };
    static bool currentMode(const QString& path, GrantedMode* mode);

    QDir dir;
    QHash<QString, GrantedMode> granted_;
    bool folderMissing_;
    QString whyNot_;
    int code_;
};

}  // namespace GuiDataStore
