// Which seat each device goes to, and in what order: the rules on plain data.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "SeatAssignment.hpp"

using namespace com::tavolab;

namespace com::tavolab {
// gtest prints a SeatAttachment in failure messages through this overload, so a mismatch between
// attachment lists in the rule-change test reads as "seat path" pairs instead of raw bytes.
void PrintTo(const SeatAttachment& call, std::ostream* out) { *out << call.seat << " " << call.path; }
}  // namespace com::tavolab

// Only whole, non-negative numbers count: 2 and 2.0 give 2, while 2.5, -1, a string, a bool, null,
// an array, a missing key and a non-object root all give the fallback 7. Unsigned values keep
// their low 32 bits: 4294967297 (2^32 + 1) gives 1, and 4294967295 gives -1.
TEST(SeatAssignment, JsonIntOrTakesOnlyWholeNonNegativeNumbers) {
    struct Case {
        const char* json;
        std::int32_t expected;
    };
    const Case cases[] = {
        {R"({"k":2})", 2},          {R"({"k":2.0})", 2},         {R"({"k":2.5})", 7},
        {R"({"k":-1})", 7},         {R"({"k":"2"})", 7},         {R"({"k":true})", 7},
        {R"({"k":null})", 7},       {R"({"k":[2]})", 7},         {R"({"other":2})", 7},
        {R"([2])", 7},              {R"({"k":4294967297})", 1},  {R"({"k":4294967295})", -1},
        {R"({"k":18446744073709551615})", -1},                   {R"({"k":1.8446744073709552e19})", 7},
        {R"({"k":0})", 0},
    };
    for (const auto& c : cases) {
        // Each row's JSON text tags its failures, so a failing row can be told apart from the
        // others in the table.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(jsonIntOr(boost::json::parse(c.json), "k", 7), c.expected);
    }
}

// An accepted text replaces the devices and the limits. A refused one (not an object, bad JSON,
// empty, or 33 levels deep) leaves all three fields as they were.
TEST(SeatAssignment, LoadTakesDevicesAndLimitsOrRefusesTheText) {
    struct Case {
        const char* name;
        std::string text;
        bool loaded;
        ConfiguredDevices devices;
        std::int32_t maxTerminals;
        std::int32_t serviceEnabled;
    };
    // Every case starts from these devices, with maxTerminals 3 and serviceEnabled 5. Refused
    // texts expect exactly those values back.
    const ConfiguredDevices before{{"/old", 1}};
    const std::vector<Case> cases{
        {"defaults", "{}", true, {}, 12, 0},
        {"root null keeps ServiceEnabled", "null", true, {}, 12, 5},
        {"not an object", "[1]", false, before, 3, 5},
        {"no JSON", "{", false, before, 3, 5},
        {"empty", "", false, before, 3, 5},
        {"too deep", std::string(33, '[') + std::string(33, ']'), false, before, 3, 5},
        {"the later of a repeated path wins",
         R"({"Devices":[{"Path":"/a","StationsMask":2},{"Path":"/a","StationsMask":4}],"ServiceEnabled":1})", true,
         {{"/a", 4}}, 12, 1},
        {"elements without a usable path are skipped",
         R"({"Devices":[{"Path":""},{"Path":3},7,{"StationsMask":2},{"Path":"/b"}]})", true, {{"/b", 1}}, 12, 0},
        {"a path ends at its NUL", R"({"Devices":[{"Path":"/c\u0000/d","StationsMask":2}]})", true, {{"/c", 2}}, 12,
         0},
        {"Devices not an array", R"({"Devices":{"Path":"/a"},"MaxTerminals":4})", true, {}, 4, 0},
        {"MaxTerminals 0 and no workplace entry: 12", R"({"MaxTerminals":0})", true, {}, 12, 0},
        {"MaxTerminals 4294967295 becomes 32", R"({"MaxTerminals":4294967295})", true, {}, 32, 0},
        {"MaxTerminals -1 is no number of workplaces: 12", R"({"MaxTerminals":-1})", true, {}, 12, 0},
        {"a huge MaxTerminals becomes 32", R"({"MaxTerminals":2000000000})", true, {}, 32, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh settings object per case, preset so that any field a load leaves alone shows up
        // in the checks below.
        WorkplaceSettings settings;
        settings.configuredDevices = before;
        settings.maxTerminals = 3;
        settings.serviceEnabled = 5;
        EXPECT_EQ(loadWorkplaceSettings(c.text, settings), c.loaded);
        EXPECT_EQ(settings.configuredDevices, c.devices);
        EXPECT_EQ(settings.maxTerminals, c.maxTerminals);
        EXPECT_EQ(settings.serviceEnabled, c.serviceEnabled);
    }
}

// As many as the engine makes of the file and the window shows: the
// workplaces up to the first number none of them has; a file without
// workplace 1 has the default ones.
TEST(SeatAssignment, WorkplacesAreCountedAsTheEngineMakesThem) {
    struct Case {
        const char* json;
        std::int32_t count;
    };
    // Trace of the {14, 13} row: there is no index 1, so the default 12 workplaces count, and 13
    // and 14 extend the run to 14. A lone 15 does not extend it, because 13 is missing. With {1,
    // 2, 4} the count stops at 2. In the mixed row, 0, 33, "4" and the bare 7 are ignored, while
    // 3.0 counts as 3.
    const Case cases[] = {
        {R"({})", 12},
        {R"(null)", 12},
        {R"({"MaxTerminals":3})", 3},
        {R"({"MaxTerminals":3,"Terminals":[{"index":1},{"index":2},{"index":3},{"index":4}]})", 4},
        {R"({"MaxTerminals":5,"Terminals":[{"index":1},{"index":2}]})", 5},
        {R"({"MaxTerminals":0})", 12},
        {R"({"MaxTerminals":0,"Terminals":[{"index":3},{"index":1},{"index":2}]})", 3},
        {R"({"MaxTerminals":0,"Terminals":[{"index":2}]})", 12},
        {R"({"MaxTerminals":0,"Terminals":[{"index":14},{"index":13}]})", 14},
        {R"({"MaxTerminals":0,"Terminals":[{"index":15}]})", 12},
        {R"({"MaxTerminals":3,"Terminals":[{"index":5}]})", 3},
        {R"({"MaxTerminals":0,"Terminals":[{"index":1},{"index":2},{"index":4}]})", 2},
        {R"({"MaxTerminals":2,"Terminals":[{"index":0},{"index":33},{"index":3.0},{"index":"4"},7]})", 3},
        {R"({"MaxTerminals":40})", 32},
        {R"({"MaxTerminals":"3","Terminals":{"index":13}})", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(workplaceCount(boost::json::parse(c.json)), c.count);
    }
}

// The deepest configured path that equals the device path, or is an ancestor of it ending at a
// slash, covers the device. "" means nothing covers it.
TEST(SeatAssignment, AConfiguredPathCoversItsSubtreeOnlyUpToASlash) {
    const ConfiguredDevices configured{
        {"/sys/devices/usb1/1-1", 2}, {"/sys/devices/usb1/1-1/1-1.4", 4}, {"/sys/devices/usb1/1-3", 8}};
    struct Case {
        const char* path;
        const char* covering;
    };
    // "1-1.40" falls under "1-1", not "1-1.4", because the next character after "1-1.4" is "0",
    // not "/". "1-10" is not under "1-1" for the same reason.
    const Case cases[] = {
        {"/sys/devices/usb1/1-1", "/sys/devices/usb1/1-1"},
        {"/sys/devices/usb1/1-1/1-1.2", "/sys/devices/usb1/1-1"},
        {"/sys/devices/usb1/1-1/1-1.4", "/sys/devices/usb1/1-1/1-1.4"},
        {"/sys/devices/usb1/1-1/1-1.4/1-1.4.1", "/sys/devices/usb1/1-1/1-1.4"},
        {"/sys/devices/usb1/1-1/1-1.40", "/sys/devices/usb1/1-1"},
        {"/sys/devices/usb1/1-10", ""},
        {"/sys/devices/usb1/1-10/1-10.1", ""},
        {"/sys/devices/usb1/1-3.1", ""},
        {"/sys/devices/usb1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(findConfiguredPath(configured, c.path), c.covering);
    }
}

// ALSA numbers its cards anew at every boot; the PCI function or USB
// interface above a card keeps its path.
TEST(SeatAssignment, AStoredSoundCardCoversItUnderAnotherNumber) {
    const std::string hda = "/sys/devices/pci0000:00/0000:00:1b.0";
    const std::string usb = "/sys/devices/pci0000:00/0000:00:04.0/usb1/1-1/1-1.3/1-1.3:1.0";
    const std::string twice = "/sys/devices/pci0000:00/0000:00:1f.3";
    // hda and usb each hold one stored card. twice holds two cards with different masks, which
    // makes a renumbered card under it ambiguous.
    const ConfiguredDevices configured{{hda + "/sound/card0", 2},
                                       {usb + "/sound/card1", 4},
                                       {twice + "/sound/card2", 2},
                                       {twice + "/sound/card3", 4}};
    struct Case {
        std::string path;
        std::string covering;
    };
    // A card under another number, or a node below it, maps to the single stored card of the same
    // parent. "cards", "card" and "sound" carry no card number, so they get "". Under twice only
    // the exact card3 matches.
    const Case cases[] = {
        {hda + "/sound/card0", hda + "/sound/card0"},
        {hda + "/sound/card1", hda + "/sound/card0"},
        {hda + "/sound/card1/pcmC1D0p", hda + "/sound/card0"},
        {hda + "/sound/card1/controlC1", hda + "/sound/card0"},
        {usb + "/sound/card0", usb + "/sound/card1"},
        {usb + "/sound/card12/pcmC12D0c", usb + "/sound/card1"},
        // Not a card, or another parent's card.
        {hda + "/sound/cards", ""},
        {hda + "/sound/card", ""},
        {hda + "/sound", ""},
        {"/sys/devices/pci0000:00/0000:00:1b.1/sound/card0", ""},
        // Two stored numbers under one parent: which one meant the card is not known.
        {twice + "/sound/card0", ""},
        {twice + "/sound/card3", twice + "/sound/card3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(findConfiguredPath(configured, c.path), c.covering);
    }
    WorkplaceSettings settings;
    settings.configuredDevices = configured;
    settings.maxTerminals = 3;
    // The renumbered USB card inherits card1's mask 4, whose lowest bit gives list 3.
    EXPECT_EQ(seatListIndex(settings, usb + "/sound/card0/pcmC0D0p"), 3u);
}

TEST(SeatAssignment, TheLowestMaskBitChoosesTheSeat) {
    // Zero maps to 0; otherwise the result is one plus the position of the lowest set bit. For
    // example, 6 = 0b110 gives 2, and 0x80000000 gives 32.
    const std::pair<std::uint32_t, std::size_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {6, 2}, {0xffffffffu, 1}, {0x80000000u, 32}};
    for (const auto& [mask, index] : cases) {
        EXPECT_EQ(seatIndexFromMask(mask), index) << mask;
    }
    WorkplaceSettings settings;
    settings.configuredDevices = {{"/a", 4}, {"/b", 0}};
    // "/a/x" is covered by "/a" with mask 4, giving list 3. "/b" has mask 0, giving list 0.
    EXPECT_EQ(seatListIndex(settings, "/a/x"), 3u);
    EXPECT_EQ(seatListIndex(settings, "/b"), 0u);
    EXPECT_EQ(seatListIndex(settings, "/c"), 1u) << "no covering path: seat0";
}

// Stored by an older drop or by hand; the window shows each device with the
// top-most hub above it that is not shared by all workplaces.
TEST(SeatAssignment, ADeviceBelowAHubOfOneWorkplaceCountsForThatHub) {
    WorkplaceSettings settings;
    settings.configuredDevices = {
        {"/u/usb1", 7},                          // root hub, all of three workplaces
        {"/u/usb1/1-3", 2},                      // hub
        {"/u/usb1/1-3/1-3.1/1-3.1:1.0", 4},      // keyboard interface
        {"/u/usb1/1-3/1-3.4", 4},                // hub below the hub
        {"/u/usb1/1-3/1-3.5/1-3.5:1.0", 4},      // USB graphics adapter
        {"/u/usb1/1-2", 7},                      // hub shared by all
        {"/u/usb1/1-2/1-2.1:1.0", 4},            // keyboard interface
        {"/u/usb1/1-2/1-2.4", 15},               // hub, beyond the workplaces there are
        {"/u/usb1/1-2/1-2.4/1-2.4.1:1.0", 2},    // keyboard interface
        {"/u/usb1/1-1", 4},                      // a receiver: no hub
        {"/u/usb1/1-1/1-1:1.0", 2},              // its keyboard interface
        {"/u/usb2/2-2", 0},                      // hub of no workplace
        {"/u/usb2/2-2/2-2.1:1.0", 2},            // keyboard interface
        {"/u/usb1/1-4/1-4:1.0", 2},              // keyboard interface on a port of the root hub
        {"/u/usb1/1-5/1-5:1.0", 2},              // a receiver's keyboard interface
        {"/u/usb1/1-5/1-5:1.1", 4},              // and its mouse interface
    };
    // Only the paths listed here count as hubs. "/u/usb1/1-1" is missing from the list, so its
    // mask 4 does not pull its keyboard interface (mask 2) along.
    settings.usbHubs = {"/u/usb1", "/u/usb1/1-3", "/u/usb1/1-3/1-3.4", "/u/usb1/1-2", "/u/usb1/1-2/1-2.4",
                        "/u/usb2/2-2"};
    struct Case {
        std::int32_t maxTerminals;
        const char* path;
        std::uint32_t mask;
    };
    // With 3 workplaces, the root hub's 7 is shared by all, so hub 1-3 (mask 2) is the top-most
    // one that decides, and it overrides the keyboard's and the inner hub's 4. Hub 1-2 (7) and
    // 1-2.4 (15) both contain all three workplaces, so their keyboards keep their own masks. Hub
    // 2-2's 0 gives its keyboard 0. Graphics card2 keeps 4 even below hub 1-3. A path that nothing
    // covers gets 1.
    const Case cases[] = {
        {3, "/u/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0004/input/input8", 2},
        {3, "/u/usb1/1-3/1-3.1", 2},
        {3, "/u/usb1/1-3", 2},
        {3, "/u/usb1/1-3/1-3.4", 2},
        {3, "/u/usb1/1-3/1-3.4/1-3.4.1/1-3.4.1:1.0/input/input11", 2},
        {3, "/u/usb1/1-3/1-3.5/1-3.5:1.0/drm/card2", 4},
        {3, "/u/usb1/1-2/1-2.1:1.0/input/input5", 4},
        {3, "/u/usb1/1-2/1-2.4", 15},
        {3, "/u/usb1/1-2/1-2.4/1-2.4.1:1.0/input/input6", 2},
        {3, "/u/usb1/1-1/1-1:1.0/input/input3", 2},
        {3, "/u/usb1/1-30/1-30:1.0", 7},
        // A USB device goes with its interfaces when they agree, unless a hub
        // of one workplace above it decides.
        {3, "/u/usb1/1-4", 2},
        {3, "/u/usb1/1-5", 7},
        {3, "/u/usb1/1-30", 7},
        {3, "/u/usb1/1-1", 4},
        {3, "/u/usb1/1-3/1-3.1", 2},
        {4, "/u/usb1/1-4", 7},
        {3, "/u/usb2/2-2/2-2.1:1.0/input/input9", 0},
        {3, "/u/pci/drm/card0", 1},
        // Seven is no longer every workplace: the root hub takes its subtree.
        {4, "/u/usb1/1-3/1-3.1/1-3.1:1.0/0003:413C:2113.0004/input/input8", 7},
        {4, "/u/usb1/1-2/1-2.1:1.0/input/input5", 7},
        {4, "/u/usb1/1-3/1-3.5/1-3.5:1.0/drm/card2", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxTerminals) + " " + c.path);
        // The same settings are reused for every case. The per-case maxTerminals matters because
        // it decides which hub masks count as shared by all.
        settings.maxTerminals = c.maxTerminals;
        EXPECT_EQ(effectiveStationMask(settings, c.path), c.mask);
    }
}

// "/p/a/graphics/fb0" lands among the rest, after "/p/USB", because 'U' (0x55) sorts before 'a'
// (0x61). "1-3.1" sorts before "1-3/1-3.1" because '.' (0x2E) sorts before '/' (0x2F).
TEST(SeatAssignment, CardsThenRenderNodesThenGraphicsThenTheRestEachInByteOrder) {
    SeatDeviceLists lists{{
        "/p/usb1/1-3",
        "/p/b/drm/renderD129",
        "/p/a/graphics/fb0",
        "/p/b/drm/card1",
        "/p/x/drm/graphics/fb1",
        "/p/a/drm/renderD128",
        "/p/a/drm/card0",
        "/p/usb1/1-3.1",
        "/p/usb1/1-3/1-3.1",
        "/p/USB",
    }};
    sortSeatDeviceLists(lists);
    EXPECT_EQ(lists[0], (std::vector<std::string>{
                            "/p/a/drm/card0",
                            "/p/b/drm/card1",
                            "/p/a/drm/renderD128",
                            "/p/b/drm/renderD129",
                            "/p/x/drm/graphics/fb1",
                            "/p/USB",
                            "/p/a/graphics/fb0",
                            "/p/usb1/1-3",
                            "/p/usb1/1-3.1",
                            "/p/usb1/1-3/1-3.1",
                        }));
}

// A hub of workplace 2 with a keyboard and its input device below it, and a
// graphics card whose render node shares its ID_FOR_SEAT, as logind's rule
// does for both.
TEST(SeatAssignment, OnlyTheRulesUdevDoesNotCarryDownAndDoNotHaveAlreadyAreSent) {
    const std::string hub = "/p/usb1/1-3";
    const std::string keyboard = hub + "/1-3.1";
    const std::string keys = keyboard + "/1-3.1:1.0/0003:413C:2113.0004/input/input8";
    const std::string mouse = hub + "/1-3.2";
    const std::string card = "/p/01:00.0/drm/card1";
    const std::string render = "/p/01:00.0/drm/renderD129";
    const std::string uinput = "/sys/devices/virtual/input/input99";
    // The card and its render node share "drm-1". The uinput device has no entry here.
    const SeatRuleIds ids{{hub, "usb-3"}, {keyboard, "usb-3_1"}, {keys, "input-3_1"}, {mouse, "usb-3_2"},
                          {card, "drm-1"}, {render, "drm-1"}};
    const auto seat = [](const char* name, const std::vector<std::string>& paths) {
        std::vector<SeatAttachment> calls;
        for (const auto& path : paths) calls.push_back({name, path});
        return calls;
    };
    const auto joined = [](std::vector<SeatAttachment> a, const std::vector<SeatAttachment>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The full list as the service would attach it, with everything on seat1 and parents before
    // the devices below them.
    const auto hubOnSeat1 = seat("seat1", {card, render, hub, keyboard, keys, mouse});
    // A flush leaves rules for the top-most devices only. A whole list sent earlier leaves one
    // rule per ID_FOR_SEAT.
    const SeatRules fromAFlush{{"drm-1", "seat1"}, {"usb-3", "seat1"}};
    const SeatRules fromTheWholeList{{"drm-1", "seat1"}, {"usb-3", "seat1"}, {"usb-3_1", "seat1"},
                                     {"input-3_1", "seat1"}, {"usb-3_2", "seat1"}};
    struct Case {
        const char* name;
        std::vector<SeatAttachment> full;
        SeatRules current;
        std::optional<std::vector<SeatAttachment>> expected;
    };
    // With no rules, the render node shares its ID with the card and the other devices sit below
    // the hub, so only the card and the hub are sent. Moving the hub back to seat0 from a whole
    // list must also resend the keyboard, keys and mouse, since their own seat1 rules would
    // otherwise stay. When card and render differ, the later render call gives drm-1 seat2.
    const std::vector<Case> cases{
        {"no rules yet: the top-most of each seat, one per ID_FOR_SEAT", hubOnSeat1, {},
         seat("seat1", {card, hub})},
        {"unchanged", hubOnSeat1, fromAFlush, std::vector<SeatAttachment>{}},
        {"rules of a whole list sent earlier stay", hubOnSeat1, fromTheWholeList, std::vector<SeatAttachment>{}},
        {"a keyboard of another seat below the hub", joined(seat("seat1", {card, render, hub, mouse}),
                                                            seat("seat2", {keyboard, keys})),
         // The input device's own rule of seat1 must name the keyboard's seat.
         fromTheWholeList, seat("seat2", {keyboard, keys})},
        {"the hub back to seat0", seat("seat1", {card, render}), fromAFlush, seat("seat0", {hub})},
        {"the hub back to seat0 from a whole list", seat("seat1", {card, render}), fromTheWholeList,
         seat("seat0", {hub, keyboard, keys, mouse})},
        {"a keyboard's own seat dropped, the hub moved", seat("seat2", {card, render, hub, keyboard, keys, mouse}),
         {{"drm-1", "seat1"}, {"usb-3", "seat1"}, {"usb-3_1", "seat3"}},
         seat("seat2", {card, hub, keyboard})},
        {"the last call of an ID_FOR_SEAT decides", joined(seat("seat0", {card}), seat("seat2", {render})),
         {}, seat("seat2", {render})},
        {"a device logind refuses is not sent", joined(hubOnSeat1, seat("seat1", {uinput})), fromAFlush,
         std::vector<SeatAttachment>{}},
        {"a rule for a device of no list is not ours", hubOnSeat1, {{"usb-9", "seat1"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto changes = seatRuleChanges(c.full, ids, c.current);
        // Comparing presence first stops the case before the dereference below whenever one side
        // is nullopt.
        ASSERT_EQ(changes.has_value(), c.expected.has_value());
        if (!changes) continue;
        EXPECT_EQ(*changes, *c.expected);
    }
}
