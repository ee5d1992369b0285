#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "morvqv/orvel_abi.h"

// What the exported functions do. The exports themselves only keep C++
// exceptions from reaching the host program. A host may call in from any
// thread: the calls that read or change the settings, the lists or the
// enumerators are taken one at a time.
class OqvEngine {
public:
    static OqvEngine* instance();

    OqvEngine(const OqvEngine&) = delete;
    OqvEngine& operator=(const OqvEngine&) = delete;

    int initialize(OqvAdminCallback callback);
    void uninitialize();
    bool queryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
    const ORVEL_DEVICE* validateSettings(const ORVEL_DEVICE* device, std::uint32_t stationsMask, bool* out) noexcept;
    // 0 when the settings were saved, 1 when saving failed.
    int applySettings(bool* out);
    bool enableServices(bool enable, bool reboot);
    // Asks (on) whether the device can indicate, starts its indication (off),
    // or, for no device and off, stops every indication.
    int indicateDevice(const ORVEL_DEVICE* device, bool on);
    std::int64_t callAdmin(std::uint32_t context, void* data, std::uint64_t size);

private:
    OqvEngine();

    void discardDeviceList();
    // The udev enumerator's first pass, with libusb's start-up before it,
    // runs beside the caller from initialize to the first poll, reading the
    // settings' station masks and the device list. Every export that reads or
    // changes the settings or the lists waits for it first; callAdmin
    // touches neither, so a window built meanwhile may use it without being
    // held up.
    static void waitForFirstPass();

    // Held by every call but callAdmin, which touches nothing of the
    // engine's but the callback and may be called back into.
    std::mutex callLock_;
    std::atomic<OqvAdminCallback> callback_{nullptr};
    // Set when the device list has been thrown away, so that the next poll
    // starts the enumerators over once, and not on every poll of a machine
    // that simply has no devices.
    bool enumeratorsStale_ = true;
};
