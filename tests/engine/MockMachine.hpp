#pragma once

#include <memory>
#include <string>
#include <vector>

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
    // The same for a file anywhere.
    void addFile(const std::string& path);
    // Replays an evemu event file on the node (a /dev path) once it is opened.
    void replayEvents(const std::string& node, const std::string& eventsFile);
    // Answers the node's ioctls from an umockdev ioctl file (EVIOCGLED, say)
    // for every open of the node from now on.
    void answerIoctls(const std::string& node, const std::string& ioctlFile);
    // The test's end of a node: what the program writes to it reads here.
    int nodeFd(const std::string& node);
    // Sends "remove" for the device and everything below it (deepest first)
    // and takes them out of the test bed. They cannot be added again.
    void unplug(const std::string& syspath);
    // Sends the uevent for the device and everything below it (deepest first
    // for "remove", top first otherwise), leaving the test bed as it is.
    // umockdev cannot add a device with a node again once it was removed, so
    // a device that comes and goes repeatedly does so this way.
    void ueventTree(const std::string& syspath, const char* action);
    // Sends one uevent for one device, leaving the test bed as it is.
    void uevent(const std::string& syspath, const char* action);
    // Replaces the content of an attribute of a device, as the kernel does
    // before it tells of a change; no uevent is sent.
    void setAttribute(const std::string& syspath, const std::string& name, const std::string& bytes);

private:
    UMockdevTestbed* testbed_;
};

// Folder of the committed fixtures.
std::string fixturePath(const std::string& name);

// The test program's test bed of the sample PC and the further fixtures
// named, made by a test environment before the first test (so before
// anything touches libudev or libusb) and dropped after the last; the working
// directory becomes the test's temporary folder, where the engine logs.
// Declared once, at namespace scope, by each program that wants it.
class SamplePcMachine {
public:
    explicit SamplePcMachine(std::vector<std::string> furtherFixtures = {});
    MockMachine* operator->() const { return machine_.get(); }

private:
    std::shared_ptr<MockMachine> machine_;
};
