#include "MockMachine.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <umockdev.h>
#include <vector>

std::string fixturePath(const std::string& name) { return std::string(ORVEL_FIXTURES_DIR) + "/" + name; }

MockMachine::MockMachine() : testbed_(umockdev_testbed_new()) {}

MockMachine::~MockMachine() { g_object_unref(testbed_); }

void MockMachine::addFixture(const std::string& name) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_file(testbed_, fixturePath(name).c_str(), &error)) {
        ADD_FAILURE() << name << ": " << (error ? error->message : "cannot load");
        g_clear_error(&error);
    }
}

void MockMachine::addFixtureDevices(const std::string& name, const std::string& pathPart) {
    std::ifstream file(fixturePath(name));
    std::stringstream all;
    all << file.rdbuf();
    std::string chosen, block, line;
    const auto take = [&] {
        const std::size_t end = block.find('\n');
        if (!block.empty() && block.substr(0, end).find(pathPart) != std::string::npos) {
            chosen += block + "\n";
        }
        block.clear();
    };
    while (std::getline(all, line)) {
        if (line.empty()) {
            take();
        } else {
            block += line + "\n";
        }
    }
    take();
    GError* error = nullptr;
    if (chosen.empty() || !umockdev_testbed_add_from_string(testbed_, chosen.c_str(), &error)) {
        ADD_FAILURE() << name << " " << pathPart << ": " << (error ? error->message : "no such devices");
        g_clear_error(&error);
    }
}

void MockMachine::uevent(const std::string& syspath, const char* action) {
    umockdev_testbed_uevent(testbed_, syspath.c_str(), action);
}

void MockMachine::unplug(const std::string& syspath) {
    // Inside the mocked environment /sys is the test bed's: collect every
    // device directory (one with a uevent file) below the device.
    std::vector<std::string> devices{syspath};
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(syspath, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_directory() && !it->is_symlink() && std::filesystem::exists(it->path() / "uevent")) {
            devices.push_back(it->path().string());
        }
    }
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a > b;
    });
    for (const std::string& device : devices) {
        umockdev_testbed_uevent(testbed_, device.c_str(), "remove");
    }
    umockdev_testbed_remove_device(testbed_, syspath.c_str());
}
