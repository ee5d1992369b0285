/*
 * Loads libmorvqv.so from a fixed folder, binds each engine export to a member and forwards every
 * virtual operation to it. initialize must succeed before any other call, since until then the
 * members are null. OqvStatus, DeviceListFirst and TerminalsList are bound as data, not functions.
 * status_ holds the address of the engine's status block. The two list members hold the address of
 * the engine's list head, and each call reads its current value.
 */
#include "foundation/engine/OrvelqvLibRealImplementation.h"

#include "foundation/log/GuiLog.h"

#include <QFileInfo>

// An empty libraryDir means the program's own folder, looked up later in initialize.
OrvelqvLibRealImplementation::OrvelqvLibRealImplementation(QString libraryDir)
    : libraryDir_(std::move(libraryDir)) {}

QString OrvelqvLibRealImplementation::executableDir() {
    // /proc/self/exe links to the running binary, so its target gives the real path even when the
    // program was started through another link or a relative path.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString target = exe.symLinkTarget();
    // An unreadable link gives an empty folder, and initialize then fails instead of trying a bare
    // file name.
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

template <typename T>
bool OrvelqvLibRealImplementation::resolve(const char* name, T& target) {
    // QLibrary::resolve yields a generic function address; the cast turns it into the member's own
    // type, whether that is a function pointer or a data pointer.
    target = reinterpret_cast<T>(library_.resolve(name));
    return target != nullptr;
}

bool OrvelqvLibRealImplementation::initialize() {
    // Loading from anywhere else (the working directory, the search path)
    // would run whatever library happens to lie there with our rights.
    const QString dir = libraryDir_.isEmpty() ? executableDir() : libraryDir_;
    // Without a folder nothing is loaded, because a bare file name would be searched for on the
    // library search path.
    if (dir.isEmpty()) {
        GuiLog::Log(GuiLog::error) << "OrvelqvLibRealImplementation::initialize "
                                   << "LoadLibrary error=" << "the program's own folder cannot be found";
        return false;
    }
    library_.setFileName(dir + QStringLiteral("/libmorvqv.so"));
    // Either check passing lets binding go on; otherwise errorString carries the loader's reason.
    if (!library_.load() && !library_.isLoaded()) {
        GuiLog::Log(GuiLog::error) << "OrvelqvLibRealImplementation::initialize "
                                   << "LoadLibrary error=" << library_.errorString();
        return false;
    }
    // The first name that does not resolve ends the binding.
    const char* missing = nullptr;
    // Once one lookup has failed the rest are skipped, so missing names the first absent export in
    // the order below.
    auto need = [&](const char* name, auto& target) {
        if (!missing && !resolve(name, target))
            missing = name;
    };
    // Bound as data: status_ becomes the address of the engine's status block itself, not a
    // getter.
    need("OqvStatus", status_);
    need("EnableServices", enableServices_);
    need("ApplySettings", applySettings_);
    // Bound as data: the member points at the variable holding the list head.
    need("DeviceListFirst", deviceListFirst_);
    need("QueryDeviceListUpdates", queryDeviceListUpdates_);
    need("ValidateSettings", validateSettings_);
    need("IndicateDevice", indicateDevice_);
    need("TerminalsList", terminalsList_);
    need("GetSuppInfoBuffer", getSuppInfoBuffer_);
    need("OqvUninitialize", uninitialize_);
    need("OqvGetTickCount", getTickCount_);
    need("OqvLocalFree", localFree_);
    need("OqvInitialize", initialize_);
    need("OqvCallAdmin", callAdmin_);
    need("OqvGetSetPathCaps", getSetPathCaps_);
    // Members resolved before the missing name stay set and the rest stay null, so a caller must
    // stop on false.
    if (missing) {
        GuiLog::Log(GuiLog::error) << "OrvelqvLibRealImplementation::initialize "
                                   << "Can't resolve imports error=" << "no symbol \"" << missing << "\" in "
                                   << library_.fileName();
        return false;
    }
    return true;
}

// Nothing is unloaded or reset here; the library stays loaded for the object's lifetime.
void OrvelqvLibRealImplementation::shutdown() {}

// Null until initialize has bound the export.
OQV_STATUS* OrvelqvLibRealImplementation::OqvStatus() { return status_; }

bool OrvelqvLibRealImplementation::EnableServices(bool enable, bool reboot) { return enableServices_(enable, reboot); }

int OrvelqvLibRealImplementation::ApplySettings(bool* needReboot) { return applySettings_(needReboot); }

// Dereferences on every call, so the head the engine holds now is returned; valid only after a
// successful initialize.
ORVEL_DEVICE* OrvelqvLibRealImplementation::DeviceListFirst() { return *deviceListFirst_; }

bool OrvelqvLibRealImplementation::QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    return queryDeviceListUpdates_(added, removed);
}

const ORVEL_DEVICE* OrvelqvLibRealImplementation::ValidateSettings(const ORVEL_DEVICE* device,
                                                                   std::uint32_t stationsMask, bool* needReboot) {
    return validateSettings_(device, stationsMask, needReboot);
}

int OrvelqvLibRealImplementation::IndicateDevice(const ORVEL_DEVICE* device, bool on) {
    return indicateDevice_(device, on);
}

ORVEL_TERMINAL* OrvelqvLibRealImplementation::TerminalsList() { return *terminalsList_; }

void* OrvelqvLibRealImplementation::GetSuppInfoBuffer() { return getSuppInfoBuffer_(); }

void OrvelqvLibRealImplementation::OqvUninitialize() { uninitialize_(); }

std::uint32_t OrvelqvLibRealImplementation::OqvGetTickCount() { return getTickCount_(); }

void OrvelqvLibRealImplementation::OqvLocalFree(void* pointer) { localFree_(pointer); }

// Any nonzero answer from the engine counts as success.
bool OrvelqvLibRealImplementation::OqvInitialize(OqvAdminCallback callback) { return initialize_(callback) != 0; }

// Logs each admin call at debug level; context, data and size reach the engine unchanged.
std::int64_t OrvelqvLibRealImplementation::OqvCallAdminI(std::uint32_t context, void* data, std::uint64_t size) {
    GuiLog::Log(GuiLog::debug) << "OrvelqvLibRealImplementation::OqvCallAdminI context=" << context;
    return callAdmin_(context, data, size);
}

int OrvelqvLibRealImplementation::OqvGetSetPathCaps(void* data) { return getSetPathCaps_(data); }
