/*
 * Implements the shared base of the device objects: class names and help texts from a fixed table,
 * the link to the engine's device record, workplace masks and indication. The engine record is
 * found lazily by key and cached; once a device is marked removed it no longer looks one up. The
 * effective mask walks up the hub chain. Every change that can move it bumps a file-wide version
 * counter, which masksVersion also advances when the workplace count changes. Indications are
 * tracked in a file-wide set because one engine call stops all of them.
 */
#include "model/DevIfc.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/GuiLog.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "model/DevEnumerator.h"
#include "model/Terminal.h"

#include <QCoreApplication>
#include <QSet>
#include <QTextStream>

#include <bitset>
#include <utility>

using namespace DevClassIds;

namespace {

// Two untranslated source strings per class, marked for translation in context "QObject" so that
// translate can find them at run time.
struct DevClassInfo {
    const char* className;
    const char* standardName;
};

// Built once on first call as a function-local static, so every later lookup shares the same
// table; a class missing from it is named "Unknown device".
const QHash<QUuid, DevClassInfo>& classTable() {
    static const QHash<QUuid, DevClassInfo> table = {
        {COMPUTER_CLASS, {QT_TRANSLATE_NOOP("QObject", "Computer"), QT_TRANSLATE_NOOP("QObject", "Computer")}},
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER,
         {QT_TRANSLATE_NOOP("QObject", "Display"), QT_TRANSLATE_NOOP("QObject", "Standard display")}},
        {UUID_DEVINTERFACE_KEYBOARD,
         {QT_TRANSLATE_NOOP("QObject", "Keyboard"), QT_TRANSLATE_NOOP("QObject", "Standard keyboard")}},
        {UUID_DEVINTERFACE_MOUSE, {QT_TRANSLATE_NOOP("QObject", "Mouse"), QT_TRANSLATE_NOOP("QObject", "Standard mouse")}},
        {UUID_DEVINTERFACE_MONITOR,
         {QT_TRANSLATE_NOOP("QObject", "Monitor"), QT_TRANSLATE_NOOP("QObject", "Standard monitor")}},
        {UUID_DEVINTERFACE_USB_HUB, {QT_TRANSLATE_NOOP("QObject", "USB hub"), QT_TRANSLATE_NOOP("QObject", "USB hub")}},
        // The engine reports a whole sound card as one device: an output when
        // it can play, else an input.
        {UUID_DEVINTERFACE_AUDIO_RENDER,
         {QT_TRANSLATE_NOOP("QObject", "Sound card"), QT_TRANSLATE_NOOP("QObject", "Standard sound card")}},
        {UUID_DEVINTERFACE_AUDIO_CAPTURE,
         {QT_TRANSLATE_NOOP("QObject", "Microphone"), QT_TRANSLATE_NOOP("QObject", "Standard microphone")}},
        {UUID_DEVINTERFACE_HID,
         {QT_TRANSLATE_NOOP("QObject", "HID device"), QT_TRANSLATE_NOOP("QObject", "Standard HID device")}},
    };
    return table;
}

// standard picks the standard name, else the class name; translated picks the translation, else
// the Latin-1 source text. For example, the keyboard GUID with translated false and standard true
// gives "Standard keyboard". An unknown GUID is translated in context "DevIfc", not "QObject".
QString classTableText(const QUuid& classGuid, bool translated, bool standard) {
    const auto& table = classTable();
    const auto it = table.find(classGuid);
    if (it == table.end())
        return translated ? QCoreApplication::translate("DevIfc", "Unknown device") : QStringLiteral("Unknown device");
    const char* text = standard ? it->standardName : it->className;
    return translated ? QCoreApplication::translate("QObject", text) : QString::fromLatin1(text);
}

// Starts at zero and only grows; a caller keeps the value it saw and recomputes mask results when
// the value differs.
quint64 g_masksVersion = 0;

// The devices indicating now. The engine stops every indication at once, so
// a stop clears them all.
QSet<DevIfc*>& indicatingDevices() {
    static QSet<DevIfc*> devices;
    return devices;
}

}  // namespace

// The mask of all workplaces follows the workplace count, and with it what
// counts as shared: a count other than the last one seen is a change too.
quint64 DevIfc::masksVersion() {
    // Initialised with the current count on the first call, so that call alone never bumps the
    // version.
    static int countSeen = terminalsCount();
    if (terminalsCount() != countSeen) {
        countSeen = terminalsCount();
        masksMayHaveChanged();
    }
    return g_masksVersion;
}

void DevIfc::masksMayHaveChanged() { ++g_masksVersion; }

// hubText_ starts as an empty string rather than a null one.
DevIfc::DevIfc(const QString& key) : hubText_(QLatin1String("")), key_(key) {
    setProperty("helpctx", QStringLiteral("glo_device"));
}

// The devices below a hub that goes count for their own masks from now on.
DevIfc::~DevIfc() {
    masksMayHaveChanged();
    // Dropped from the set so that a later stopIndications never writes to a destroyed object.
    indicatingDevices().remove(this);
}

// name() is virtual, so a subclass's own name shows here, giving for example "Keyboard: " followed
// by that name.
QString DevIfc::description() { return className(classGuid(), true) + QStringLiteral(": ") + name(); }

// Multi-line descriptions, such as a hub's video lines, become one line with each newline turned
// into ';'.
QString DevIfc::descriptionLine() { return description().replace(QLatin1Char('\n'), QLatin1Char(';')); }

QString DevIfc::shortName() { return shortName_; }

QString DevIfc::name() { return name_; }

QString DevIfc::path() { return path_; }

QString DevIfc::extraText() { return QString(); }

QString DevIfc::whatsThisText() { return baseWhatsThisText(); }

QString DevIfc::baseWhatsThisText() {
    return QCoreApplication::translate(
        "DevIfc",
        "<br><b>Device</b><br>Tooltip to device contains device type, name and assignment to workplaces<br>Use drag & "
        "drop technique to reassign devices between workplaces<br>Click right mouse button to get context "
        "menu<br><br><b>Indicators on device image</b><br>Flashing orange dot and frame - device active<br>Flashing "
        "red frame - deviced is connected right now<br>Crossed out male connector - device is unplugged<br>Blue dots "
        "triangle - device shared for all workplaces");
}

QString DevIfc::classWhatsThis(const QString& translatedHeader) const {
    // The header's %1 receives the translated class name, HTML-escaped so that it cannot break the
    // markup.
    return translatedHeader.arg(className(classGuid(), true).toHtmlEscaped()) + QStringLiteral("<br>") +
           baseWhatsThisText();
}

// The order matters: store the mask, bump the version unless the device is being built, write to
// the engine if asked, then signal so views and tips refresh with the new value.
void DevIfc::setStationMask(std::uint32_t mask, bool toEngine) {
    ownStationMask_ = mask;
    effectiveMaskChanged();
    if (toEngine)
        writeStationMaskToEngine();
    emit sigNameChanged();
}

bool DevIfc::isAudioOutput() { return false; }

void DevIfc::deviceConstructed() {}

void DevIfc::setActivity(bool on) {
    // Nothing happens when the value is unchanged, so repeated reports neither re-signal nor tell
    // the hub twice.
    if (active_ == on)
        return;
    active_ = on;
    emit sigActivityChanged();
    // The hub is held weakly; if it is gone, nobody is told. The child passes itself so the hub
    // can track which children are active.
    if (const DevIfcPtr hub = parentDevice())
        hub->childActivityChanged(on, toDevIfcPtr());
}

void DevIfc::childActivityChanged(bool, DevIfcPtr) {}

void DevIfc::childNotify() {}

void DevIfc::setOrvelDevice(ORVEL_DEVICE* record) { orvelDevice_ = record; }

ORVEL_DEVICE* DevIfc::orvelDevice() {
    if (orvelDevice_)
        return orvelDevice_;
    // A device that came back has a new object; the old one must not take
    // over the new record of its key.
    if (removed_)
        return nullptr;
    // A linear walk of the engine list that compares each record's "{class}/path" key with this
    // object's key and caches the first match. With no match it returns null and searches again on
    // the next call.
    for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        if (deviceKeyOf(record) == key_) {
            orvelDevice_ = record;
            break;
        }
    }
    return orvelDevice_;
}

std::uint32_t DevIfc::stationMask() {
    const std::uint32_t all = Terminal::allStationsMask();
    // A display adapter ignores its hubs: its own mask is always its effective one.
    if (classGuid() == UUID_DEVINTERFACE_DISPLAY_ADAPTER)
        return ownStationMask_;
    // The nearest hub whose effective mask is not "all workplaces" decides. Each hub's stationMask
    // recurses upward itself. With all = 0b11, a device under a shared hub that sits below a hub
    // with mask 0b10 gets 0b10.
    for (DevIfcPtr hub = parentDevice(); hub; hub = hub->parentDevice()) {
        const std::uint32_t hubMask = hub->stationMask();
        if (hubMask != all)
            return hubMask;
    }
    // Without a deciding hub, the device's own mask counts.
    return ownStationMask_;
}

void DevIfc::writeStationMaskToEngine() {
    // A removed device writes nothing.
    if (removed_)
        return;
    const QUuid guid = classGuid();
    // The record is matched by class and path rather than through the cached pointer. Only the
    // first match is written; with no match nothing is written.
    for (ORVEL_DEVICE* record = OrvelqvLibSingleton::getInstance()->DeviceListFirst(); record;
         record = record->Next) {
        if (classGuidOf(record) == guid && record->Path && QString::fromUtf8(record->Path) == path_) {
            record->StationsMask = ownStationMask_;
            return;
        }
    }
}

void DevIfc::restoreStationMask() {
    // Logged in binary so that each workplace bit can be read off.
    GuiLog::Log(GuiLog::debug) << "restoreStationMask mask = " << QString::number(savedStationMask_, 2);
    // Restoring only on a difference avoids needless signals and engine writes.
    if (savedStationMask_ != ownStationMask_)
        setStationMask(savedStationMask_, true);
}

DevIfcPtr DevIfc::toDevIfcPtr() {
    // sharedFromThis is null while no QSharedPointer owns the object. The fallback is the
    // enumerator's lookup by key, which can also be null.
    if (DevIfcPtr self = sharedFromThis())
        return self;
    return DevEnumerator::instance()->findDevice(key_);
}

bool DevIfc::canIndicate() {
    ORVEL_DEVICE* record = orvelDevice();
    // The engine is asked with the flag set; a nonzero answer counts as able. Without a record the
    // answer is false.
    return record && OrvelqvLibSingleton::getInstance()->IndicateDevice(record, true) != 0;
}

bool DevIfc::indicate(bool on) {
    // A device that cannot indicate also drops any indicating state it had.
    if (!canIndicate()) {
        indicating_ = false;
        indicatingDevices().remove(this);
        return false;
    }
    if (on) {
        // With the flag clear the call starts the indication; only a nonzero result enters the
        // set.
        indicating_ = OrvelqvLibSingleton::getInstance()->IndicateDevice(orvelDevice(), false) != 0;
        if (indicating_)
            indicatingDevices().insert(this);
        return indicating_;
    }
    stopIndications();
    return false;
}

void DevIfc::stopIndications() {
    // A null record stops every indication at the engine. std::exchange empties the set first, so
    // the loop walks the detached contents and clears each flag.
    OrvelqvLibSingleton::getInstance()->IndicateDevice(nullptr, false);
    for (DevIfc* dev : std::exchange(indicatingDevices(), {}))
        dev->indicating_ = false;
}

bool DevIfc::anyIndicating() { return !indicatingDevices().isEmpty(); }

QString DevIfc::className(const QUuid& classGuid, bool translated) { return classTableText(classGuid, translated, false); }

QString DevIfc::standardName(const QUuid& classGuid, bool translated) {
    return classTableText(classGuid, translated, true);
}

QUuid DevIfc::classGuidOf(const ORVEL_DEVICE* record) { return toQUuid(record->ClassGuid); }

QString DevIfc::deviceKeyOf(const ORVEL_DEVICE* record) {
    // Must match the key the object was made with, or the lookup in orvelDevice never finds its
    // record.
    return classGuidOf(record).toString() + QLatin1Char('/') + QString::fromUtf8(record->Path);
}

void DevIfc::setState(qulonglong newState) {
    // Equal states are ignored so that views are not redrawn needlessly.
    if (newState == state_)
        return;
    state_ = newState;
    emit sigStateChanged();
}

void DevIfc::setRemoved() {
    // Acts only once. Dropping the record pointer together with removed_ makes orvelDevice return
    // null from now on.
    if (removed_)
        return;
    removed_ = true;
    orvelDevice_ = nullptr;
    emit sigRemoved();
}

void DevIfc::setName(QString aName) {
    name_ = std::move(aName);
    emit sigNameChanged();
}

void DevIfc::setShortName(QString aName) {
    shortName_ = std::move(aName);
    emit sigNameChanged();
}

void DevIfc::setPath(QString aPath) {
    path_ = std::move(aPath);
    emit sigNameChanged();
}

// Each tick flips activity, so a connected timer makes the device blink.
void DevIfc::slotTimer() { setActivity(!active_); }

void DevIfc::setParentDevice(DevIfcPtr node) {
    // The hub link is part of the effective mask, hence the version bump outside building.
    parentDevice_ = node;
    effectiveMaskChanged();
    emit sigNameChanged();
}

void DevIfc::setDevAddress(std::uint32_t addr) {
    devAddress_ = addr;
    emit sigNameChanged();
}

void DevIfc::refreshTips() { emit sigNameChanged(); }

// The number of set bits; for example, 0b1011 gives 3.
int countBits(std::uint32_t value) { return int(std::bitset<32>(value).count()); }

QTextStream& operator<<(QTextStream& stream, const ORVEL_DEVICE* record) {
    if (!record)
        return stream << "<ZERO dev pointer!>";
    return stream << deviceInfoLines(record).join(QLatin1Char('\n'));
}

QTextStream& operator<<(QTextStream& stream, const DevIfcPtr& device) {
    stream << "Device interface ptr to device ";
    if (!device)
        return stream << "<ZERO>";
    // A null record from orvelDevice still prints through the record operator as its marker.
    return stream << '\n' << device->orvelDevice();
}
