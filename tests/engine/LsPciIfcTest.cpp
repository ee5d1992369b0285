/*
 * Tests LsPciIfc, which turns the output of lspci into a table from PCI slot to six fields (the
 * first three Class, Vendor and Device), in two ways: by feeding text straight to
 * processLsPciOutput, and by putting fake lspci scripts on PATH for refresh(), start() and
 * finish() to run. The parsing cases show the rules: a Slot line starts a record, fields are
 * trimmed, and lines before the first slot or under an empty slot are dropped. A later repeat
 * replaces an earlier one. The running cases show that the table is rebuilt on each run, that a
 * failing exit still yields its output, and that an lspci that outlives its time is killed, reaped
 * and gives nothing.
 */
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "LsPciIfc.hpp"
#include "TestFolder.hpp"

namespace fs = std::filesystem;

namespace {

using Slot = LsPciIfc::SlotData;

// Splits on '\n' only, so a "\r" stays at the end of its line and the parser must trim it. A last
// line without a newline is still returned, and a text ending in '\n' gives no empty last line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// A missing fixture reads as an empty string and parses to an empty table, so it shows up as
// failed expectations rather than as an error.
std::string fixture(const char* name) {
    std::ifstream in(fs::path(ORVEL_FIXTURES_DIR) / "engine" / "lspci" / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Fields a record lacks stay empty, and a record also ends at the next Slot line, not only at a
// blank line. Keys must match exactly: "class:" and "VENDOR:" are ignored, and of two Device lines
// "two" wins. An empty Slot drops the Class line under it as well.
TEST(LsPciIfc, ParsesRecordsBySlot) {
    const struct {
        const char* what;
        std::string output;
        std::map<std::string, Slot> expected;
    } cases[] = {
        {"machine with two cards", fixture("two-cards.txt"),
         {{"0000:00:00.0", {"Host bridge", "Intel Corporation", "8th Gen Core Processor Host Bridge/DRAM Registers",
                            "Dell", "Device 0869", "07"}},
          {"0000:00:02.0", {"VGA compatible controller", "Intel Corporation", "UHD Graphics 620", "Dell", "Device 0869", "07"}},
          {"0000:01:00.0", {"VGA compatible controller", "NVIDIA Corporation", "GP107 [GeForce GTX 1050 Ti]",
                            "Micro-Star International Co., Ltd. [MSI]", "Device 8c96", "a1"}}}},
        {"missing fields, last record without a blank line",
         "Slot:\t0000:00:1f.3\nClass:\tAudio device\nVendor:\tIntel Corporation\nDevice:\tCannon Lake PCH cAVS\n"
         "Slot:\t0000:00:14.0\nClass:\tUSB controller",
         {{"0000:00:1f.3", {"Audio device", "Intel Corporation", "Cannon Lake PCH cAVS", "", "", ""}},
          {"0000:00:14.0", {"USB controller", "", "", "", "", ""}}}},
        {"odd spacing, blank lines inside a record",
         "  Slot:   0000:02:00.0  \r\n\n\tClass:VGA  \n\n   Vendor:\t\tAMD  \nDevice:",
         {{"0000:02:00.0", {"VGA", "AMD", "", "", "", ""}}}},
        {"fields before the first slot are dropped",
         "Class:\tStray\nVendor:\tNobody\nSlot:\t0000:03:00.0\nDevice:\tOnly device",
         {{"0000:03:00.0", {"", "", "Only device", "", "", ""}}}},
        {"a repeated slot keeps its last record",
         "Slot:\t0000:04:00.0\nClass:\tFirst\nRev:\t01\nSlot:\t0000:04:00.0\nClass:\tSecond\n",
         {{"0000:04:00.0", {"Second", "", "", "", "", ""}}}},
        {"keys are case-sensitive; a later line replaces an earlier one",
         "Slot:\t0000:05:00.0\nclass:\tlower\nVENDOR:\tupper\nDevice:\tone\nDevice:\ttwo\n",
         {{"0000:05:00.0", {"", "", "two", "", "", ""}}}},
        {"an empty slot stores nothing", "Slot:\nClass:\tLost\n", {}},
    };
    // A fresh lister for each case keeps records from leaking between cases. The size check
    // catches extra slots that the per-slot loop would never look at.
    for (const auto& c : cases) {
        LsPciIfc lister;
        lister.processLsPciOutput(lines(c.output));
        EXPECT_EQ(lister.size(), c.expected.size()) << c.what;
        for (const auto& [slot, data] : c.expected) {
            EXPECT_EQ(lister.getSlotData(slot), data) << c.what << ": " << slot;
        }
    }
}

// An unknown slot, or an empty key, gives a default SlotData rather than an error.
TEST(LsPciIfc, UnknownAndEmptySlotsGiveEmptyRecords) {
    LsPciIfc lister;
    lister.processLsPciOutput(lines("Slot:\t0000:00:02.0\nClass:\tVGA\n"));
    EXPECT_EQ(lister.getSlotData("0000:00:03.0"), Slot{});
    EXPECT_EQ(lister.getSlotData(""), Slot{});
}

// Each test points PATH at its own folders so that only the scripts written here can be found.
// TearDown puts the saved PATH back, also after an assertion has ended a test early.
class LsPciRun : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        // getenv gives null when PATH is unset. It is saved as empty, so TearDown then sets PATH
        // to empty instead of leaving it unset.
        savedPath = path ? path : "";
        bin = enterTestFolder();
    }
    void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

    // The default owner_all makes the script executable for its owner. Passing owner_read gives a
    // file that exists but cannot be run. The folder is created first because folders such as
    // bin/a do not exist yet.
    void writeProgram(const fs::path& dir, const std::string& script, fs::perms perms = fs::perms::owner_all) {
        fs::create_directories(dir);
        std::ofstream(dir / "lspci") << script;
        fs::permissions(dir / "lspci", perms);
    }

    std::string savedPath;
    fs::path bin;
};

// PATH runs a:b:c:d. In a, lspci is a file that cannot be run; in b, it is a folder; c holds the
// real script; d holds one that prints another slot. Three slots, all from two-cards, prove that c
// ran and d did not. The calls file gets each argument followed by '|' and then a newline, so
// "-vmmD|\n" twice means two runs, each with -vmmD as its only argument.
TEST_F(LsPciRun, RunsTheFirstExecutableLspciOnPathWithItsOneArgument) {
    const fs::path calls = bin / "calls";
    // Earlier directories hold a non-executable file and a directory of that name.
    writeProgram(bin / "a", "#!/bin/sh\necho 'Slot: 0000:09:00.0'\n", fs::perms::owner_read);
    fs::create_directories(bin / "b" / "lspci");
    writeProgram(bin / "c", "#!/bin/sh\nprintf '%s|' \"$@\" >> " + calls.string() + "\necho >> " + calls.string() +
                                "\n/bin/cat " + (fs::path(ORVEL_FIXTURES_DIR) / "engine" / "lspci" / "two-cards.txt").string() + "\n");
    writeProgram(bin / "d", "#!/bin/sh\necho 'Slot: 0000:09:00.0'\n");
    setenv("PATH", ((bin / "a").string() + ":" + (bin / "b").string() + ":" + (bin / "c").string() + ":" +
                    (bin / "d").string()).c_str(), 1);

    LsPciIfc lister;
    lister.refresh();
    EXPECT_EQ(lister.size(), 3u);
    EXPECT_EQ(lister.getSlotData("0000:00:02.0").Device, "UHD Graphics 620");
    lister.refresh();  // rebuilt, not added to
    EXPECT_EQ(lister.size(), 3u);
    std::ifstream in(calls);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-vmmD|\n-vmmD|\n");
}

// The PATH folder does not exist, so no lspci is found. The record parsed before is cleared, not
// kept.
TEST_F(LsPciRun, NoLspciLeavesTheTableEmpty) {
    setenv("PATH", (bin / "empty").c_str(), 1);
    LsPciIfc lister;
    lister.processLsPciOutput(lines("Slot:\t0000:00:02.0\nClass:\tVGA\n"));
    lister.refresh();
    EXPECT_EQ(lister.size(), 0u);
    EXPECT_EQ(lister.getSlotData("0000:00:02.0"), Slot{});
}

TEST_F(LsPciRun, AFailingLspciGivesWhatItPrinted) {
    // Exit status 3 does not discard what was printed before it.
    writeProgram(bin, "#!/bin/sh\nprintf 'Slot:\\t0000:00:02.0\\nClass:\\tVGA\\n'\nexit 3\n");
    setenv("PATH", bin.c_str(), 1);
    LsPciIfc lister;
    lister.refresh();
    EXPECT_EQ(lister.getSlotData("0000:00:02.0").Class, "VGA");
}

// The script checks for the go file every 10 ms, up to 500 times, and then exits with no output. A
// size of 0 right after start() shows that start() returns at once and also clears the old
// "0000:07:00.0" record. The second finish() runs lspci again; since go still exists, that run
// prints the fixture at once.
TEST_F(LsPciRun, StartReturnsWhileLspciRunsAndFinishCollectsIt) {
    // This lspci prints only once the test lets it: start() must not wait.
    const fs::path go = bin / "go";
    writeProgram(bin, "#!/bin/sh\ni=0\nwhile [ $i -lt 500 ]; do [ -e " + go.string() + " ] && exec /bin/cat " +
                          (fs::path(ORVEL_FIXTURES_DIR) / "engine" / "lspci" / "two-cards.txt").string() +
                          "; i=$((i+1)); /bin/sleep 0.01; done\n");
    setenv("PATH", bin.c_str(), 1);
    LsPciIfc lister;
    lister.processLsPciOutput(lines("Slot:\t0000:07:00.0\nClass:\tOld\n"));
    lister.start();
    EXPECT_EQ(lister.size(), 0u);
    std::ofstream(go).put('\n');
    lister.finish();
    EXPECT_EQ(lister.size(), 3u);
    EXPECT_EQ(lister.getSlotData("0000:01:00.0").Vendor, "NVIDIA Corporation");

    // Nothing pending: finish() runs lspci itself.
    lister.finish();
    EXPECT_EQ(lister.size(), 3u);
}

// In both cases exec keeps the pid written by $$ as that of the sleeping process, so the pid file
// names what must be ended. Closing standard output shows that the end of the output alone does
// not end the wait. The record printed before the time runs out is thrown away.
TEST_F(LsPciRun, AnLspciThatDoesNotEndInTimeIsEndedAndGivesNothing) {
    const fs::path pidFile = bin / "pid";
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"prints a record, then hangs",
         "#!/bin/sh\necho $$ > " + pidFile.string() + "\nprintf 'Slot:\\t0000:00:02.0\\nClass:\\tVGA\\n'\nexec /bin/sleep 60\n"},
        {"closes its output, then hangs", "#!/bin/sh\necho $$ > " + pidFile.string() + "\nexec >&-\nexec /bin/sleep 60\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(pidFile);
        writeProgram(bin, c.script);
        setenv("PATH", bin.c_str(), 1);
        LsPciIfc lister;
        lister.start();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(lister.finish(std::chrono::milliseconds(300)));
        // The 20 s bound catches a finish() that waits for "sleep 60" instead of ending it.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
        EXPECT_EQ(lister.size(), 0u);
        pid_t pid = 0;
        std::ifstream(pidFile) >> pid;
        ASSERT_GT(pid, 0);
        // Signal 0 only checks that the process exists, and a zombie still exists, so this passes
        // only once lspci has been killed and waited for.
        EXPECT_NE(::kill(pid, 0), 0) << "lspci still runs";  // ended and reaped
    }
}
