#include "UdevEnumerator.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>
#include <libudev.h>
#include <poll.h>

#include "DeviceList.hpp"
#include "Edid.hpp"
#include "InputClassifier.hpp"
#include "MorvqvSettings.hpp"
#include "OqvExports.hpp"
#include "SoundCard.hpp"
#include "morvsvc/SeatRules.hpp"

namespace {

constexpr const char kSubsystems[] = "drm input sound";
constexpr const char kCardMarker[] = "/drm/card";
constexpr const char kInputMarker[] = "/input/input";

// Splits a subsystem list at every space, comma and semicolon; two separators
// in a row give an empty name, which is kept like any other.
std::vector<std::string> splitSubsystems(const char* list) {
    std::vector<std::string> names;
    if (!list || !*list) {
        return names;
    }
    std::string current;
    for (const char* c = list; *c; ++c) {
        if (*c == ' ' || *c == ',' || *c == ';') {
            names.push_back(current);
            current.clear();
        } else {
            current.push_back(*c);
        }
    }
    names.push_back(current);
    return names;
}

bool hasPrefix(const char* text, const std::string& prefix) {
    return text && std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// Devices without a node make no record, but a sound card's own device has
// none, and its "change" has the card's status files found again.
bool soundCardChange(udev_device* device) {
    const char* action = udev_device_get_action(device);
    const char* syspath = udev_device_get_syspath(device);
    return action && syspath && std::strcmp(action, "change") == 0 && soundCardNumber(syspath) >= 0;
}

}  // namespace

UdevEnumerator* UdevEnumerator::instance() {
    static UdevEnumerator enumerator;
    return &enumerator;
}

// At process exit only the lister's table goes; the handles go with the
// process. A first pass still running must end first: it uses them.
UdevEnumerator::~UdevEnumerator() { waitForFirstPass(); }

int UdevEnumerator::init() {
    shutdown();
    enumerated_ = false;
    udev_ = udev_new();
    if (udev_) {
        startMonitoring(kSubsystems);
        // lspci is slow (it reads the whole PCI name database): it runs while
        // the caller goes on, and the first enumeration collects it.
        lsPci_.start();
    }
    log_ = std::fopen("morvqv.log", "w");
    return 0;
}

void UdevEnumerator::startMonitoring(const char* subsystems) {
    if (!udev_) {
        return;
    }
    const std::vector<std::string> names = splitSubsystems(subsystems);
    if (names.empty()) {
        return;
    }
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) {
        return;
    }
    for (const std::string& name : names) {
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, name.c_str(), nullptr);
    }
    udev_monitor_enable_receiving(monitor_);
    monitorFd_ = udev_monitor_get_fd(monitor_);
    if (monitorFd_ == -1) {
        monitor_ = udev_monitor_unref(monitor_);
    }
}

void UdevEnumerator::enumerate(const char* subsystems, DeviceCallback callback, void* user) {
    if (!udev_) {
        return;
    }
    const std::vector<std::string> names = splitSubsystems(subsystems);
    if (names.empty()) {
        return;
    }
    udev_enumerate* enumeration = udev_enumerate_new(udev_);
    if (!enumeration) {
        return;
    }
    for (const std::string& name : names) {
        udev_enumerate_add_match_subsystem(enumeration, name.c_str());
    }
    udev_enumerate_scan_devices(enumeration);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!device) {
            continue;
        }
        if (udev_device_get_devnode(device)) {
            callback(device, user);
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumeration);
}

void UdevEnumerator::checkMonitorEvents(DeviceCallback callback, void* user) {
    if (!monitor_) {
        return;
    }
    for (;;) {
        pollfd readable{monitorFd_, POLLIN, 0};
        if (::poll(&readable, 1, 0) <= 0 || !(readable.revents & POLLIN)) {
            return;
        }
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            if (udev_device_get_devnode(device) || soundCardChange(device)) {
                callback(device, user);
            }
            udev_device_unref(device);
        }
    }
}

bool UdevEnumerator::checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    if (!udev_) {
        init();
        if (!udev_) {
            return false;
        }
    }
    // A first pass that ended well leaves enumerated_ set; one that failed
    // has cleared it and throws here.
    finishFirstPass();
    if (!enumerated_) {
        enumerateInFull();
        enumerated_ = true;
    }
    soundCardShortNames_.reset();
    checkMonitorEvents(&UdevEnumerator::enumChanges, this);
    *added = collectAdded();
    *removed = removed_.takeAllOldestFirst();
    for (ORVEL_DEVICE* r = *removed; r; r = r->NextInBatch) {
        soundStatus_.erase(r);
    }
    // Once a poll, as often as the window asks for changes.
    refreshSoundCardStates();
    return *added || *removed;
}

void UdevEnumerator::refreshSoundCardStates() {
    for (const auto& [record, status] : soundStatus_) {
        record->u.Audio.State = status.state();
    }
}

const std::map<int, std::string>& UdevEnumerator::soundCardShortNames() {
    if (!soundCardShortNames_) {
        soundCardShortNames_ = ::soundCardShortNames(asoundRoot());
    }
    return *soundCardShortNames_;
}

void UdevEnumerator::enumerateInFull() {
    if (!lsPci_.finish()) {
        logPrintf("lspci did not end within %lld ms and was ended: graphics cards are named from udev's hardware "
                  "database\n",
                  static_cast<long long>(LsPciIfc::kTimeLimit.count()));
    }
    soundCardShortNames_.reset();
    enumerate(kSubsystems, &UdevEnumerator::firstEnumeration, this);
}

void UdevEnumerator::startFirstPass(const std::function<void()>& before) {
    const std::lock_guard<std::mutex> lock(firstPassLock_);
    if (!udev_ || enumerated_ || firstPass_.joinable()) {
        if (before) {
            before();
        }
        return;
    }
    firstPassError_ = nullptr;
    // Marked done now: the first poll takes what the pass found, whether it
    // has ended or must be waited for.
    enumerated_ = true;
    try {
        firstPass_ = std::thread([this, before] {
            try {
                if (before) {
                    before();
                }
                enumerateInFull();
            } catch (...) {
                firstPassError_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        enumerated_ = false;  // no thread: the first poll enumerates itself
        if (before) {
            before();
        }
    }
}

void UdevEnumerator::waitForFirstPass() {
    // A thread may be joined once only: whoever comes first joins it, and
    // every other waiter holds here until that join has returned.
    const std::lock_guard<std::mutex> lock(firstPassLock_);
    if (firstPass_.joinable()) {
        firstPass_.join();
    }
}

void UdevEnumerator::finishFirstPass() {
    waitForFirstPass();
    if (firstPassError_) {
        enumerated_ = false;  // as when the poll's own enumeration fails
        std::rethrow_exception(std::exchange(firstPassError_, nullptr));
    }
}

ORVEL_DEVICE* UdevEnumerator::collectAdded() {
    ORVEL_DEVICE* chain = added_.takeAllOldestFirst();
    if (dropped_.empty()) {
        return chain;
    }
    ORVEL_DEVICE* first = nullptr;
    ORVEL_DEVICE** tail = &first;
    while (chain) {
        ORVEL_DEVICE* next = chain->NextInBatch;
        if (dropped(chain)) {
            soundStatus_.erase(chain);
            std::free(chain);
        } else {
            *tail = chain;
            tail = &chain->NextInBatch;
        }
        chain = next;
    }
    *tail = nullptr;
    dropped_.clear();
    return first;
}

void UdevEnumerator::firstEnumeration(udev_device* device, void* user) {
    auto* self = static_cast<UdevEnumerator*>(user);
    const char* syspath = udev_device_get_syspath(device);
    if (!syspath) {
        return;
    }
    if (std::strstr(syspath, kCardMarker)) {
        self->createGraphicsCard(device, syspath);
    } else if (std::strstr(syspath, kInputMarker)) {
        self->createInput(device, syspath);
    } else if (soundCardNumberOfControlNode(syspath) >= 0) {
        self->createSoundCard(device, syspath);
    }
}

void UdevEnumerator::enumChanges(udev_device* device, void* user) {
    auto* self = static_cast<UdevEnumerator*>(user);
    const char* syspath = udev_device_get_syspath(device);
    const char* action = udev_device_get_action(device);
    if (!syspath || !action) {
        return;
    }
    const bool add = std::strcmp(action, "add") == 0;
    const bool remove = std::strcmp(action, "remove") == 0;
    const bool card = std::strstr(syspath, kCardMarker) != nullptr;
    // The kernel tells of a monitor plugged in or pulled out by a "change"
    // of the card, not by an event of the connector.
    if (std::strcmp(action, "change") == 0) {
        if (card && drmCardNumber(syspath) >= 0) {
            self->logPrintf("mon: change dev %s\n", syspath);
            self->changeGraphicsCard(device, syspath);
        } else if (!card) {
            self->changeSoundCard(syspath);
        }
        return;
    }
    if (!add && !remove) {
        return;
    }
    const bool sound = !card && soundCardNumberOfControlNode(syspath) >= 0;
    if (!card && !sound && !std::strstr(syspath, kInputMarker)) {
        return;
    }
    self->logPrintf(add ? "mon: add dev %s\n" : "mon: remove dev %s\n", syspath);
    if (card) {
        add ? self->createGraphicsCard(device, syspath) : self->removeGraphicsCard(device, syspath);
    } else if (sound) {
        add ? self->createSoundCard(device, syspath) : self->removeSoundCard(device, syspath);
    } else {
        add ? self->createInput(device, syspath) : self->removeInput(device, syspath);
    }
}

void UdevEnumerator::printDevs(const ORVEL_DEVICE* list, bool followBatch) {
    if (!log_) {
        return;
    }
    logPrintf("%s\n", "<<<<<");
    for (const ORVEL_DEVICE* d = list; d; d = followBatch ? d->NextInBatch : d->Next) {
        logPrintf("  DEV %s\n", d->Path ? d->Path : "");
    }
    logPrintf("%s\n", ">>>>>");
}

void UdevEnumerator::shutdown() {
    // Whatever a first pass found, or failed on, goes with the context.
    waitForFirstPass();
    firstPassError_ = nullptr;
    if (log_) {
        std::fclose(log_);
        log_ = nullptr;
    }
    if (monitor_) {
        monitor_ = udev_monitor_unref(monitor_);
    }
    monitorFd_ = -1;
    if (udev_) {
        udev_ = udev_unref(udev_);
    }
    enumerated_ = false;
}

void UdevEnumerator::deviceListDiscarded() {
    // What was found and not handed over goes with the rest, a first pass
    // not yet collected included: the next poll enumerates again.
    waitForFirstPass();
    firstPassError_ = nullptr;
    enumerated_ = false;
    // Removal candidates were list records, already freed with the list: drop
    // the chain without walking it.
    removed_.takeAllNewestFirst();
    for (ORVEL_DEVICE* record = added_.takeAllNewestFirst(); record;) {
        ORVEL_DEVICE* next = record->NextInBatch;
        std::free(record);
        record = next;
    }
    dropped_.clear();
    soundStatus_.clear();
}

void UdevEnumerator::logPrintf(const char* format, ...) {
    if (!log_) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fflush(log_);
}

// ---------------------------------------------------------------------------
// Which records a device event refers to. The handlers run only inside
// checkUpdates, on the polling thread, so the stacks can be walked here.

bool UdevEnumerator::pendingRemoval(const ORVEL_DEVICE* record) const {
    for (const ORVEL_DEVICE* r = removed_.peek(); r; r = r->NextInBatch) {
        if (r == record) {
            return true;
        }
    }
    return false;
}

bool UdevEnumerator::dropped(const ORVEL_DEVICE* record) const {
    return std::find(dropped_.begin(), dropped_.end(), record) != dropped_.end();
}

ORVEL_DEVICE* UdevEnumerator::findCurrent(const char* path) const {
    for (ORVEL_DEVICE* r = DeviceListFirst; r; r = r->Next) {
        if (r->Path && std::strcmp(r->Path, path) == 0 && !pendingRemoval(r)) {
            return r;
        }
    }
    for (ORVEL_DEVICE* r = added_.peek(); r; r = r->NextInBatch) {
        if (r->Path && std::strcmp(r->Path, path) == 0 && !dropped(r)) {
            return r;
        }
    }
    return nullptr;
}

void UdevEnumerator::dropPendingAddition(ORVEL_DEVICE* record) {
    if (!dropped(record)) {
        dropped_.push_back(record);
    }
}

// A record is either on the list (it goes into the removed batch) or made in
// this poll (it is dropped before it is handed over); never both, so no record
// ends up in two batches and none is picked twice.
void UdevEnumerator::pickForRemoval(ORVEL_DEVICE* record) {
    for (const ORVEL_DEVICE* r = added_.peek(); r; r = r->NextInBatch) {
        if (r == record) {
            dropPendingAddition(record);
            return;
        }
    }
    if (!pendingRemoval(record)) {
        pushRemoved(record);
    }
}

// ---------------------------------------------------------------------------
// Graphics cards, video outputs and monitors.

std::string UdevEnumerator::gpuNameFromDatabase(const std::string& cardPath) const {
    if (!udev_) {
        return {};
    }
    udev_device* card = udev_device_new_from_syspath(udev_, cardPath.c_str());
    if (!card) {
        return {};
    }
    // The parent belongs to the card and goes with it.
    udev_device* pci = udev_device_get_parent_with_subsystem_devtype(card, "pci", nullptr);
    const char* model = pci ? udev_device_get_property_value(pci, "ID_MODEL_FROM_DATABASE") : nullptr;
    std::string name = model ? model : "";
    udev_device_unref(card);
    return name;
}

std::vector<UdevEnumerator::VideoOut> UdevEnumerator::videoOutputs(const std::string& cardPath) const {
    return ::videoOutputs(cardPath, lsPci_, gpuNameFromDatabase(cardPath));
}

std::string UdevEnumerator::findGpuName(const std::string& cardPath) const {
    return ::findGpuName(cardPath, lsPci_, gpuNameFromDatabase(cardPath));
}

// Every display record of a card has a path below the card's own: its
// outputs' directories and the all-monitors output.
std::vector<ORVEL_DEVICE*> UdevEnumerator::currentDisplaysOfCard(const char* cardPath) const {
    const std::string below = std::string(cardPath) + "/";
    std::vector<ORVEL_DEVICE*> displays;
    for (ORVEL_DEVICE* r = DeviceListFirst; r; r = r->Next) {
        if (isClass(r, UUID_DEVINTERFACE_DISPLAY_ADAPTER) && hasPrefix(r->Path, below) && !pendingRemoval(r)) {
            displays.push_back(r);
        }
    }
    for (ORVEL_DEVICE* r = added_.peek(); r; r = r->NextInBatch) {
        if (isClass(r, UUID_DEVINTERFACE_DISPLAY_ADAPTER) && hasPrefix(r->Path, below) && !dropped(r)) {
            displays.push_back(r);
        }
    }
    return displays;
}

std::vector<UdevEnumerator::VideoOut> UdevEnumerator::takenOutputs(const std::string& cardPath) const {
    std::vector<VideoOut> outputs = videoOutputs(cardPath);
    if (outputs.empty()) {
        outputs.push_back(allMonitorsOutput(cardPath));
    }
    return outputs;
}

bool UdevEnumerator::addOutputRecord(const char* cardPath, const VideoOut& output, std::uint16_t outputIndex) {
    ORVEL_DEVICE* record = morvqvAllocateOrvelDevice(output.name.c_str(), output.path.c_str(), nullptr, 0);
    if (!record) {
        return false;
    }
    record->ClassGuid = UUID_DEVINTERFACE_DISPLAY_ADAPTER;
    record->u.Display.OutputIndex = outputIndex;
    record->u.Display.AdapterIndex = static_cast<std::uint16_t>(drmCardNumber(cardPath) + 1);
    record->u.Display.Flags = isBootVga(cardPath) ? ORVEL_DISPLAY_FLAG_BOOT_VGA : 0;
    if (!cardMakesASeat(cardPath)) {
        record->Flags |= ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0;
    }
    record->StationsMask = MorvqvSettings::instance()->getStationsMask(record);
    // Whatever a stored file says, no seat of another workplace comes of it.
    if ((record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0) && record->StationsMask != 1) {
        record->StationsMask = 1;
    }
    pushAdded(record);
    createMonitor(record, output.path);
    return true;
}

bool UdevEnumerator::cardMakesASeat(const char* cardPath) const {
    udev_device* card = udev_ ? udev_device_new_from_syspath(udev_, cardPath) : nullptr;
    if (!card) {
        return false;
    }
    const bool makes = com::tavolab::seatrules::makesASeat(card);
    udev_device_unref(card);
    return makes;
}

void UdevEnumerator::createGraphicsCard(udev_device*, const char* syspath) {
    if (drmCardNumber(syspath) < 0) {
        return;
    }
    // An "add" for a card whose records are still current (the first
    // enumeration and the monitor can both report a card that appeared in
    // between) must not list the card twice.
    if (!currentDisplaysOfCard(syspath).empty()) {
        return;
    }
    std::uint16_t outputIndex = 0;
    for (const VideoOut& output : takenOutputs(syspath)) {
        if (!addOutputRecord(syspath, output, ++outputIndex)) {
            break;
        }
    }
}

// The card's outputs are read again and compared with its records: a record
// stays when the same output, at the same place among the card's outputs,
// still shows the same monitor; every other record goes, and every output
// without a record gets one. The records are thus the ones a fresh start
// would make.
void UdevEnumerator::changeGraphicsCard(udev_device* device, const char* syspath) {
    const std::vector<ORVEL_DEVICE*> displays = currentDisplaysOfCard(syspath);
    if (displays.empty()) {
        createGraphicsCard(device, syspath);
        return;
    }
    const std::vector<VideoOut> outputs = takenOutputs(syspath);
    std::vector<bool> kept(outputs.size(), false);
    for (ORVEL_DEVICE* display : displays) {
        const ORVEL_DEVICE* monitor = currentMonitorOf(display);
        bool same = false;
        for (std::size_t i = 0; i < outputs.size() && !same; ++i) {
            same = !kept[i] && outputs[i].path == display->Path && outputs[i].name == display->Name &&
                   display->u.Display.OutputIndex == i + 1 && monitor &&
                   monitorNameFromEdid(outputs[i].path) == monitor->Name;
            if (same) {
                kept[i] = true;
            }
        }
        if (!same) {
            removeMonitors(display);
            pickForRemoval(display);
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!kept[i] && !addOutputRecord(syspath, outputs[i], static_cast<std::uint16_t>(i + 1))) {
            break;
        }
    }
}

void UdevEnumerator::removeGraphicsCard(udev_device*, const char* syspath) {
    if (drmCardNumber(syspath) < 0) {
        return;
    }
    const std::vector<ORVEL_DEVICE*> displays = currentDisplaysOfCard(syspath);
    for (ORVEL_DEVICE* display : displays) {
        removeMonitors(display);
        pickForRemoval(display);
    }
}

void UdevEnumerator::createMonitor(ORVEL_DEVICE* display, const std::string& outputPath) {
    const std::string name = monitorNameFromEdid(outputPath);
    const std::string path = std::string(display->Path) + "/monitor";
    ORVEL_DEVICE* record = morvqvAllocateOrvelDevice(name.c_str(), path.c_str(), nullptr, 0);
    if (!record) {
        return;
    }
    record->ClassGuid = UUID_DEVINTERFACE_MONITOR;
    record->u.Monitor.CurrentName = record->Name;
    record->u.Monitor.CurrentOutput = display->u.Display.OutputIndex;
    record->u.Monitor.OutputIndex = display->u.Display.OutputIndex;
    record->u.Monitor.AdapterIndex = display->u.Display.AdapterIndex;
    record->StationsMask = display->StationsMask;
    pushAdded(record);
}

std::vector<ORVEL_DEVICE*> UdevEnumerator::currentMonitorsOf(const ORVEL_DEVICE* display) const {
    const auto onDisplay = [display](const ORVEL_DEVICE* r) {
        return isClass(r, UUID_DEVINTERFACE_MONITOR) &&
               r->u.Monitor.AdapterIndex == display->u.Display.AdapterIndex &&
               r->u.Monitor.OutputIndex == display->u.Display.OutputIndex;
    };
    std::vector<ORVEL_DEVICE*> monitors;
    for (ORVEL_DEVICE* r = DeviceListFirst; r; r = r->Next) {
        if (onDisplay(r) && !pendingRemoval(r)) {
            monitors.push_back(r);
        }
    }
    for (ORVEL_DEVICE* r = added_.peek(); r; r = r->NextInBatch) {
        if (onDisplay(r) && !dropped(r)) {
            monitors.push_back(r);
        }
    }
    return monitors;
}

const ORVEL_DEVICE* UdevEnumerator::currentMonitorOf(const ORVEL_DEVICE* display) const {
    const std::vector<ORVEL_DEVICE*> monitors = currentMonitorsOf(display);
    return monitors.empty() ? nullptr : monitors.front();
}

void UdevEnumerator::removeMonitors(const ORVEL_DEVICE* display) {
    for (ORVEL_DEVICE* monitor : currentMonitorsOf(display)) {
        pickForRemoval(monitor);
    }
}

// ---------------------------------------------------------------------------
// Keyboards and mice.

void UdevEnumerator::createInput(udev_device* device, const char* syspath) {
    if (!isInputEventPath(syspath) || findCurrent(syspath)) {
        return;
    }
    switch (classifyInput(udev_device_get_property_value(device, "ID_INPUT_KEYBOARD"),
                          udev_device_get_property_value(device, "ID_INPUT_MOUSE"))) {
    case InputKind::Keyboard:
        createInputRecord(device, syspath, UUID_DEVINTERFACE_KEYBOARD);
        break;
    case InputKind::Mouse:
        createInputRecord(device, syspath, UUID_DEVINTERFACE_MOUSE);
        break;
    case InputKind::None:
        if (const std::optional<HidUsage> usage = hidUsageOf(device, syspath)) {
            createInputRecord(device, syspath, UUID_DEVINTERFACE_HID, *usage);
        }
        break;
    }
}

void UdevEnumerator::createInputRecord(udev_device* device, const char* syspath, const ORVEL_GUID& classGuid,
                                       HidUsage usage) {
    const char* devNode = udev_device_get_property_value(device, "DEVNAME");
    const bool hid = sameClass(classGuid, UUID_DEVINTERFACE_HID);
    // A game controller, tablet or touch device goes by the kernel's name of
    // its input device, as its maker wrote it ("Wacom Intuos S Pen"); a
    // keyboard or mouse by its maker's strings, or by the kernel's name where
    // it lies on no USB.
    const std::string kernelName = inputDeviceName(syspath);
    const std::string name =
        hid && !kernelName.empty()
            ? kernelName
            : keyboardOrMouseName([device](const char* key) { return udev_device_get_property_value(device, key); },
                                  kernelName);
    ORVEL_DEVICE* record = morvqvAllocateOrvelDevice(name.c_str(), syspath, devNode ? devNode : "", 0);
    if (!record) {
        return;
    }
    record->ClassGuid = classGuid;
    if (!com::tavolab::seatrules::inputCanLeaveSeat0(device)) {
        record->Flags |= ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0;
    }
    if (hid) {
        record->u.Hid.UsagePage = usage.usagePage;
        record->u.Hid.Usage = usage.usage;
    }
    record->StationsMask = MorvqvSettings::instance()->getStationsMask(record);
    // Whatever a stored file says, it stays where logind leaves it.
    if ((record->Flags & ORVEL_DEVICE_FLAG_STAYS_ON_SEAT0) && record->StationsMask != 1) {
        record->StationsMask = 1;
    }
    pushAdded(record);
}

void UdevEnumerator::removeInput(udev_device*, const char* syspath) {
    ORVEL_DEVICE* record = findCurrent(syspath);
    if (!record) {
        logPrintf("UdevEnumerator::removeInput NOT FOUND %s\n", syspath);
        return;
    }
    logPrintf("UdevEnumerator::removeInput found %s\n", syspath);
    pickForRemoval(record);
}

// ---------------------------------------------------------------------------
// Sound cards: one record per card, made and taken when its control node
// comes and goes.

void UdevEnumerator::createSoundCard(udev_device* control, const char* syspath) {
    const std::string cardPath = soundCardPathOfControlNode(syspath);
    if (findCurrent(cardPath.c_str())) {
        return;
    }
    // A graphics card's own sound plays on that card's monitors: a card
    // given no workplace of its own goes where the graphics card was given.
    SoundCardGraphics graphics;
    std::string graphicsStored;
    if (const std::string drmCard = graphicsCardOfSoundCard(cardPath); !drmCard.empty()) {
        graphics.adapterIndex = static_cast<std::uint16_t>(drmCardNumber(drmCard) + 1);
        graphics.name = findGpuName(drmCard);
        if (graphics.name.empty()) {
            graphics.name = drmCard.substr(drmCard.rfind('/') + 1);
        }
        // Display records are stored under their card's PCI device.
        graphicsStored = drmCard.substr(0, drmCard.rfind("/drm/"));
    }
    const int number = soundCardNumber(cardPath);
    const auto shortName = soundCardShortNames().find(number);
    // The parent belongs to the control node's device and goes with it.
    ORVEL_DEVICE* record =
        newSoundCardRecord(udev_device_get_parent(control), cardPath,
                           shortName == soundCardShortNames().end() ? std::string() : shortName->second, graphics);
    if (!record) {
        return;
    }
    record->StationsMask = MorvqvSettings::instance()->getStationsMask(record, graphicsStored);
    if (isClass(record, UUID_DEVINTERFACE_AUDIO_RENDER)) {
        soundStatus_[record] = SoundCardStatus(asoundRoot(), number);
    }
    pushAdded(record);
}

void UdevEnumerator::changeSoundCard(const char* syspath) {
    const std::string cardPath = syspath;
    const int number = soundCardNumber(cardPath);
    if (number < 0) {
        return;
    }
    ORVEL_DEVICE* record = findCurrent(cardPath.c_str());
    const auto entry = record ? soundStatus_.find(record) : soundStatus_.end();
    if (entry != soundStatus_.end()) {
        entry->second = SoundCardStatus(asoundRoot(), number);
    }
}

void UdevEnumerator::removeSoundCard(udev_device*, const char* syspath) {
    if (ORVEL_DEVICE* record = findCurrent(soundCardPathOfControlNode(syspath).c_str())) {
        pickForRemoval(record);
    }
}
