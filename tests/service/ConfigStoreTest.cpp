// The settings file and the flag file on a real folder.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <filesystem>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <fstream>
#include <thread>

#include <sdbus-c++/Error.h>

#include "ConfigStore.hpp"
#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "PasswordMask.hpp"
#include "UniqueFd.hpp"

using com::tavolab::ConfigStore;
using orvel::test::readWholeFile;
using orvel::test::serviceErrorOf;
using com::tavolab::kPasswordMask;
namespace fs = std::filesystem;

namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string terminals(const std::string& first, const std::string& second) {
    return R"({"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":")" + first +
           R"("},{"index":2,"DefaultPassword":")" + second + R"("}],"MaxTerminals":2})";
}

}  // namespace

class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(orvel::test::testTmp()) /
               ("config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())) / "morvsvc";
        store_ = std::make_unique<ConfigStore>(dir_.string());
    }
    fs::path settings() const { return dir_ / "morvqv_settings.json"; }
    fs::path flag() const { return dir_ / "seat_info_updated"; }

    fs::path dir_;
    std::unique_ptr<ConfigStore> store_;
};

TEST_F(ConfigStoreTest, ReadOnAMissingFolderCreatesItAndGivesAnEmptyObject) {
    EXPECT_EQ(store_->readConfig(), "{}");
    EXPECT_TRUE(fs::is_directory(dir_));
    EXPECT_FALSE(fs::exists(flag()));
}

TEST_F(ConfigStoreTest, SaveStoresTheTextUnchangedPrivatelyAndSetsTheFlag) {
    const std::string text = "{\n    \"Devices\" : [\n\n    ],\n    \"MaxTerminals\" : 2\n}\n";
    store_->saveConfig(text);
    EXPECT_EQ(readWholeFile(settings()), text);
    EXPECT_EQ(readWholeFile(flag()), "1");
    struct stat st {};
    ASSERT_EQ(stat(settings().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // What comes back is made from the stored value.
    EXPECT_EQ(store_->readConfig(), R"({"Devices":[],"MaxTerminals":2})");
    EXPECT_TRUE(store_->isSeatInfoUpdated());
    store_->setSeatInfoUpdated(false);
    EXPECT_FALSE(store_->isSeatInfoUpdated());
}

TEST_F(ConfigStoreTest, InvalidTextIsRefusedWithBothFilesUntouched) {
    fs::create_directories(dir_);
    const std::string stored = R"({"MaxTerminals":3})";
    std::ofstream(settings()) << stored;
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases{
        {"", "incomplete JSON"},
        {"{\"a\":1,}", "syntax error"},
        {"{} {}", "extra data"},
        {"{\"a\":1} // note", "extra data"},
        {"\"\xC3\x28\"", "syntax error"},
        {nested(33), "too deep"},
        // Read back as infinity, which no JSON text can say.
        {R"({"MaxTerminals":1E400})", "number out of range"},
        {R"({"Terminals":[{"index":1,"Affinity":-1E400}]})", "number out of range"},
        {"[[-1e999]]", "number out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serviceErrorOf([&] { store_->saveConfig(c.text); }), c.message);
        EXPECT_EQ(readWholeFile(settings()), stored);
        EXPECT_FALSE(fs::exists(flag()));
    }
    store_->saveConfig(nested(32));
    EXPECT_EQ(readWholeFile(settings()), nested(32));
    // The smallest numbers round to zero, which reads back as JSON.
    store_->saveConfig(R"({"MaxTerminals":1E-400})");
    EXPECT_EQ(store_->readConfig(), R"({"MaxTerminals":0E0})");
}

TEST_F(ConfigStoreTest, UnreadableOrEmptySettingsFailTheRead) {
    fs::create_directories(dir_);
    struct Case {
        std::string content;
        std::string message;
    };
    for (const Case& c : {Case{"", "Error reading morvqv settings file"},
                          Case{"\n\n", "Error reading morvqv settings file"}, Case{"{", "incomplete JSON"}}) {
        std::ofstream(settings()) << c.content;
        EXPECT_EQ(serviceErrorOf([&] { store_->readConfig(); }), c.message);
    }
    fs::remove(settings());
    fs::remove(dir_);
    std::ofstream(dir_.string()) << "not a folder";
    EXPECT_EQ(serviceErrorOf([&] { store_->readConfig(); }), dir_.string() + " is not directory!");
}

TEST_F(ConfigStoreTest, PasswordsAreMaskedOnReadAndKeptOnAMaskedSave) {
    store_->saveConfig(terminals("s3cret", ""));
    const std::string read = store_->readConfig();
    EXPECT_EQ(read.find("s3cret"), std::string::npos);
    EXPECT_NE(read.find(std::string("\"DefaultPassword\":\"") + kPasswordMask + "\""), std::string::npos) << read;
    EXPECT_NE(read.find("\"ann\""), std::string::npos);

    // The client sends back what it read: the stored password stays.
    store_->saveConfig(read);
    EXPECT_NE(readWholeFile(settings()).find("s3cret"), std::string::npos);
    // A changed password replaces it; a mask with nothing stored means no password.
    store_->saveConfig(terminals("n3w", kPasswordMask));
    const std::string stored = readWholeFile(settings());
    EXPECT_NE(stored.find("n3w"), std::string::npos);
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_EQ(stored.find(kPasswordMask), std::string::npos) << stored;
}

TEST_F(ConfigStoreTest, AKeyGivenTwiceInTheWorkplaceRecordsIsRefused) {
    fs::create_directories(dir_);
    const std::string stored = R"({"MaxTerminals":3})";
    std::ofstream(settings()) << stored;
    struct Case {
        std::string text;
        std::string refusedKey;  // empty: stored
    };
    const std::vector<Case> cases{
        {R"({"MaxTerminals":2,"MaxTerminals":3})", "MaxTerminals"},
        {R"({"Terminals":[{"index":1},{"index":2,"DefaultUserName":"a","DefaultUserName":"b"}]})", "DefaultUserName"},
        {R"({"Terminals":[{"index":1,"Seat":{"Name":"a","Name":"b"}}]})", "Name"},
        {R"({"Terminals":{"x":1,"x":2}})", "x"},
        // Keys of other records are theirs alone, and equal keys in two records are no repetition.
        {R"({"Devices":[{"Path":"/a","Path":"/b"}],"Terminals":[{"index":1},{"index":2}]})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = serviceErrorOf([&] { store_->saveConfig(c.text); });
        if (c.refusedKey.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(readWholeFile(settings()), c.text);
            std::ofstream(settings()) << stored;
            store_->setSeatInfoUpdated(false);
        } else {
            EXPECT_EQ(message, "Key '" + c.refusedKey + "' appears twice in the workplace records");
            EXPECT_EQ(readWholeFile(settings()), stored);
            EXPECT_FALSE(fs::exists(flag()));
        }
    }
}

TEST_F(ConfigStoreTest, TextsUpToTheLimitAreStoredAndNothingLargerIsStoredOrRead) {
    const std::size_t limit = ConfigStore::kMaxConfigBytes;
    const auto padded = [](std::size_t size) { return "{\"Pad\":\"" + std::string(size - 10, 'x') + "\"}"; };
    store_->saveConfig(padded(limit));
    EXPECT_EQ(readWholeFile(settings()).size(), limit);
    EXPECT_EQ(store_->readConfig().size(), limit);

    EXPECT_EQ(serviceErrorOf([&] { store_->saveConfig(padded(limit + 1)); }),
              "Configuration is too large: 4194305 bytes, at most 4194304");
    EXPECT_EQ(readWholeFile(settings()).size(), limit);

    // Small, but longer than the limit once every password is masked (each
    // mask is 23 bytes longer than the one-letter password): nobody could
    // read it back, so it is not stored, and when it is, it is not read.
    const std::size_t lengthening = std::string(kPasswordMask).size() - 1;
    std::string text = R"({"Terminals":[)";
    std::size_t entries = 0;
    for (; text.size() + entries * lengthening <= limit; ++entries) {
        text += (entries ? "," : "") + std::string(R"({"DefaultPassword":"a"})");
    }
    text += "]}";
    ASSERT_LT(text.size(), limit);
    EXPECT_EQ(serviceErrorOf([&] { store_->saveConfig(text); }),
              "Configuration is too large: " + std::to_string(text.size() + entries * lengthening) +
                  " bytes with its passwords masked, at most 4194304");
    EXPECT_EQ(readWholeFile(settings()).size(), limit);
    std::ofstream(settings()) << text;
    EXPECT_EQ(serviceErrorOf([&] { store_->readConfig(); }).rfind("Configuration is too large: ", 0), 0u);
}

// The flag is written first, and a flag that can't be written stops the
// save: new settings are never stored without what applies them.
TEST_F(ConfigStoreTest, NewSettingsAreStoredOnlyOnceTheirFlagIs) {
    const std::string stored = R"({"MaxTerminals":3})";
    fs::create_directories(flag() / "in the way");
    std::ofstream(settings()) << stored;
    EXPECT_EQ(serviceErrorOf([&] { store_->saveConfig(R"({"MaxTerminals":2})"); }), "Error writing " + flag().string());
    EXPECT_EQ(readWholeFile(settings()), stored);
}

namespace {

std::string configWith(int workplaces, const std::string& password) {
    return R"({"MaxTerminals":)" + std::to_string(workplaces) + R"(,"Terminals":[{"index":1,"DefaultPassword":")" +
           password + R"("}]})";
}

std::string maskedWith(int workplaces) { return configWith(workplaces, kPasswordMask); }

}  // namespace

// read_config answers from a masked copy of the file: a change by any route
// shows at the next read, also one of the same size that puts the file's
// modification time back, and no password ever shows.
TEST_F(ConfigStoreTest, EveryChangeOfTheFileShowsAtTheNextRead) {
    const std::string replacement = (dir_.parent_path() / "replacement").string();
    struct Route {
        const char* name;
        std::function<void(const std::string&)> write;
    };
    const std::vector<Route> routes{
        {"saved by the service", [&](const std::string& text) { store_->saveConfig(text); }},
        {"rewritten in place", [&](const std::string& text) { std::ofstream(settings(), std::ios::trunc) << text; }},
        {"rewritten in place, its modification time put back",
         [&](const std::string& text) {
             struct stat before {};
             ASSERT_EQ(::stat(settings().c_str(), &before), 0);
             std::ofstream(settings(), std::ios::trunc) << text;
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, settings().c_str(), times, 0), 0);
         }},
        {"replaced by another file",
         [&](const std::string& text) {
             std::ofstream(replacement) << text;
             fs::rename(replacement, settings());
         }},
    };
    int workplaces = 1;
    store_->saveConfig(configWith(workplaces, "pw1"));
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        // Still for long enough that the copy is trusted: only the file's
        // status can then show the change.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_EQ(store_->readConfig(), maskedWith(workplaces));
        ASSERT_EQ(store_->readConfig(), maskedWith(workplaces));
        ++workplaces;
        // Of the same size as before.
        route.write(configWith(workplaces, "pw" + std::to_string(workplaces)));
        EXPECT_EQ(store_->readConfig(), maskedWith(workplaces));
    }
    fs::remove(settings());
    EXPECT_EQ(store_->readConfig(), "{}");
}

// A change that the file's status does not show, as a write within the tick
// of the clock that stamped the file, is seen as long as the file may still
// be changing. Here the writes go through a shared mapping, whose first
// write stamps the file and whose later ones (to the page still dirty) do
// not, and the file is stamped ahead of the clock: it counts as just
// changed however slowly the test runs.
TEST_F(ConfigStoreTest, AFileThatMayStillChangeIsReadAfreshEveryTime) {
    store_->saveConfig(configWith(1, "pw1"));
    const com::tavolab::UniqueFd fd(::open(settings().c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    const std::string first = configWith(1, "pw1");
    void* mapped = ::mmap(nullptr, first.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    ASSERT_NE(mapped, MAP_FAILED);
    std::memcpy(mapped, first.data(), first.size());
    timespec ahead{};
    clock_gettime(CLOCK_REALTIME, &ahead);
    ahead.tv_sec += 3600;
    const timespec times[2] = {{0, UTIME_OMIT}, ahead};
    ASSERT_EQ(::futimens(fd.get(), times), 0);

    EXPECT_EQ(store_->readConfig(), maskedWith(1));
    const std::string second = configWith(2, "pw2");
    ASSERT_EQ(second.size(), first.size());
    std::memcpy(mapped, second.data(), second.size());
    EXPECT_EQ(store_->readConfig(), maskedWith(2));
    ::munmap(mapped, first.size());
}

// A file an earlier release stored keeps no password past the next start:
// every kind a password may be stored as is emptied, the rest of the file
// and its flag stay as they were, and a file with nothing to drop, or none
// at all, is not written.
TEST_F(ConfigStoreTest, StoredPasswordsAreDroppedOnceAndNothingElseChanges) {
    struct Case {
        const char* name;
        std::string stored;  // nullopt-like: empty means no file
        std::string after;   // empty: the file is left as it was
    };
    const std::string rest = R"("Devices":[{"Path":"/sys/x","StationsMask":2}],"MaxTerminals":2,"ServiceEnabled":1)";
    const std::vector<Case> cases{
        {"texts, a number, an array, an object and the mask",
         R"({"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":"s3cret"},)"
         R"({"index":2,"DefaultPassword":1234},{"index":3,"DefaultPassword":["a"]},)"
         R"({"index":4,"DefaultPassword":{"p":"w"}},{"index":5,"DefaultPassword":")" +
             std::string(kPasswordMask) + R"("}],)" + rest + "}",
         R"({"Terminals":[{"index":1,"DefaultUserName":"ann","DefaultPassword":""},)"
         R"({"index":2,"DefaultPassword":""},{"index":3,"DefaultPassword":""},)"
         R"({"index":4,"DefaultPassword":""},{"index":5,"DefaultPassword":""}],)" +
             rest + "}"},
        {"a password given twice in one record",
         R"({"Terminals":[{"index":1,"DefaultPassword":"","DefaultPassword":"s3cret"}]})",
         R"({"Terminals":[{"index":1,"DefaultPassword":""}]})"},
        {"no password", R"({"Terminals":[{"index":1,"DefaultPassword":"","x":null}],)" + rest + "}", ""},
        {"no workplace records", "{" + rest + "}", ""},
        {"no JSON", R"({"Terminals":[{"DefaultPassword":"s3cret"})", ""},
        {"no file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (!c.stored.empty()) {
            std::ofstream(settings()) << c.stored;
            fs::permissions(settings(), fs::perms(0600));
        }
        EXPECT_EQ(store_->dropStoredPasswords(), !c.after.empty());
        if (c.stored.empty()) {
            EXPECT_FALSE(fs::exists(settings()));
        } else {
            EXPECT_EQ(readWholeFile(settings()), c.after.empty() ? c.stored : c.after);
            EXPECT_EQ(fs::status(settings()).permissions(), fs::perms(0600));
        }
        EXPECT_FALSE(fs::exists(flag()));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), c.stored.empty() ? 0 : 1);
    }
}
