#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "GraphicsCard.hpp"
#include "InputClassifier.hpp"
#include "LockFreeStack.hpp"
#include "LsPciIfc.hpp"
#include "SoundCard.hpp"
#include "morvqv/orvel_abi.h"

struct udev;
struct udev_device;
struct udev_monitor;

// Finds graphics cards, input devices and sound cards through udev and hands
// their records to the engine's poll. The first poll after init() enumerates
// the "drm", "input" and "sound" subsystems in full; later polls drain a
// netlink monitor of the same subsystems without waiting; a card's "change"
// (a monitor plugged in or pulled out) brings its outputs up to date; every
// poll reads each sound card's playing state from the status files found as
// its record was made. It also owns the engine's debug log
// "morvqv.log", which the device-list functions and the USB enumerator write
// to as well.
//
// Everything runs on the thread that calls the engine, except the first full
// enumeration after the engine's initialization: it may run on a thread of
// its own (startFirstPass) while the caller goes on. It reads the settings'
// station masks and the device list, so every engine export that reads or
// changes those waits for it first, as every call here that reads or changes
// the enumerator's state does. The handlers push the records they make or
// pick onto two lock-free stacks that checkUpdates hands over whole.
class UdevEnumerator {
public:
    using VideoOut = ::VideoOut;
    using DeviceCallback = void (*)(udev_device* device, void* user);

    static UdevEnumerator* instance();

    UdevEnumerator(const UdevEnumerator&) = delete;
    UdevEnumerator& operator=(const UdevEnumerator&) = delete;

    // Starts over: a fresh udev context, monitor and log; the next poll
    // enumerates in full. Always 0.
    int init();
    // Begins the first full enumeration (collecting lspci's run with it) on a
    // thread of its own, so that the engine's caller can build its window
    // meanwhile; the first poll takes its records. `before` runs first on the
    // same thread (or at once on the caller's when there is no pass to run,
    // or no thread for it), so that whatever the first poll waits for waits
    // in one place. No pass when there is no udev context or the enumeration
    // was done already.
    void startFirstPass(const std::function<void()>& before = {});
    // Waits for a first pass begun by startFirstPass; its error, if any, is
    // kept for the poll that collects the pass. Any number of threads may
    // wait at once: all of them wait for the same pass.
    void waitForFirstPass();
    // Waits for the pass as well, and throws its error again.
    void finishFirstPass();
    void startMonitoring(const char* subsystems);
    // Calls back for every present device of the subsystems that has a node.
    void enumerate(const char* subsystems, DeviceCallback callback, void* user);
    // Calls back for every pending monitor event whose device has a node, and
    // for the "change" of a sound card.
    void checkMonitorEvents(DeviceCallback callback, void* user);
    // One poll: hands over the added and removed batches (linked through
    // NextInBatch, oldest first). Leaves the out-parameters untouched when
    // there is no udev context. True when either batch is non-empty.
    bool checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
    static void firstEnumeration(udev_device* device, void* user);
    static void enumChanges(udev_device* device, void* user);

    // Writes a chain of records to the debug log, following NextInBatch when
    // followBatch is true and Next otherwise.
    void printDevs(const ORVEL_DEVICE* list, bool followBatch);
    void shutdown();

    // The engine has freed its whole device list: the stacks are emptied and
    // records not yet handed over are freed.
    void deviceListDiscarded();

    // The debug log, or null when it is not open.
    std::FILE* logStream() const { return log_; }
    // One formatted write to the debug log, flushed at once; nothing when the
    // log is not open.
    void logPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void pushAdded(ORVEL_DEVICE* record) { added_.push(record); }
    void pushRemoved(ORVEL_DEVICE* record) { removed_.push(record); }

    // Graphics cards: one display record per taken output, each followed by
    // its monitor record.
    void createGraphicsCard(udev_device* device, const char* syspath);
    void removeGraphicsCard(udev_device* device, const char* syspath);
    // A "change" of a card: the outputs whose monitor came, went or was
    // replaced give their records up and get new ones.
    void changeGraphicsCard(udev_device* device, const char* syspath);
    std::vector<VideoOut> videoOutputs(const std::string& cardPath) const;
    std::string findGpuName(const std::string& cardPath) const;
    // The model name udev's hardware database gives the card's PCI device.
    std::string gpuNameFromDatabase(const std::string& cardPath) const;
    void createMonitor(ORVEL_DEVICE* display, const std::string& outputPath);
    void removeMonitors(const ORVEL_DEVICE* display);

    // Keyboards, mice, game controllers, tablets and touch devices: one
    // record per input event node.
    void createInput(udev_device* device, const char* syspath);
    void removeInput(udev_device* device, const char* syspath);

    // Sound cards: one record per card, for the event of its control node.
    void createSoundCard(udev_device* control, const char* syspath);
    void removeSoundCard(udev_device* control, const char* syspath);
    // A "change" of a card: its status files are looked for again.
    void changeSoundCard(const char* syspath);

private:
    UdevEnumerator() = default;
    ~UdevEnumerator();

    using Stack = LockFreeStack<ORVEL_DEVICE, &ORVEL_DEVICE::NextInBatch>;

    void createInputRecord(udev_device* device, const char* syspath, const ORVEL_GUID& classGuid,
                           HidUsage usage = {});

    // The first full enumeration: lspci's run collected, then every present
    // device of the subsystems.
    void enumerateInFull();

    // The outputs a card's records stand for: its taken outputs in order, or
    // the all-monitors output when none is taken.
    std::vector<VideoOut> takenOutputs(const std::string& cardPath) const;
    // One display record and its monitor record; false when none could be made.
    bool addOutputRecord(const char* cardPath, const VideoOut& output, std::uint16_t outputIndex);
    // Whether logind makes a seat of the card once it is attached.
    bool cardMakesASeat(const char* cardPath) const;
    std::vector<ORVEL_DEVICE*> currentMonitorsOf(const ORVEL_DEVICE* display) const;
    const ORVEL_DEVICE* currentMonitorOf(const ORVEL_DEVICE* display) const;

    // A record a device event may refer to: on the device list and not yet
    // picked for removal, or made during this poll and not dropped again.
    ORVEL_DEVICE* findCurrent(const char* path) const;
    std::vector<ORVEL_DEVICE*> currentDisplaysOfCard(const char* cardPath) const;
    bool pendingRemoval(const ORVEL_DEVICE* record) const;
    bool dropped(const ORVEL_DEVICE* record) const;
    // Takes out a record of this poll that has not been handed over yet: it
    // is freed when the poll collects the added stack instead of being handed
    // over, so it never reaches the list or either batch.
    void dropPendingAddition(ORVEL_DEVICE* record);
    void pickForRemoval(ORVEL_DEVICE* record);
    ORVEL_DEVICE* collectAdded();
    // The short names of ALSA's cards file, read once per pass (the first
    // enumeration, or one poll's monitor events) however many cards it makes.
    const std::map<int, std::string>& soundCardShortNames();
    // Brings the State of every sound card's record up to date from the status
    // files found when the record was made.
    void refreshSoundCardStates();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int monitorFd_ = -1;
    Stack added_;
    Stack removed_;
    bool enumerated_ = false;
    // While it runs, it alone uses the udev context, lspci's table and the
    // stacks.
    std::thread firstPass_;
    // Guards firstPass_ itself: starting it, and joining it from any thread.
    std::mutex firstPassLock_;
    std::exception_ptr firstPassError_;
    LsPciIfc lsPci_;
    std::FILE* log_ = nullptr;
    std::vector<ORVEL_DEVICE*> dropped_;
    // Reset at the start of every pass.
    std::optional<std::map<int, std::string>> soundCardShortNames_;
    // The playback status files of every sound card record on the device list
    // or made in this poll, by record; a record leaves it as it is handed
    // over as removed or dropped.
    std::unordered_map<ORVEL_DEVICE*, SoundCardStatus> soundStatus_;
};
