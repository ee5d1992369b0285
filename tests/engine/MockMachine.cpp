/*
 * Wraps an umockdev test bed. MockMachine owns the test bed and hands the adding of fixtures,
 * event replay, ioctl answers, node descriptors, uevents and attribute changes on to the library,
 * reporting load errors as gtest failures so the test goes on. SamplePcMachine registers a global
 * gtest environment whose SetUp builds the machine from the sample PC and the further fixtures and
 * moves into ORVEL_TEST_TMP, and whose TearDown drops it. deviceTree lists a device subtree
 * deepest first, which sets the order that unplug and ueventTree follow.
 */
#include "MockMachine.hpp"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <umockdev.h>
#include <vector>

std::string fixturePath(const std::string& name) { return std::string(ORVEL_FIXTURES_DIR) + "/" + name; }

namespace {

// It keeps a reference to the owner's shared_ptr, so the SamplePcMachine's operator-> sees the
// machine made here; the owner must live as long as the test run.
class SamplePcEnvironment : public ::testing::Environment {
public:
    SamplePcEnvironment(std::shared_ptr<MockMachine>& machine, std::vector<std::string> furtherFixtures)
        : machine_(machine), furtherFixtures_(std::move(furtherFixtures)) {}
    void SetUp() override {
        machine_ = std::make_shared<MockMachine>();
        // The sample PC goes in first, so the further fixtures are added on top of its devices.
        machine_->addFixture("sample-pc.umockdev");
        for (const std::string& fixture : furtherFixtures_) {
            machine_->addFixture(fixture);
        }
        // Relative paths, such as the engine's log, then land in the test's temporary folder.
        ASSERT_EQ(::chdir(std::getenv("ORVEL_TEST_TMP")), 0);
    }
    void TearDown() override { machine_.reset(); }

private:
    std::shared_ptr<MockMachine>& machine_;
    std::vector<std::string> furtherFixtures_;
};

}  // namespace

// gtest takes ownership of the environment and runs its SetUp before the first test. A
// namespace-scope SamplePcMachine therefore has registered it before the tests run.
SamplePcMachine::SamplePcMachine(std::vector<std::string> furtherFixtures) {
    ::testing::AddGlobalTestEnvironment(new SamplePcEnvironment(machine_, std::move(furtherFixtures)));
}

MockMachine::MockMachine() : testbed_(umockdev_testbed_new()) {}

// Copying is deleted, so each test bed made here is unreferenced exactly once.
MockMachine::~MockMachine() { g_object_unref(testbed_); }

void MockMachine::addFixture(const std::string& name) { addFile(fixturePath(name)); }

void MockMachine::addFile(const std::string& path) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_file(testbed_, path.c_str(), &error)) {
        // The "cannot load" text covers a false return that set no GError; g_clear_error frees the
        // error and sets it back to null.
        ADD_FAILURE() << path << ": " << (error ? error->message : "cannot load");
        g_clear_error(&error);
    }
}

void MockMachine::replayEvents(const std::string& node, const std::string& eventsFile) {
    GError* error = nullptr;
    if (!umockdev_testbed_load_evemu_events(testbed_, node.c_str(), eventsFile.c_str(), &error)) {
        ADD_FAILURE() << eventsFile << ": " << (error ? error->message : "cannot load");
        g_clear_error(&error);
    }
}

void MockMachine::answerIoctls(const std::string& node, const std::string& ioctlFile) {
    GError* error = nullptr;
    if (!umockdev_testbed_load_ioctl(testbed_, node.c_str(), ioctlFile.c_str(), &error)) {
        ADD_FAILURE() << ioctlFile << ": " << (error ? error->message : "cannot load");
        g_clear_error(&error);
    }
}

int MockMachine::nodeFd(const std::string& node) { return umockdev_testbed_get_dev_fd(testbed_, node.c_str()); }

void MockMachine::uevent(const std::string& syspath, const char* action) {
    umockdev_testbed_uevent(testbed_, syspath.c_str(), action);
}

void MockMachine::setAttribute(const std::string& syspath, const std::string& name, const std::string& bytes) {
    // The copy exists only to give the library a non-const buffer; it is freed when this call
    // returns.
    std::vector<guint8> copy(bytes.begin(), bytes.end());  // the library takes a non-const buffer
    umockdev_testbed_set_attribute_binary(testbed_, syspath.c_str(), name.c_str(), copy.data(), copy.size());
}

namespace {

// The device and every device directory (one with a uevent file) below it,
// deepest first. Inside the mocked environment /sys is the test bed's.
std::vector<std::string> deviceTree(const std::string& syspath) {
    // The device given is listed even if it has no uevent file. An iteration error stops the walk
    // quietly and keeps what was found so far.
    std::vector<std::string> devices{syspath};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(syspath, error), end; !error && it != end;
         it.increment(error)) {
        // is_directory follows symlinks, so linked folders are excluded here; otherwise devices
        // elsewhere in /sys could join the list.
        if (it->is_directory() && !it->is_symlink() && std::filesystem::exists(it->path() / "uevent")) {
            devices.push_back(it->path().string());
        }
    }
    // A child's path is its parent's path plus more, so it is always longer and sorts first. For
    // example, ".../1-3/1-3.1" comes before ".../1-3". Paths of equal length sort by descending
    // text.
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a > b;
    });
    return devices;
}

}  // namespace

void MockMachine::ueventTree(const std::string& syspath, const char* action) {
    std::vector<std::string> devices = deviceTree(syspath);
    if (std::string(action) != "remove") {
        // Reversing gives the shortest paths first, so each parent gets "add" or "change" before
        // its children.
        std::reverse(devices.begin(), devices.end());
    }
    for (const std::string& device : devices) {
        umockdev_testbed_uevent(testbed_, device.c_str(), action);
    }
}

// The list is deepest first, so each child's "remove" and removal come before its parent's.
void MockMachine::unplug(const std::string& syspath) {
    const std::vector<std::string> devices = deviceTree(syspath);
    // One device at a time: removing a parent alone leaves its children's
    // bus links and device nodes registered, and they could not come back.
    for (const std::string& device : devices) {
        umockdev_testbed_uevent(testbed_, device.c_str(), "remove");
        umockdev_testbed_remove_device(testbed_, device.c_str());
    }
}
