#pragma once

#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The control program's data folder and the files in it: the workplace
// settings file, the start-stations record, the context file of the
// persistent record and the "GuiLogs" folder. Nothing here throws; failures
// come back as texts (empty on success) and codes.
namespace GuiDataStore {

// Codes written through the code pointers.
inline constexpr int kOk = 0;
inline constexpr int kServiceWriteFailed = -65430;
inline constexpr int kMutexFailed = -65436;

// Every call of the store to the service lets polkit ask the person at the
// screen for an administrator's password, through the desktop's agent, when
// they are neither root nor in the service's administrators' group.
inline constexpr bool kAskForPassword = true;

using SettingsPtr = std::unique_ptr<QSettings>;

// The groups a settings key is looked up in, in this order: the current
// version's group, then the top level of older files.
extern const QStringList versionGroups;

// Resolves (and creates) the data folder once and reports whether the store
// can be used: an error text and a non-zero code when it cannot.
QString open(int* code);
bool instance();
// Reads the context file through the service, the first step of a start that
// needs the service's rights, so that a refusal (or the password polkit asks
// for) comes at once and not amid the main window's work. The service
// client's text on failure.
QString checkAccess();

// The program's install folder: ORVEL_INSTALL_ROOT, read once, else
// "/opt/tavolabs/orvelmultiseat".
QString installRoot();
// The install root with a leading "/opt/" turned into "/etc/".
QString dataRoot();
// The data folder, or empty when it cannot be resolved (and created).
QString resolveDataFolder(bool create);
QString dataFolder();
// The "GuiLogs" folder; empty when the data folder cannot be resolved.
QString logsDir(bool create);

// Settings of the current workplace; writes pending changes when released.
SettingsPtr openSettings();
QVariant value(SettingsPtr& settings, const QString& key, const QVariant& def = {});
void setValue(SettingsPtr& settings, const QString& key, const QVariant& value);
void remove(SettingsPtr& settings, const QString& key);

// The started workplaces, under the cross-process mutex.
std::uint32_t readStartStationsMask();
QString writeStartStationsMask(std::uint32_t mask, int* code);
bool startStationsExists();

// The context file; empty when the data folder cannot be resolved.
QString contextFilePath();
// A missing file reads as no bytes and an empty text; a failed read gives a text.
QString readContextFile(QByteArray& out);
QString writeContextFile(const QByteArray& data, int* code);
// Keeps a damaged context file's bytes beside it (".bad") before it is replaced.
QString keepDamagedContextFile(const QByteArray& data);

}  // namespace GuiDataStore
