// Reading the seat rules logind writes: only its own one-line form counts,
// and a folder with anything else is told apart from one without rules.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "LogindSeatRules.hpp"

using namespace com::tavolab;
namespace fs = std::filesystem;

namespace {

// Builds the one-line form that the cases treat as logind's own, newline included; for example,
// rule("drm-1", "seat1") carries ID_FOR_SEAT "drm-1" and ID_SEAT "seat1".
std::string rule(const std::string& id, const std::string& seat) {
    return "TAG==\"seat\", ENV{ID_FOR_SEAT}==\"" + id + "\", ENV{ID_SEAT}=\"" + seat + "\"\n";
}

}  // namespace

TEST(LogindSeatRules, OnlyLogindsOwnLineIsARule) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::optional<std::pair<std::string, std::string>> expected;
    };
    const std::string id = "usb-pci-0000_00_14_0-usb-0_3";
    // The name carries the same id as the rule's ID_FOR_SEAT, so in the first case the name and
    // the line agree.
    const std::string file = "72-seat-" + id + ".rules";
    // Each case changes one thing from the first, and only the first yields an (id, seat) pair.
    const std::vector<Case> cases{
        {"logind's rule", file, rule(id, "seat1"), std::make_pair(id, std::string("seat1"))},
        {"another ID_FOR_SEAT than its name", "72-seat-usb-x.rules", rule(id, "seat1"), std::nullopt},
        {"without its line's end", file, rule(id, "seat1").substr(0, rule(id, "seat1").size() - 1), std::nullopt},
        {"a second line", file, rule(id, "seat1") + rule(id, "seat2"), std::nullopt},
        {"an empty seat", file, rule(id, ""), std::nullopt},
        {"an empty file", file, "", std::nullopt},
        {"a rule of an admin's own", file, "ENV{ID_SEAT}=\"seat1\"\n", std::nullopt},
        {"no ID_FOR_SEAT in the name", "72-seat-.rules", rule("", "seat1"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseLogindSeatRule(c.file, c.text), c.expected);
    }
}

TEST(LogindSeatRules, AFolderIsReadWholeOrNotAtAll) {
    const fs::path folder = fs::path(std::getenv("ORVEL_TEST_TMP")) / "rules.d";
    fs::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
    };
    // A folder that does not exist reads as empty rules, not nullopt: no rules at all is a valid
    // answer.
    EXPECT_EQ(readLogindSeatRules((folder / "missing").string()), SeatRules{});
    write("72-seat-drm-1.rules", rule("drm-1", "seat1"));
    write("72-seat-usb-3.rules", rule("usb-3", "seat2"));
    // udev's other rules in the same folder are none of logind's.
    write("70-local.rules", "SUBSYSTEM==\"usb\", TAG+=\"seat\"\n");
    // Only the two 72-seat- files appear in the result; 70-local.rules adds nothing and does not
    // spoil the read.
    EXPECT_EQ(readLogindSeatRules(folder.string()), (SeatRules{{"drm-1", "seat1"}, {"usb-3", "seat2"}}));

    // One 72-seat- file without ID_FOR_SEAT turns the whole read into nullopt, rather than
    // skipping just that file.
    write("72-seat-usb-4.rules", "TAG==\"seat\", ENV{ID_SEAT}=\"seat3\"\n");
    EXPECT_EQ(readLogindSeatRules(folder.string()), std::nullopt);
    fs::remove(folder / "72-seat-usb-4.rules");
    // A folder under a rule file's name also fails the whole read.
    fs::create_directory(folder / "72-seat-usb-5.rules");
    EXPECT_EQ(readLogindSeatRules(folder.string()), std::nullopt);
    fs::remove(folder / "72-seat-usb-5.rules");
    fs::remove_all(folder);
    // A plain file where the folder was gives nullopt too, unlike the missing folder above.
    std::ofstream(folder.string()) << "not a folder";
    EXPECT_EQ(readLogindSeatRules(folder.string()), std::nullopt);
    fs::remove(folder);
}
