#include "UsbEnumerator.hpp"

UsbEnumerator* UsbEnumerator::instance() {
    static UsbEnumerator enumerator;
    return &enumerator;
}

UsbEnumerator::~UsbEnumerator() { shutdown(); }

int UsbEnumerator::init() {
    if (state_ == 0) {
        state_ = 1;
    }
    return state_ == 1 ? 0 : state_;
}

bool UsbEnumerator::checkUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) {
    *added = nullptr;
    *removed = nullptr;
    return false;
}

void UsbEnumerator::shutdown() { state_ = 0; }

void UsbEnumerator::deviceListDiscarded() {}
