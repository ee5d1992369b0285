// The admin group: which one by default, and its name resolved to its id.

#include <gtest/gtest.h>
#include <grp.h>

#include <set>
#include <string>
#include <vector>

#include "ServiceSettings.hpp"

using com::tavolab::defaultAdminGroup;
using com::tavolab::lookUpGroupId;

TEST(ServiceSettings, GroupIdsAreFoundAlsoWhenTheEntryOutgrowsTheFirstBuffer) {
    const group* nogroup = getgrnam("nogroup");
    ASSERT_NE(nogroup, nullptr);
    const gid_t nogroupGid = nogroup->gr_gid;
    struct Case {
        std::string name;
        std::size_t firstBufferSize;
        gid_t expected;
    };
    const std::vector<Case> cases{
        {"root", 16384, 0},
        {"nogroup", 16384, nogroupGid},
        // Too small for any entry: the lookup has to grow the buffer, not give up.
        {"root", 1, 0},
        {"nogroup", 8, nogroupGid},
        {"no_such_group_here", 16384, static_cast<gid_t>(-1)},
        {"no_such_group_here", 1, static_cast<gid_t>(-1)},
        {"", 16384, static_cast<gid_t>(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.firstBufferSize));
        EXPECT_EQ(lookUpGroupId(c.name, c.firstBufferSize), c.expected);
    }
}

TEST(ServiceSettings, TheDefaultAdminGroupIsTheFirstOfSudoWheelAndAdminThatExists) {
    const struct {
        std::set<std::string> present;
        const char* expected;
    } cases[] = {
        {{"sudo", "wheel", "admin"}, "sudo"},
        {{"wheel", "admin"}, "wheel"},  // Fedora, Arch
        {{"admin"}, "admin"},
        {{"adm", "staff"}, "sudo"},     // none: a name that finds no group, so only root
    };
    for (const auto& c : cases) {
        const auto lookUp = [&](const std::string& name) {
            return c.present.count(name) ? gid_t{42} : static_cast<gid_t>(-1);
        };
        EXPECT_EQ(defaultAdminGroup(lookUp), c.expected);
    }
    // On this machine, through the group database.
    EXPECT_EQ(lookUpGroupId(defaultAdminGroup()) != static_cast<gid_t>(-1),
              lookUpGroupId("sudo") != static_cast<gid_t>(-1) || lookUpGroupId("wheel") != static_cast<gid_t>(-1) ||
                  lookUpGroupId("admin") != static_cast<gid_t>(-1));
}
