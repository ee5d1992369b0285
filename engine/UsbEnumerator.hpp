#pragma once

#include "morvqv/orvel_abi.h"

// Keeps one record for every USB hub and follows hubs being plugged in and out.
//
// This is the enumerator's outline: it reports no hub yet.
class UsbEnumerator {
public:
    static UsbEnumerator* instance();

    UsbEnumerator(const UsbEnumerator&) = delete;
    UsbEnumerator& operator=(const UsbEnumerator&) = delete;

    // 0, or a negative libusb error code when initialisation failed.
    int init();
    // One poll: sets both out-parameters (NULL when a batch is empty) and
    // returns true when either batch is non-empty.
    bool checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed);
    void shutdown();

    // The engine has freed its whole device list, hub records included.
    void deviceListDiscarded();

private:
    UsbEnumerator() = default;
    ~UsbEnumerator();

    int state_ = 0;
};
