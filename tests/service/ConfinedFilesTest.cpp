// The privileged file operations on real folders: what they do inside the
// data root, and that nothing outside it, or behind a link, is ever touched.

#include <gtest/gtest.h>
#include <grp.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sdbus-c++/Error.h>

#include "ConfinedFiles.hpp"
#include "Harness.hpp"
#include "ServiceTestSupport.hpp"

using com::tavolab::ConfinedFiles;
using orvel::test::readWholeFile;
using orvel::test::serviceErrorOf;
namespace fs = std::filesystem;

namespace {

void spit(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A snapshot of a tree: every entry with its type, mode and content.
std::string describeTree(const fs::path& top) {
    std::string text;
    // The iterator does not descend into directory links, so a link to outside_ is listed as one
    // entry and outside_ is read only once, through its own path. lstat records each entry's own
    // type and permission bits rather than its target's. Two equal snapshots therefore show that
    // no entry was added, removed, re-moded, rewritten or re-pointed.
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        lstat(it->path().c_str(), &st);
        text += it->path().string() + " " + std::to_string(st.st_mode) + " ";
        if (S_ISREG(st.st_mode)) {
            text += readWholeFile(it->path());
        } else if (S_ISLNK(st.st_mode)) {
            text += fs::read_symlink(it->path()).string();
        }
        text += "\n";
    }
    return text;
}

}  // namespace

// Each test gets its own top folder under testTmp, named after the test. Inside it, root is the
// data root handed to ConfinedFiles and outside is a sibling holding "secret" with the content
// "outside". Several tests check that this content never changes.
class ConfinedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = fs::path(orvel::test::testTmp()) / ("confined-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        root_ = top_ / "root";
        outside_ = top_ / "outside";
        fs::create_directories(root_);
        fs::create_directories(outside_);
        spit(outside_ / "secret", "outside");
        // An ASSERT failing in SetUp stops the test before its body runs, so files_ is never used
        // null. The group's id becomes the admin group that every created entry must carry.
        const group* daemonGroup = getgrnam("daemon");
        ASSERT_NE(daemonGroup, nullptr);
        adminGid_ = daemonGroup->gr_gid;
        files_ = std::make_unique<ConfinedFiles>(root_.string(), adminGid_);
    }
    // Builds the absolute path below the data root that the service methods expect; the refusal
    // test passes relative paths on purpose.
    std::string in(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path top_, root_, outside_;
    gid_t adminGid_ = 0;
    std::unique_ptr<ConfinedFiles> files_;
};

TEST_F(ConfinedFilesTest, WritesCreateParentsAndReadsReturnEveryByte) {
    // i * 7 truncated to a byte visits every value from 0 to 255 once per 256 entries, because 7
    // shares no factor with 256. For example, i = 37 gives 259, stored as 3. The 1024 bytes check
    // that no value is lost or altered on the way through.
    std::vector<std::uint8_t> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    files_->writeFile(in("a/b/c/file"), data);
    EXPECT_EQ(files_->readFile(in("a/b/c/file")), data);
    // Writing an empty vector truncates the existing file. Reading it back and the size on disk
    // both show zero bytes.
    files_->writeFile(in("a/b/c/file"), {});
    EXPECT_TRUE(files_->readFile(in("a/b/c/file")).empty());
    EXPECT_EQ(fs::file_size(in("a/b/c/file")), 0u);

    // A missing file, even below missing folders, reads as empty rather than failing. A caller
    // cannot tell it from an empty file.
    EXPECT_TRUE(files_->readFile(in("missing")).empty());
    EXPECT_TRUE(files_->readFile(in("no/such/folder/file")).empty());
    EXPECT_EQ(serviceErrorOf([&] { files_->readFile(in("a/b")); }), in("a/b") + " is not regular file");
}

TEST_F(ConfinedFilesTest, WhatIsCreatedBelongsToTheAdminGroupAndNobodyElse) {
    files_->createDir(in("data/GuiLogs"));
    files_->writeFile(in("data/startstations"), {'0', 'x', '3'});
    // Asks for 0777, yet the loop below expects 02770. Bits for others are dropped, and the folder
    // keeps its setgid bit, so entries made inside it take the admin group.
    files_->setPermissions(in("data"), 0777);
    // Creating a folder that already exists returns without error and leaves its mode and group as
    // they are.
    files_->createDir(in("data/GuiLogs"));  // exists: nothing to do
    struct Case {
        const char* path;
        mode_t mode;
    };
    for (const Case& c : {Case{"data", 02770}, Case{"data/GuiLogs", 02770}, Case{"data/startstations", 0660}}) {
        SCOPED_TRACE(c.path);
        struct stat st {};
        ASSERT_EQ(lstat(in(c.path).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_gid, adminGid_);
    }
    // 0644 becomes 0640 once the bits for others are cleared, the same rule as 0777 becoming 02770
    // for the folder.
    files_->setPermissions(in("data/startstations"), 0644);
    struct stat st {};
    lstat(in("data/startstations").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A rewrite keeps the file's mode.
    files_->writeFile(in("data/startstations"), {'0', 'x', '1'});
    lstat(in("data/startstations").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(serviceErrorOf([&] { files_->createDir(in("data/startstations")); }),
              in("data/startstations") + " exists and it is not directory");
}

// The tree holds a directory link to outside_. Removal must delete the link itself, not descend
// through it; the unchanged secret proves that.
TEST_F(ConfinedFilesTest, RemovesTreesFilesAndLinksButNeverWhatALinkPointsTo) {
    files_->writeFile(in("tree/a/b/file"), {'x'});
    files_->writeFile(in("tree/top"), {'y'});
    fs::create_directory_symlink(outside_, in("tree/a/escape"));
    files_->removePath(in("tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(in("tree"))));
    EXPECT_EQ(readWholeFile(outside_ / "secret"), "outside");

    // A dangling link is removed as a link, even though its target does not exist.
    fs::create_symlink(in("nowhere"), in("dangling"));
    files_->removePath(in("dangling"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(in("dangling"))));

    // Removing a path that is absent, or whose parents are absent, is not an error.
    files_->removePath(in("missing"));
    files_->removePath(in("no/such/folder"));
}

TEST_F(ConfinedFilesTest, RefusesEverythingOutsideTheRootOrBehindALinkAndChangesNothing) {
    fs::create_directories(in("dir"));
    spit(in("dir/file"), "inside");
    fs::create_directory_symlink(outside_, in("linkdir"));
    fs::create_symlink(outside_ / "secret", in("linkfile"));

    const std::string outsideFile = (outside_ / "secret").string();
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string expected;  // message, or "" for "mentions the path"
        std::string path;
    };
    const std::string rel = "relative/file";
    const std::string dotdot = in("dir/../../outside/secret");
    const std::string dot = in("dir/./file");
    const std::string empty = in("dir//file");
    const std::string trailing = in("dir/");
    // An empty expected text means the message need only name the path in single quotes.
    // "dir//file" has an empty component and "dir/" a trailing slash. The root-plus-"x" case
    // shares the root's string prefix, so it is only refused if confinement is judged by path
    // component. The link cases reach outside_ through a folder link or a file link.
    const std::vector<Case> cases{
        {"relative create_dir", [&] { files_->createDir(rel); }, "Directory name '" + rel + "' must be absolute", rel},
        {"relative write_file", [&] { files_->writeFile(rel, {'x'}); }, "File name '" + rel + "' must be absolute", rel},
        {"relative read_file", [&] { files_->readFile(rel); }, "File name '" + rel + "' must be absolute", rel},
        {"relative remove_path", [&] { files_->removePath(rel); }, "File or path name '" + rel + "' must be absolute", rel},
        {"relative set_permissions", [&] { files_->setPermissions(rel, 0600); }, "", rel},
        {"dot-dot", [&] { files_->writeFile(dotdot, {'x'}); }, "", dotdot},
        {"dot", [&] { files_->removePath(dot); }, "", dot},
        {"empty component", [&] { files_->removePath(empty); }, "", empty},
        {"trailing slash", [&] { files_->removePath(trailing); }, "", trailing},
        {"outside write", [&] { files_->writeFile(outsideFile, {'x'}); }, "", outsideFile},
        {"outside remove", [&] { files_->removePath(outsideFile); }, "", outsideFile},
        {"root itself", [&] { files_->removePath(root_.string()); }, "", root_.string()},
        {"sibling with the root as prefix", [&] { files_->writeFile(root_.string() + "x/f", {'x'}); }, "",
         root_.string() + "x/f"},
        {"link folder write", [&] { files_->writeFile(in("linkdir/secret"), {'x'}); }, "", in("linkdir/secret")},
        {"link folder read", [&] { files_->readFile(in("linkdir/secret")); }, "", in("linkdir/secret")},
        {"link folder remove", [&] { files_->removePath(in("linkdir/secret")); }, "", in("linkdir/secret")},
        {"link folder create_dir", [&] { files_->createDir(in("linkdir/new")); }, "", in("linkdir/new")},
        {"link file write", [&] { files_->writeFile(in("linkfile"), {'x'}); }, "", in("linkfile")},
        {"link file read", [&] { files_->readFile(in("linkfile")); }, "", in("linkfile")},
        {"link file chmod", [&] { files_->setPermissions(in("linkfile"), 0600); }, "", in("linkfile")},
        {"link folder chmod", [&] { files_->setPermissions(in("linkdir"), 0700); }, "", in("linkdir")},
        {"parent is a file", [&] { files_->writeFile(in("dir/file/x"), {'x'}); }, in("dir/file") + " is not directory",
         in("dir/file")},
        {"setuid bit", [&] { files_->setPermissions(in("dir/file"), 04755); }, "", in("dir/file")},
        {"sticky bit", [&] { files_->setPermissions(in("dir"), 01777); }, "", in("dir")},
        {"add-bits flag", [&] { files_->setPermissions(in("dir/file"), 0x1000 | 0644); }, "", in("dir/file")},
    };
    // The snapshot is taken once, before any call. Every refused call must leave the whole top
    // folder as it was, including any parent folders a write would have created.
    const std::string before = describeTree(top_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty message means the call returned without throwing, which this test treats as
        // "not refused".
        const std::string message = serviceErrorOf(c.call);
        ASSERT_FALSE(message.empty()) << "not refused";
        if (!c.expected.empty()) {
            EXPECT_EQ(message, c.expected);
        } else {
            EXPECT_NE(message.find("'" + c.path + "'"), std::string::npos) << message;
        }
        EXPECT_EQ(describeTree(top_), before);
    }
}

// A link planted in the middle of a path while calls run must never lead a
// write outside the root.
TEST_F(ConfinedFilesTest, LinkPlantedWhileCallsRunIsNeverFollowed) {
    // swap starts as a real folder inside the root, and linkHolder as a link to outside_ beside
    // the root.
    const fs::path swap = in("swap");
    const fs::path linkHolder = top_ / "link";
    fs::create_directories(swap);
    fs::create_directory_symlink(outside_, linkHolder);

    std::atomic<bool> stop{false};
    std::thread attacker([&] {
        // Swaps the folder and a link to outside_ atomically, over and over.
        bool swapped = false;
        // Each RENAME_EXCHANGE swaps the two names in one step, so at any moment "swap" is either
        // the real folder or the link. The loop keeps going after stop while swapped is true, so
        // it always ends on an even number of exchanges, with the folder back in place.
        while (!stop || swapped) {
            ASSERT_EQ(renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, linkHolder.c_str(), RENAME_EXCHANGE), 0);
            swapped = !swapped;
        }
    });
    // Refusals are expected whenever a call meets the link, so they are caught and ignored. The
    // outcome is judged only by what outside_ holds afterwards.
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "f" + std::to_string(i);
        try {
            files_->writeFile((swap / name).string(), {'x'});
            files_->setPermissions((swap / name).string(), 0600);
            files_->removePath((swap / name).string());
        } catch (const sdbus::Error&) {
        }
    }
    stop = true;
    attacker.join();
    std::vector<std::string> outsideEntries;
    for (const auto& entry : fs::directory_iterator(outside_)) {
        outsideEntries.push_back(entry.path().filename().string());
    }
    // outside_ must hold only its original secret, unchanged. None of the 2000 names was written,
    // re-moded or removed through the link.
    EXPECT_EQ(outsideEntries, std::vector<std::string>{"secret"});
    struct stat st {};
    lstat((outside_ / "secret").c_str(), &st);
    EXPECT_EQ(readWholeFile(outside_ / "secret"), "outside");
}

// A name longer than file systems allow is said to be one, by every method.
TEST_F(ConfinedFilesTest, ANameTooLongIsReportedAsSuch) {
    // A name of exactly NAME_MAX bytes is the largest allowed and must work for write, read and
    // remove.
    const std::string longest(NAME_MAX, 'n');
    files_->writeFile(in(longest), {'x'});
    EXPECT_EQ(files_->readFile(in(longest)), std::vector<std::uint8_t>{'x'});
    files_->removePath(in(longest));

    // One byte past NAME_MAX is too long, whether it is the last component or a folder in the
    // middle. A path of PATH_MAX bytes plus the root exceeds the path limit.
    const std::string name = in(std::string(NAME_MAX + 1, 'n'));
    const std::string folder = in("dir/" + std::string(NAME_MAX + 1, 'd') + "/file");
    const std::string path = in(std::string(PATH_MAX, 'p'));
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"write_file", [&] { files_->writeFile(name, {'x'}); }},
        {"write_file below", [&] { files_->writeFile(folder, {'x'}); }},
        {"read_file", [&] { files_->readFile(name); }},
        {"create_dir", [&] { files_->createDir(name); }},
        {"set_permissions", [&] { files_->setPermissions(name, 0600); }},
        {"remove_path", [&] { files_->removePath(name); }},
        {"a path longer than any", [&] { files_->writeFile(path, {'x'}); }},
    };
    const std::string before = describeTree(top_);
    for (const auto& [method, call] : calls) {
        SCOPED_TRACE(method);
        const std::string message = serviceErrorOf(call);
        // Each method must report the system's own "File name too long" text, not a generic write
        // failure.
        EXPECT_NE(message.find(": File name too long"), std::string::npos) << message;
        EXPECT_EQ(message.find("Can't write file"), std::string::npos) << message;
    }
    EXPECT_EQ(describeTree(top_), before);
}

TEST_F(ConfinedFilesTest, FilesUpToTheLimitAreWrittenAndReadLargerOnesRefused) {
    // Judging by the messages expected below, the limit is 16777216 bytes; one more, 16777217,
    // must be refused.
    const std::size_t limit = ConfinedFiles::kMaxFileBytes;
    files_->writeFile(in("limit"), std::vector<std::uint8_t>(limit, 'x'));
    EXPECT_EQ(files_->readFile(in("limit")).size(), limit);

    EXPECT_EQ(serviceErrorOf([&] { files_->writeFile(in("beyond"), std::vector<std::uint8_t>(limit + 1, 'x')); }),
              "File '" + in("beyond") + "' is too large: 16777217 bytes, at most 16777216");
    // An oversize write is refused before anything is created.
    EXPECT_FALSE(fs::exists(in("beyond")));
    // writeFile cannot make an oversize file, so the test makes one directly to check that
    // readFile refuses by size.
    std::ofstream(in("beyond")).close();
    fs::resize_file(in("beyond"), limit + 1);
    EXPECT_EQ(serviceErrorOf([&] { files_->readFile(in("beyond")); }),
              "File '" + in("beyond") + "' is too large: 16777217 bytes, at most 16777216");
}
