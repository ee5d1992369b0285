/*
 * Keeps the process-wide list of terminals (System, Inventory and the workplaces) and moves
 * workplace settings between that list and the engine's workplace records. terminals() builds the
 * list from the engine on first use. Each record's login fields and affinity are snapshotted at
 * load and after every applied save, so saveTerminalsConfig can put the records back when the
 * administrator refuses a conflicting configuration. Start flags travel between the data store and
 * each terminal's startFlag, while the start variant and the application list live in file-level
 * statics.
 */
#include "model/Terminal.h"

#include "foundation/log/Bypass.h"
#include "foundation/engine/DeviceClassIds.h"
#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/log/GuiLog.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/ProgDataFile.h"
#include "model/DevEnumerator.h"
#include "model/DisplayIfc.h"
#include "morvsvc/SeatRules.hpp"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QSet>

#include <algorithm>
#include <cstring>

using namespace DevClassIds;

namespace {

// Sorted by number after loading: System (-1), Inventory (0), then the workplaces. Empty means not
// loaded yet.
QList<TerminalPtr> g_terminals;
// 0 means not read yet; startVariant() fills it on first use.
int g_startVariant = 0;
QList<AppListEntry> g_appList;

// What the engine's workplace records held when they were loaded or last
// saved, by workplace index: a refused save puts it back.
struct SavedFields {
    char userName[ORVEL_TEXT_FIELD_SIZE];
    char domainName[ORVEL_TEXT_FIELD_SIZE];
    char password[ORVEL_TEXT_FIELD_SIZE];
    std::uint32_t affinity;
};
// Keyed by the engine record's index, not by place in the list, and cleared together with the
// terminal list.
QHash<std::uint32_t, SavedFields> g_savedFields;

OrvelqvLib* engine() { return OrvelqvLibSingleton::getInstance(); }

// strnlen stops at the first zero or at the field's end, so a field filled to its last byte is
// still read no further.
QString fieldText(const char (&field)[ORVEL_TEXT_FIELD_SIZE]) {
    return QString::fromUtf8(field, int(strnlen(field, sizeof field)));
}

// The whole field is cleared first, so nothing of a longer old value stays
// behind the new one; a text too long is cut before a whole character.
void writeField(char (&field)[ORVEL_TEXT_FIELD_SIZE], const QString& text) {
    std::memset(field, 0, sizeof field);
    const QByteArray utf8 = text.toUtf8();
    int length = std::min(utf8.size(), int(sizeof field) - 1);
    if (length < utf8.size()) {
        // Steps back over continuation bytes (10xxxxxx) to the first byte of the character, which
        // is then cut as well. For "é" (C3 A9) with the cut at A9, length moves back to C3 and
        // neither byte is copied.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, utf8.constData(), size_t(length));
}

// A record index seen twice keeps the values of the later record.
void rememberSavedFields() {
    g_savedFields.clear();
    for (const ORVEL_TERMINAL* record = engine()->TerminalsList(); record; record = record->Next) {
        SavedFields& saved = g_savedFields[record->index];
        std::memcpy(saved.userName, record->DefaultUserName, sizeof saved.userName);
        std::memcpy(saved.domainName, record->DefaultDomainName, sizeof saved.domainName);
        std::memcpy(saved.password, record->DefaultPassword, sizeof saved.password);
        saved.affinity = record->Affinity;
    }
}

// A record whose index has no snapshot keeps its current values.
void restoreSavedFields() {
    for (ORVEL_TERMINAL* record = engine()->TerminalsList(); record; record = record->Next) {
        const auto it = g_savedFields.constFind(record->index);
        if (it == g_savedFields.constEnd())
            continue;
        std::memcpy(record->DefaultUserName, it->userName, sizeof it->userName);
        std::memcpy(record->DefaultDomainName, it->domainName, sizeof it->domainName);
        std::memcpy(record->DefaultPassword, it->password, sizeof it->password);
        record->Affinity = it->affinity;
    }
}

// "<empty>", or the start of the field's MD5 digest: enough to tell two
// values apart in a report without showing them.
QString digestText(const char (&field)[ORVEL_TEXT_FIELD_SIZE]) {
    if (field[0] == 0)
        return QStringLiteral("<empty>");
    // The whole fixed-size field is hashed, zero padding included. Six hex digits are three bytes
    // of the digest.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(field, int(sizeof field)), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(digest.left(6)) + QStringLiteral("...");
}

// Counts shifts until the mask is 0: 0b1011 gives 4, and 0 gives 0.
int highestBitPosition(std::uint32_t mask) {
    int position = 0;
    for (; mask; mask >>= 1)
        ++position;
    return position;
}

int readStartVariant() {
    Bypass::ret(QStringLiteral("readStartVariant"));
    return 1;
}

}  // namespace

int Terminal::appListMode = 0;

Terminal::Terminal(int number, QObject* parent) : QObject(parent), number(number) {}

QString Terminal::name() const { return name_.isEmpty() ? QString::number(number) : name_; }

// A one-digit number without a name is padded with a space, so "Workplace 3 " has the length of
// "Workplace 12". Numbers below -1 fall through to the error text.
QString Terminal::displayName() const {
    if (number > 0) {
        if (!name_.isEmpty())
            return tr("Workplace ") + QString::number(number) + QStringLiteral(": ") + name_;
        return tr("Workplace ") + QString::number(number) + (number < 10 ? QStringLiteral(" ") : QString());
    }
    if (number == -1)
        return tr("System");
    if (number == 0)
        return tr("Inventory");
    return tr("THIS IS ERROR!");
}

void Terminal::setIP4Address(const QHostAddress& address) {
    // An address of the other family is stored as the null QHostAddress.
    ip4Address = address.protocol() == QAbstractSocket::IPv4Protocol ? address : QHostAddress();
}

void Terminal::setIP6Address(const QHostAddress& address) {
    ip6Address = address.protocol() == QAbstractSocket::IPv6Protocol ? address : QHostAddress();
}

void Terminal::setAffinity(int mask) {
    const std::uint32_t all = engine()->OqvStatus()->AllCpusMask;
    // With all = 0b1111: mask 0 gives 0b1111, 0b0110 stays 0b0110, and 0b110000 keeps no existing
    // core and falls back to 0b1111.
    const std::uint32_t m = mask ? std::uint32_t(mask) & all : all;
    affinity = m ? m : all;
}

bool Terminal::hasDisplay(bool withMonitor) const {
    for (const DevIfcPtr& dev : devices) {
        if (dev->classGuid() != UUID_DEVINTERFACE_DISPLAY_ADAPTER)
            continue;
        if (!withMonitor)
            return true;
        // Only monitors actually present count here, not forced ones.
        if (auto* display = qobject_cast<DisplayIfc*>(dev.data()); display && display->hasMonitors(true))
            return true;
    }
    return false;
}

bool Terminal::getsSeat() const {
    const bool holdsASeatMaker = std::any_of(devices.begin(), devices.end(), [](const DevIfcPtr& dev) {
        // A removed device counts as having no record.
        const ORVEL_DEVICE* record = dev->removed() ? nullptr : dev->orvelDevice();
        // Only a display adapter whose record lacks the stays-on-seat0 flag makes a seat; the
        // service's rule then decides from the number.
        return dev->classGuid() == UUID_DEVINTERFACE_DISPLAY_ADAPTER && record &&
               !(record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0);
    });
    return com::tavolab::seatrules::workplaceGetsASeat(number, holdsASeatMaker);
}

bool Terminal::canHide() const {
    // System and Inventory can always hide; workplace 1 never can.
    if (number <= 0)
        return true;
    if (number == 1)
        return false;
    const std::uint32_t all = allStationsMask();
    // The bit of this workplace alone: for number 3, 0b111 & ~0b011 = 0b100.
    const std::uint32_t bit = stationsMaskOfCount(number) & ~stationsMaskOfCount(number - 1);
    for (const DevIfcPtr& dev : devices) {
        const std::uint32_t mask = dev->stationMask();
        // A device on every workplace (mask equal to all) is shared and does not hold the view; a
        // device assigned to this workplace does.
        if (mask != all && (mask & bit))
            return false;
    }
    return true;
}

void Terminal::addDevice(DevIfcPtr dev, bool flash) {
    if (!devices.contains(dev))
        devices.append(dev);
    emit sigDevInserted(dev, flash);
}

// Membership is looked up once per batch, not once per device in the list.
void Terminal::addDevices(const DevIfcList& devs, bool flash) {
    QSet<const DevIfc*> held;
    held.reserve(devices.size() + devs.size());
    for (const DevIfcPtr& dev : qAsConst(devices))
        held.insert(dev.data());
    for (const DevIfcPtr& dev : devs) {
        // The set also catches a device listed twice in devs, which is then appended only once.
        if (!held.contains(dev.data())) {
            held.insert(dev.data());
            devices.append(dev);
        }
    }
    // The signal carries the whole batch, including devices that were already held.
    emit sigDevsInserted(devs, flash);
}

void Terminal::removeDevice(DevIfcPtr dev) {
    // removeAll drops every copy; no signal is emitted when the device was not in the list.
    if (devices.removeAll(dev) > 0)
        emit sigDevRemoved(dev);
}

void Terminal::setDisplayed(bool yesNo) {
    // Setting the same value again emits nothing.
    if (displayed == yesNo)
        return;
    displayed = yesNo;
    emit sigDisplayed(yesNo);
}

void Terminal::loadTerminals() {
    int count = 0;
    for (const ORVEL_TERMINAL* record = engine()->TerminalsList(); record; record = record->Next)
        ++count;
    // Set before any workplace is built, because setTerminalsCount tells DevIfc that the
    // all-workplaces mask may have changed.
    setTerminalsCount(count);

    // The pseudo-terminals go in first; the sort below puts System ahead of Inventory.
    g_terminals.append(TerminalPtr::create(0));
    g_terminals.append(TerminalPtr::create(-1));
    // The names the administrator gave the workplaces live in the persistent
    // record; a workplace never renamed is named by its number.
    const ProgDataFile names;
    for (int n = 1; n <= count; ++n) {
        const ORVEL_TERMINAL* record = engine()->TerminalsList();
        // Linear search by index for each workplace. A number whose record is missing is skipped,
        // which leaves a gap.
        while (record && record->index != std::uint32_t(n))
            record = record->Next;
        if (!record)
            continue;
        auto terminal = TerminalPtr::create(n);
        terminal->userName = fieldText(record->DefaultUserName);
        terminal->domainName = fieldText(record->DefaultDomainName);
        Bypass::log(QStringLiteral("termPtr->setIP4Address(QHostAddress(swap32(term->IPAddress.s_addr)));"));
        const QString given = names.getTerminalName(n);
        // An unnamed workplace is stored with its number as its name, so name_ is not empty for
        // these.
        terminal->setName(given.isEmpty() ? QStringLiteral("%1").arg(n) : given);
        terminal->setAffinity(int(record->Affinity));
        g_terminals.append(terminal);
    }
    std::sort(g_terminals.begin(), g_terminals.end(),
              [](const TerminalPtr& a, const TerminalPtr& b) { return a->number < b->number; });
    // The order matters. The snapshot is taken from the records as loaded, and readStartStations
    // calls terminals(), which finds the list already filled instead of loading it again.
    rememberSavedFields();
    readStartStations();
}

QList<TerminalPtr>& Terminal::terminals() {
    // The list is non-empty afterwards, because loading adds the two pseudo-terminals even without
    // records.
    if (g_terminals.isEmpty())
        loadTerminals();
    return g_terminals;
}

TerminalPtr Terminal::terminalByNumber(int number) {
    // By number: a workplace without an engine record leaves a gap, so the
    // place in the list need not be number + 1.
    for (const TerminalPtr& terminal : terminals()) {
        if (terminal->number == number)
            return terminal;
    }
    return TerminalPtr();
}

// Less the two pseudo-terminals, so a gap in the numbers lowers the count.
int Terminal::workplaceCount() { return terminals().size() - 2; }

void Terminal::clearTerminals() {
    g_terminals.clear();
    // The snapshot goes too, since it belongs to the records of the list being forgotten.
    g_savedFields.clear();
}

StationMask Terminal::allStationsMask() { return ::allStationsMask(); }

StationMask Terminal::startStationsMask() {
    GuiLog::Log(GuiLog::trace) << "Terminal::startStationsMask begin";
    const StationMask mask = GuiDataStore::readStartStationsMask();
    GuiLog::Log(GuiLog::trace) << "Terminal::startStationsMask readStationsMask=" << QString::number(mask, 2);
    // Bits of workplaces that no longer exist are dropped.
    return mask & allStationsMask();
}

void Terminal::readStartStations() {
    const StationMask mask = GuiDataStore::readStartStationsMask();
    for (const TerminalPtr& terminal : terminals()) {
        // stationBitOf gives 0 for System, Inventory and numbers above 32, so their startFlag
        // keeps its value.
        if (const StationMask bit = stationBitOf(terminal->number))
            terminal->startFlag = (mask & bit) != 0;
    }
}

void Terminal::writeStartStations() {
    StationMask mask = 0;
    for (const TerminalPtr& terminal : terminals()) {
        if (terminal->startFlag)
            mask |= stationBitOf(terminal->number);
    }
    // The engine gets the mask first. A failing data-store write is only logged, not reported to
    // the caller.
    engine()->OqvCallAdminI(AdminContextStartStations, &mask, sizeof mask);
    // The admin callback of this platform keeps nothing: the data store is
    // where the mask lives.
    int code = 0;
    const QString error = GuiDataStore::writeStartStationsMask(mask, &code);
    if (!error.isEmpty())
        GuiLog::Log(GuiLog::error) << "Terminal::writeStartStations " << error << " code=" << code;
}

QString Terminal::saveTerminalsConfig(bool* needReboot, bool apply, bool* ok) {
    bool okLocal = true;
    bool rebootLocal = false;
    // Null out-parameters are pointed at locals, so the writes below need no checks.
    if (!ok)
        ok = &okLocal;
    if (!needReboot)
        needReboot = &rebootLocal;

    // The start mask is written before any check, so a refused save below does not undo it.
    writeStartStations();
    *ok = true;
    *needReboot = false;

    OrvelqvLib* lib = engine();
    for (ORVEL_TERMINAL* record = lib->TerminalsList(); record; record = record->Next) {
        // Workplaces only: a record without a workplace object is left as it is.
        const TerminalPtr terminal = record->index >= 1 ? terminalByNumber(int(record->index)) : TerminalPtr();
        if (!terminal)
            continue;
        writeField(record->DefaultUserName, terminal->userName);
        writeField(record->DefaultDomainName, terminal->domainName);
        // Automatic login needs no password: one stored before goes with
        // this save.
        std::memset(record->DefaultPassword, 0, sizeof record->DefaultPassword);
        Bypass::log(QString::number(terminal->ip4Address.toIPv4Address()));
        record->Affinity = terminal->affinity;
    }

    DevEnumerator* enumerator = DevEnumerator::instance();
    // Without workplaces every own mask is 0: the stored assignments stay.
    if (allStationsMask() != 0) {
        for (ORVEL_DEVICE* record = lib->DeviceListFirst(); record; record = record->Next) {
            // Devices the enumerator does not know keep their record's mask.
            if (const DevIfcPtr dev = enumerator->deviceFor(record))
                record->StationsMask = dev->ownStationMask();
        }
    }

    bool flag = false;
    // A non-null result means conflicts were found; that record is handed to conflictsText to list
    // them.
    const ORVEL_DEVICE* conflicts = lib->ValidateSettings(nullptr, allStationsMask(), &flag);
    if (conflicts) {
        QMessageBox question(QMessageBox::Question, tr("Device conflicts"),
                             tr("The device configuration you are saving\nhave some potentional conflicts!\nThe "
                                "following devices are conflicting:\n%1\n\nWould you nevertheless try to save it?")
                                 .arg(enumerator->conflictsText(conflicts)),
                             QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        // Device names come from the hardware: never read as markup.
        question.setTextFormat(Qt::PlainText);
        // No is the default, so pressing Enter does not save.
        question.setDefaultButton(QMessageBox::No);
        if (question.exec() != QMessageBox::Yes) {
            // The refused change must not reach the configuration through a
            // later save of the engine (the multiseat switch saves too).
            restoreSavedFields();
            // Device masks go back to their snapshot as well, so records and devices agree again.
            enumerator->restoreSavedMasks();
            *ok = false;
            return tr("User canceled conflicting\nworkplaces configuration");
        }
    }

    if (apply) {
        flag = false;
        // A nonzero result is a failure, and the snapshots are then not renewed.
        if (lib->ApplySettings(&flag) != 0) {
            GuiLog::Log(GuiLog::error) << "Terminal::saveTerminalsConfig ApplySettings failed";
            return tr("The workplaces configuration could not be saved.");
        }
        *needReboot = flag;
        // Only an applied save renews the snapshots. Without apply, a later refusal restores the
        // last loaded or applied values.
        rememberSavedFields();
        enumerator->rememberSavedMasks();
    }
    return QString();
}

QStringList Terminal::terminalReport() {
    QStringList lines;
    // The number of binary digits in the core mask, e.g. 0b1111 gives 4.
    const int digits = highestBitPosition(engine()->OqvStatus()->AllCpusMask);
    for (const ORVEL_TERMINAL* record = engine()->TerminalsList(); record; record = record->Next) {
        // Records numbered above the current count are left out; a negative count is treated as 0.
        if (record->index > std::uint32_t(std::max(terminalsCount(), 0)))
            continue;
        QString line = QStringLiteral("Terminal %1").arg(record->index);
        if (const TerminalPtr terminal = terminalByNumber(int(record->index)); terminal && !terminal->name().isEmpty())
            line += QStringLiteral(" Name=") + terminal->name();
        lines << line;
        Bypass::log(QStringLiteral("Terminal::terminalReport() "));
        lines << QStringLiteral("  Domain:%1").arg(digestText(record->DefaultDomainName));
        lines << QStringLiteral("  User  :%1").arg(digestText(record->DefaultUserName));
        lines << QStringLiteral("  Passwd:%1")
                     .arg(record->DefaultPassword[0] ? QStringLiteral("<set>") : QStringLiteral("<empty>"));
        // Affinity is cut to those low bits and printed in binary, zero-padded: 0b0101 with 4
        // digits prints 0101.
        if (digits > 0) {
            lines << QStringLiteral("  Affinity Mask=") +
                         QStringLiteral("%1").arg(record->Affinity & stationsMaskOfCount(digits), digits, 2,
                                                  QLatin1Char('0'));
        }
    }
    return lines;
}

bool Terminal::writeReplayTerminalsFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened is removed, so no older file stays at the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(path);
        return false;
    }
    const std::uint32_t version = 16777224;  // 0x01000008, little-endian
    // The bytes are written low byte first, whatever the host's byte order.
    const unsigned char header[4] = {std::uint8_t(version), std::uint8_t(version >> 8), std::uint8_t(version >> 16),
                                     std::uint8_t(version >> 24)};
    bool written = file.write(reinterpret_cast<const char*>(header), 4) == 4;
    // The loop stops at the first short write.
    for (const ORVEL_TERMINAL* record = engine()->TerminalsList(); written && record; record = record->Next) {
        ORVEL_TERMINAL copy;
        std::memcpy(&copy, record, sizeof copy);
        std::memset(copy.DefaultPassword, 0, sizeof copy.DefaultPassword);
        copy.Next = nullptr;  // an address of this process means nothing in a file
        written = file.write(reinterpret_cast<const char*>(&copy), sizeof copy) == qint64(sizeof copy);
    }
    file.close();
    // The file is closed before the error check, so a failed flush shows in error(). A partial
    // file is removed.
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

int Terminal::startVariant() {
    if (g_startVariant == 0) {
        const int read = readStartVariant();
        // A read of 0 goes through setStartVariant, which also updates the engine and the stored
        // record.
        if (read == 0)
            setStartVariant(1);
        else
            g_startVariant = read;
    }
    return g_startVariant;
}

void Terminal::setStartVariant(int variant) {
    g_startVariant = variant;
    // Only variant 2 sets the engine's auto-start, and only 3 sets start-on-first-logon; 1 clears
    // both.
    engine()->OqvStatus()->AutoStart = variant == 2;
    ProgDataFile record;
    record.message().set_start_on_first_logon(variant == 3);
    record.setChanged();
}

void Terminal::clearAppList() { g_appList.clear(); }

void Terminal::addAppListEntry(const AppListEntry& entry) { g_appList.append(entry); }

const QList<AppListEntry>& Terminal::appList() { return g_appList; }
