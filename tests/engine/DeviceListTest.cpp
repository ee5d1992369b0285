/*
 * Tests the device records, the global device list and the sysfs readers.
 * morvqvAllocateOrvelDevice returns one block: a 128-byte head, as many extra bytes as its last
 * argument asks for, then the name, path and device node texts. appendNewOrvelDevicesToFullList
 * chains a batch linked through NextInBatch onto DeviceListFirst through Next.
 * removeLeftOrvelDevicesFromFullList unlinks a batch's records without freeing them. Both calls
 * write a dump to morvqv.log once the UdevEnumerator has been initialised. The fixture frees
 * whatever is still listed plus every record the tests took off the list, then shuts the
 * enumerator down.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "DeviceList.hpp"
#include "OqvExports.hpp"
#include "TestFolder.hpp"
#include "SysfsReaders.hpp"
#include "UdevEnumerator.hpp"

namespace fs = std::filesystem;

namespace {

// Runs in the test's own temporary folder, where the engine writes its log.
class DeviceList : public ::testing::Test {
protected:
    void SetUp() override {
        dir = enterTestFolder();
    }
    void TearDown() override {
        // The list is freed first, then the loose records, so a record must sit in only one of the
        // two or it is freed twice. The tests add a record to loose only after taking it off the
        // list.
        freeDeviceChain(DeviceListFirst);
        DeviceListFirst = nullptr;
        for (ORVEL_DEVICE* d : loose) {
            std::free(d);
        }
        UdevEnumerator::instance()->shutdown();
    }

    // Records chained through NextInBatch, as an enumerator hands them over.
    ORVEL_DEVICE* batch(std::initializer_list<const char*> paths) {
        // link always points at the slot to fill next: first, then each new record's NextInBatch.
        // That chains the head with no special case, so {"/a", "/b"} gives /a then /b then null.
        // Each path also serves as the record's name.
        ORVEL_DEVICE* first = nullptr;
        ORVEL_DEVICE** link = &first;
        for (const char* path : paths) {
            ORVEL_DEVICE* d = morvqvAllocateOrvelDevice(path, path, nullptr, 0);
            *link = d;
            link = &d->NextInBatch;
        }
        return first;
    }
    // Walks Next, the list order, not NextInBatch.
    static std::vector<std::string> listPaths() {
        std::vector<std::string> paths;
        for (ORVEL_DEVICE* d = DeviceListFirst; d; d = d->Next) {
            paths.push_back(d->Path);
        }
        return paths;
    }
    std::string logText() const {
        std::ifstream in(dir / "morvqv.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::vector<ORVEL_DEVICE*> loose;
};

}  // namespace

// The 131 zero bytes are the 128-byte head, including its null pointers and zero mask, plus one
// zero byte for each of the three absent texts. For the full record, the name starts after the
// head and the 5 extra bytes. The path starts 9 bytes later, which is "Keyboard" and its NUL.
TEST_F(DeviceList, RecordIsOneBlockWithItsTexts) {
    ORVEL_DEVICE* empty = morvqvAllocateOrvelDevice(nullptr, nullptr, nullptr, 0);
    loose.push_back(empty);
    EXPECT_EQ(empty->Name, nullptr);
    EXPECT_EQ(empty->Path, nullptr);
    EXPECT_EQ(empty->DevNode, nullptr);
    // The block holds the head and one zero byte for each absent text.
    const auto* bytes = reinterpret_cast<const unsigned char*>(empty);
    for (std::size_t i = 0; i < 131; ++i) {
        ASSERT_EQ(bytes[i], 0) << i;
    }

    ORVEL_DEVICE* full = morvqvAllocateOrvelDevice("Keyboard", "/sys/devices/x/input/input3", "/dev/input/event3", 5);
    loose.push_back(full);
    const char* block = reinterpret_cast<const char*>(full);
    EXPECT_EQ(full->Name, block + 128 + 5);
    EXPECT_STREQ(full->Name, "Keyboard");
    EXPECT_EQ(full->Path, full->Name + 9);
    EXPECT_STREQ(full->Path, "/sys/devices/x/input/input3");
    EXPECT_STREQ(full->DevNode, "/dev/input/event3");
    EXPECT_EQ(full->StationsMask, 0u);
    EXPECT_EQ(full->Parent, nullptr);

    ORVEL_DEVICE* onlyPath = morvqvAllocateOrvelDevice(nullptr, "/p", nullptr, 0);
    loose.push_back(onlyPath);
    // The absent name still takes its single zero byte, so the path starts at 128 + 1.
    EXPECT_EQ(onlyPath->Path, reinterpret_cast<char*>(onlyPath) + 129);
}

// Appending null leaves the list empty, and a later batch goes after the current tail. Lookup is
// an exact string match, so "/d/" is not found, and a null path gives null.
TEST_F(DeviceList, AppendRemoveAndLocate) {
    appendNewOrvelDevicesToFullList(nullptr);
    EXPECT_EQ(DeviceListFirst, nullptr);

    ORVEL_DEVICE* first = batch({"/a", "/b"});
    appendNewOrvelDevicesToFullList(first);
    EXPECT_EQ(DeviceListFirst, first);
    EXPECT_EQ(listPaths(), (std::vector<std::string>{"/a", "/b"}));

    ORVEL_DEVICE* second = batch({"/c", "/d", "/e"});
    appendNewOrvelDevicesToFullList(second);
    EXPECT_EQ(listPaths(), (std::vector<std::string>{"/a", "/b", "/c", "/d", "/e"}));
    EXPECT_EQ(locateOrvelDeviceInFullListByPath("/d"), second->NextInBatch);
    EXPECT_EQ(locateOrvelDeviceInFullListByPath("/d/"), nullptr);
    EXPECT_EQ(locateOrvelDeviceInFullListByPath(nullptr), nullptr);

    // The head, the tail and a record off the list, in one batch.
    ORVEL_DEVICE* a = first;
    ORVEL_DEVICE* e = second->NextInBatch->NextInBatch;
    ORVEL_DEVICE* stranger = morvqvAllocateOrvelDevice(nullptr, "/x", nullptr, 0);
    loose.push_back(stranger);
    // Removal leaves the removed records' own links as they were, which this saved Next checks.
    // The stranger, which is not on the list, is passed over without changing anything.
    ORVEL_DEVICE* const eNext = e->Next;
    a->NextInBatch = e;
    e->NextInBatch = stranger;
    stranger->NextInBatch = nullptr;
    removeLeftOrvelDevicesFromFullList(a);
    EXPECT_EQ(listPaths(), (std::vector<std::string>{"/b", "/c", "/d"}));
    EXPECT_EQ(e->Next, eNext);  // left as it was
    // a and e are now off the list, so only the loose vector frees them.
    loose.push_back(a);
    loose.push_back(e);
}

// Removing a hub does not touch its child's Parent, which still points at the removed record. The
// hub is kept alive in loose, so the link never dangles during the test.
TEST_F(DeviceList, RemovingAHubLeavesParentLinks) {
    ORVEL_DEVICE* hub = batch({"/usb1", "/usb1/1-1"});
    ORVEL_DEVICE* child = hub->NextInBatch;
    appendNewOrvelDevicesToFullList(hub);
    child->Parent = hub;
    // Cutting the batch link here makes the removal batch the hub alone, so the child stays
    // listed.
    hub->NextInBatch = nullptr;
    removeLeftOrvelDevicesFromFullList(hub);
    EXPECT_EQ(DeviceListFirst, child);
    EXPECT_EQ(child->Parent, hub);
    loose.push_back(hub);
}

// Before init no log file exists at all. After it, every call writes its own name, then its batch
// as "  DEV path" lines between <<<<< and >>>>>. Appends are wrapped in <<<< and >>>>, removals in
// --[[ and ]]--. A null batch still writes an empty dump, and removing the unlisted stranger is
// logged although the list does not change.
TEST_F(DeviceList, ListChangesAreDumpedToTheOpenLog) {
    ORVEL_DEVICE* list = batch({"/a", "/b"});
    appendNewOrvelDevicesToFullList(list);  // log closed: nothing written
    EXPECT_FALSE(fs::exists(dir / "morvqv.log"));

    UdevEnumerator::instance()->init();
    ORVEL_DEVICE* more = batch({"/c"});
    appendNewOrvelDevicesToFullList(more);
    ORVEL_DEVICE* stranger = batch({"/x"});
    loose.push_back(stranger);
    removeLeftOrvelDevicesFromFullList(stranger);
    removeLeftOrvelDevicesFromFullList(nullptr);
    EXPECT_EQ(logText(),
              "appendNewOrvelDevicesToFullList:\n<<<<\n"
              "<<<<<\n  DEV /c\n>>>>>\n"
              ">>>>\n"
              "removeLeftOrvelDevicesFromFullList:\n--[[\n"
              "<<<<<\n  DEV /x\n>>>>>\n"
              "]]--\n"
              "removeLeftOrvelDevicesFromFullList:\n--[[\n"
              "<<<<<\n>>>>>\n"
              "]]--\n");
    EXPECT_EQ(listPaths(), (std::vector<std::string>{"/a", "/b", "/c"}));
}

// With trim, at most size - 1 bytes are read, trailing whitespace is stripped, a NUL is written
// and the remaining length is returned: "Hub 2.0  \n" gives 7. A missing file gives -1 and an
// empty string. Without trim, up to size raw bytes are copied with no terminator ("abcdefgh" with
// size 5 gives "abcde" and 5). A missing file then gives -1 and leaves the buffer untouched. A
// size of 0 writes nothing.
TEST_F(DeviceList, ReadSysfsData) {
    const struct {
        const char* content;  // nullptr: no such file
        std::size_t size;
        bool trim;
        ssize_t result;
        std::string buffer;
    } cases[] = {
        {"1\n", 16, true, 1, std::string("1\0", 2)},
        {" \t\n\v\f\r", 16, true, 0, std::string("\0", 1)},
        {"Hub 2.0  \n", 16, true, 7, std::string("Hub 2.0\0", 8)},
        {"abcdefgh", 5, true, 4, std::string("abcd\0", 5)},  // cut to size - 1 before trimming
        {"abc \n", 5, true, 3, std::string("abc\0", 4)},
        {nullptr, 16, true, -1, std::string("\0", 1)},
        {"abcdefgh", 5, false, 5, "abcde#"},
        {"x\n", 16, false, 2, "x\n"},
        {nullptr, 4, false, -1, "####"},
        {"abc", 0, true, 0, "#"},  // no room at all: nothing written
        {"abc", 0, false, 0, "#"},
        {nullptr, 0, true, -1, "#"},
    };
    for (const auto& c : cases) {
        // Removed first, so the previous case's file cannot stand in for a missing one.
        fs::remove(dir / "attr");
        if (c.content) {
            std::ofstream(dir / "attr") << c.content;
        }
        // '#' marks every byte the reader did not write.
        std::string buffer(16, '#');
        EXPECT_EQ(readSysfsData(dir.c_str(), "attr", buffer.data(), c.size, c.trim), c.result) << c.content;
        EXPECT_EQ(buffer.substr(0, c.buffer.size()), c.buffer) << c.content;
    }
}

// A FIFO would never answer and a device never end: neither is read, and
// a regular file only up to the bound.
TEST_F(DeviceList, OnlyRegularFilesAreReadAndOnlySoFar) {
    const fs::path attr = dir / "attr";
    // The /dev/zero case goes through a symlink, so the type check applies to what the link points
    // at. readBoundedFile clears its output when it refuses a file, so "old" becomes empty.
    for (const char* kind : {"fifo", "/dev/zero"}) {
        SCOPED_TRACE(kind);
        fs::remove(attr);
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(::mkfifo(attr.c_str(), 0600), 0);
        } else {
            fs::create_symlink(kind, attr);
        }
        std::string buffer(16, '#');
        EXPECT_EQ(readSysfsData(dir.c_str(), "attr", buffer.data(), 16, true), -1);
        EXPECT_EQ(readSysfsData(dir.c_str(), "attr", buffer.data(), 16, false), -1);
        std::string text = "old";
        EXPECT_FALSE(readBoundedFile(attr.string(), 64, text));
        EXPECT_EQ(text, "");
    }
    fs::remove(attr);
    // A file longer than the bound is read up to the bound and still counts as success. The second
    // read gives 100 bytes, not 164, so the output is replaced rather than appended to.
    std::ofstream(attr) << std::string(100, 'x');
    std::string text;
    EXPECT_TRUE(readBoundedFile(attr.string(), 64, text));
    EXPECT_EQ(text, std::string(64, 'x'));
    EXPECT_TRUE(readBoundedFile(attr.string(), 1000, text));
    EXPECT_EQ(text.size(), 100u);
}
