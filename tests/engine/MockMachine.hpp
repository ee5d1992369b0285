#pragma once

#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

// The umockdev test bed of a test program run under umockdev-wrapper. It must
// exist before anything in the process touches libudev or libusb.
class MockMachine {
public:
    MockMachine();
    ~MockMachine();
    MockMachine(const MockMachine&) = delete;
    MockMachine& operator=(const MockMachine&) = delete;

    // Adds the devices of a file in tests/fixtures; each sends an "add" uevent.
    void addFixture(const std::string& name);
    // Adds the blocks of a fixture file whose path contains the text.
    void addFixtureDevices(const std::string& name, const std::string& pathPart);
    // Sends "remove" for the device and everything below it (deepest first)
    // and takes them out of the test bed.
    void unplug(const std::string& syspath);
    // Sends one uevent for one device, leaving the test bed as it is.
    void uevent(const std::string& syspath, const char* action);

private:
    UMockdevTestbed* testbed_;
};

// Folder of the committed fixtures.
std::string fixturePath(const std::string& name);
