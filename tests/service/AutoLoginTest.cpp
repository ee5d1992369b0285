// Automatic login per workplace: the real service under umockdev with the
// logind stand-in writes LightDM's drop-in of its own when it attaches the
// seats, from the accounts of a user database and login.defs of the test's
// own; Debian's lightdm then reads each file it wrote (`--show-config`, which
// reads only the file given and the system's own folders, never /etc/lightdm).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include <boost/json.hpp>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "morvsvc/MorvSvcProxy.hpp"

using namespace orvel::test;
namespace fs = std::filesystem;

namespace {

// root, system accounts with and without a shell, people, one who can't log
// in, and domain accounts as winbind ("DOMAIN\user") and sssd
// ("user@domain") name them.
const char kPasswd[] =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "svc:x:999:999:service:/var/lib/svc:/bin/bash\n"
    "alice:x:1000:1000:Alice:/home/alice:/bin/bash\n"
    "bob:x:1001:1001:Bob:/home/bob:/bin/bash\n"
    "kiosk:x:1002:1002:Kiosk:/home/kiosk:/usr/sbin/nologin\n"
    "guest:x:1003:1003:Guest:/home/guest:/bin/false\n"
    "CORP\\jdoe:x:1500001:1500001:John Doe:/home/CORP/jdoe:/bin/bash\n"
    // The same person as sssd would name him: winbind's name comes first.
    "jdoe@CORP:x:1500001:1500001:John Doe:/home/CORP/jdoe:/bin/bash\n"
    "mary@corp.example:x:1600001:1600001:Mary:/home/mary:/bin/bash\n"
    // Domain accounts no one logs on with: a service's and a locked one.
    "CORP\\backup:x:998:998:Backup:/var/backups:/bin/bash\n"
    "scanner@corp.example:x:1600002:1600002:Scanner:/nonexistent:/usr/sbin/nologin\n"
    // Names a user database may hold (these from LDAP, say) that would change
    // what LightDM reads: they are refused however real they are.
    "alice\r:x:2001:2001::/home/a1:/bin/bash\n"
    "al\tice:x:2002:2002::/home/a2:/bin/bash\n"
    "alice\x7f:x:2003:2003::/home/a3:/bin/bash\n"
    "alice\xc2\x85x:x:2004:2004::/home/a4:/bin/bash\n"
    "[LightDM]:x:2005:2005::/home/a5:/bin/bash\n"
    "alice]:x:2006:2006::/home/a6:/bin/bash\n"
    "a=b:x:2007:2007::/home/a7:/bin/bash\n"
    "#alice:x:2008:2008::/home/a8:/bin/bash\n"
    ";alice:x:2009:2009::/home/a9:/bin/bash\n"
    " alice:x:2010:2010::/home/a10:/bin/bash\n"
    "alice :x:2011:2011::/home/a11:/bin/bash\n"
    "CORP]\\jdoe:x:2012:2012::/home/a12:/bin/bash\n"
    // Lines of NIS's compat mode, which the C library reads as no accounts.
    "+nisfull:x:1005:1005:Nis:/home/nisfull:/bin/bash\n"
    "-nisout:x:1006:1006:Nis:/home/nisout:/bin/bash\n"
    "+\n";

const char kHeader[] =
    "# Written by morvsvc whenever it attaches the workplaces' seats: LightDM\n"
    "# starts a seat once logind says it has a graphics card of its own, and\n"
    "# the workplaces below log on by themselves. To undo, clear the\n"
    "# workplace's account in orvelctl and apply, or turn the multiseat mode\n"
    "# off.\n"
    "\n"
    "[LightDM]\n"
    "logind-check-graphical=true\n";

struct Account {
    int index;
    std::string user;
    std::string domain;
};

// The sample PC's graphics cards beyond the boot one, as the engine stores
// them (by PCI device), and the headless card's.
const std::string kGeForce = "/sys/devices/pci0000:00/0000:00:01.0/0000:01:00.0";
const std::string kRadeon = "/sys/devices/pci0000:00/0000:00:1c.4/0000:02:00.0";
const std::string kHub = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
// virtual-card.umockdev: a card on no bus, which logind refuses.
const std::string kVirtualCard = "/sys/devices/virtual/drm/card9";

using Devices = std::vector<std::pair<std::string, int>>;  // path, workplace

// As the engine writes it: the devices given to workplaces, and each
// workplace's password, which must never reach LightDM.
std::string config(const std::vector<Account>& accounts, int maxTerminals, const Devices& devices = {},
                   int serviceEnabled = 1) {
    boost::json::array terminals;
    for (const auto& a : accounts) {
        terminals.push_back(boost::json::object{{"index", a.index},
                                                {"DefaultUserName", a.user},
                                                {"DefaultDomainName", a.domain},
                                                {"DefaultPassword", "s3cret-Pw"}});
    }
    boost::json::array given;
    for (const auto& [path, workplace] : devices) {
        given.push_back(boost::json::object{{"Path", path}, {"StationsMask", 1u << (workplace - 1)}});
    }
    return boost::json::serialize(boost::json::object{{"Devices", given},
                                                       {"Terminals", terminals},
                                                       {"MaxTerminals", maxTerminals},
                                                       {"ServiceEnabled", serviceEnabled}});
}

using Seats = std::vector<std::pair<std::string, std::string>>;  // seat, user as LightDM reads it

// The file's text: a user name's backslash is escaped, as LightDM reads it.
std::string dropInText(const Seats& seats) {
    std::string text = kHeader;
    for (const auto& [seat, user] : seats) {
        std::string value;
        for (const char c : user) {
            value += c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        text += "\n[Seat:" + seat + "]\nautologin-user=" + value + "\nautologin-user-timeout=0\n";
    }
    return text;
}

// What Debian's lightdm reads from the file: "[section] key=value" for each
// key it takes from it, in its order.
std::vector<std::string> lightdmReads(const std::string& file) {
    const std::string output = runAs({}, {"/usr/sbin/lightdm", "--config", file, "--show-config"});
    std::istringstream lines(output);
    std::string line;
    std::string letter;
    for (bool sources = false; std::getline(lines, line);) {
        sources = sources || line == "Sources:";
        if (sources && line.size() > 3 && line.substr(3) == file) {
            letter = line.substr(0, 1);
        }
    }
    EXPECT_FALSE(letter.empty()) << "lightdm did not read " << file << ":\n" << output;
    std::vector<std::string> read;
    std::string section;
    lines = std::istringstream(output);
    while (std::getline(lines, line) && line != "Sources:") {
        if (line.rfind("   [", 0) == 0) {
            section = line.substr(3);
        } else if (!letter.empty() && line.rfind(letter + "  ", 0) == 0) {
            read.push_back(section + " " + line.substr(3));
        }
    }
    return read;
}

std::vector<std::string> lightdmReadsOf(const Seats& seats) {
    // Without it LightDM starts seat0's X server before seat0 has a card of
    // its own, and that server takes another seat's card.
    std::vector<std::string> read{"[LightDM] logind-check-graphical=true"};
    for (const auto& [seat, user] : seats) {
        read.push_back("[Seat:" + seat + "] autologin-user=" + user);
        read.push_back("[Seat:" + seat + "] autologin-user-timeout=0");
    }
    return read;
}

std::vector<std::string> autoLoginLines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (line.rfind("Automatic login", 0) == 0 || line.rfind("No automatic login", 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
}

std::optional<std::string> fileText(const std::string& path) {
    if (!fs::exists(path)) {
        return std::nullopt;
    }
    return readWholeFile(path);
}

// Names that would change what LightDM reads, each on a workplace of its
// own, between two that log on: each is refused with its reason.
struct Hostile {
    std::string user;
    std::string domain;
    std::string logged;  // as the log line shows it
    std::string reason;
};
const std::vector<Hostile> kHostile{
    {"alice\n[LightDM]\ngreeter-setup-script=/tmp/evil", "",
     "account name \"alice\\n[LightDM]\\ngreeter-setup-script=/tmp/evil\"", "a line break"},
    {"alice\r", "", "account name \"alice\\x0d\"", "a line break"},
    {std::string("alice\0\n[LightDM]", 16), "", "account name \"alice\\x00\\n[LightDM]\"", "a control character"},
    {"al\tice", "", "account name \"al\\x09ice\"", "a control character"},
    {"alice\x7f", "", "account name \"alice\\x7f\"", "a control character"},
    {"alice\xc2\x85x", "", "account name \"alice\\u0085x\"", "a control character"},
    {"[LightDM]", "", "account name \"[LightDM]\"", "\"[\""},
    {"alice]", "", "account name \"alice]\"", "\"]\""},
    {"a=b", "", "account name \"a=b\"", "\"=\""},
    {"#alice", "", "account name \"#alice\"", "\"#\""},
    {";alice", "", "account name \";alice\"", "\";\""},
    {" alice", "", "account name \" alice\"", "a leading or trailing space"},
    {"alice ", "", "account name \"alice \"", "a leading or trailing space"},
    {"jdoe", "CORP]\n[LightDM", "domain name \"CORP]\\n[LightDM\"", "\"]\""},
    {"jdoe", "CORP]", "domain name \"CORP]\"", "\"]\""},
};

std::vector<Account> hostileAccounts() {
    std::vector<Account> accounts{{1, "alice", ""}};
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        accounts.push_back({static_cast<int>(i) + 2, kHostile[i].user, kHostile[i].domain});
    }
    accounts.push_back({static_cast<int>(kHostile.size()) + 2, "bob", ""});
    return accounts;
}

// The refusals, then `last`.
std::vector<std::string> hostileLines(const std::string& last) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        lines.push_back("Automatic login of workplace " + std::to_string(i + 2) + " refused: its " + kHostile[i].logged +
                        " holds " + kHostile[i].reason);
    }
    lines.push_back(last);
    return lines;
}

}  // namespace

TEST(AutoLogin, AttachingTheSeatsWritesTheWorkplacesAccountsForLightDm) {
    const std::string etc = testTmp() + "/etc";
    const std::string dropIns = std::getenv("MORVSVC_LIGHTDM_DIR");
    const std::string file = dropIns + "/60-morvsvc-seats.conf";
    const std::string written = "Automatic login written to " + file;
    const std::string removed = "Automatic login removed: " + file;
    const std::string seatsOnly = "No automatic login; the seats' start written to " + file;
    const std::string settings = std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/morvqv_settings.json";
    writeFile(etc + "/passwd", kPasswd);
    const std::string peopleFrom1000 = "# people from here on\nUID_MIN\t\t\t 1000\nUID_MAX\t\t\t60000\n";
    const std::vector<std::string> env{"MORVSVC_PASSWD_FILE=" + etc + "/passwd",
                                       "MORVSVC_LOGIN_DEFS=" + etc + "/login.defs"};
    const std::string noLightDm = testTmp() + "/no-lightdm/lightdm.conf.d";

    // The drop-in folder before the pass: with the administrator's own file
    // and the service's file as given, without the service's file, or not
    // there at all (as LightDM's package leaves it); with what an
    // interrupted write of the service left beside them; with the service's
    // file a link to a file elsewhere.
    enum Before { kStale, kNone, kNoFolder, kLeftover, kLink };
    const std::string linkTarget = testTmp() + "/elsewhere.conf";
    const std::string linkTargetText = "[Seat:seat0]\nautologin-user=olduser\n";
    struct Case {
        const char* name;
        std::string settings;
        Before before;
        std::optional<Seats> seats;  // the service's file after the pass (with no seat: the seats' start alone), or none
        std::vector<std::string> lines;
        bool shutdown = false;       // started elsewhere, else by the reboot method
        std::string dropIns = {};    // another folder than the run's
        std::string loginDefs = {};  // another login.defs than the one of people from 1000
    };
    const std::vector<Case> cases{
        {"one workplace, the drop-in folder made", config({{1, "alice", ""}}, 1), kNoFolder,
         Seats{{"seat0", "alice"}}, {written}},
        {"three workplaces, one of them a domain's",
         config({{1, "alice", ""}, {2, "bob", ""}, {3, "jdoe", "CORP"}}, 3, {{kGeForce, 2}, {kRadeon, 3}}),
         kStale, Seats{{"seat0", "alice"}, {"seat1", "bob"}, {"seat2", "CORP\\jdoe"}}, {written}},
        {"a shutdown started elsewhere", config({{2, "bob", ""}}, 2, {{kGeForce, 2}}), kNone, Seats{{"seat1", "bob"}},
         {written},
         true},
        {"no account", config({{1, "", ""}, {2, "", "CORP"}}, 2), kStale, Seats{}, {seatsOnly}},
        {"the multiseat mode off", config({{1, "alice", ""}}, 2, {}, 0), kStale, std::nullopt, {removed}},
        {"the mode off, no file", config({{1, "alice", ""}}, 2, {}, 0), kNone, std::nullopt, {}},
        {"LightDM not installed", config({{1, "alice", ""}}, 1), kNone, std::nullopt,
         {"Automatic login not written: " + testTmp() + "/no-lightdm does not exist (LightDM is not installed)"},
         false, noLightDm},
        {"LightDM not installed, no account", config({}, 1), kNone, std::nullopt, {}, false, noLightDm},
        {"an unknown account", config({{1, "alice", ""}, {2, "zed", ""}}, 2), kNone, Seats{{"seat0", "alice"}},
         {"Automatic login of workplace 2 skipped: there is no account 'zed'", written}},
        {"system accounts and accounts that can't log in",
         config({{1, "root", ""}, {2, "daemon", ""}, {3, "svc", ""}, {4, "kiosk", ""}, {5, "guest", ""}, {6, "bob", ""}},
                6, {{kGeForce, 6}}),
         kStale, Seats{{"seat5", "bob"}},
         {"Automatic login of workplace 1 skipped: 'root' is a system account (user id 0, below 1000)",
          "Automatic login of workplace 2 skipped: 'daemon' is a system account (user id 1, below 1000)",
          "Automatic login of workplace 3 skipped: 'svc' is a system account (user id 999, below 1000)",
          "Automatic login of workplace 4 skipped: 'kiosk' can't log in (its shell is /usr/sbin/nologin)",
          "Automatic login of workplace 5 skipped: 'guest' can't log in (its shell is /bin/false)", written}},
        {"every account refused or skipped", config({{1, "zed", ""}, {2, "daemon", ""}}, 2), kStale, Seats{},
         {"Automatic login of workplace 1 skipped: there is no account 'zed'",
          "Automatic login of workplace 2 skipped: 'daemon' is a system account (user id 1, below 1000)", seatsOnly}},
        {"lines of NIS's compat mode", config({{1, "+nisfull", ""}, {2, "-nisout", ""}, {3, "+", ""}, {4, "bob", ""}}, 4, {{kGeForce, 4}}),
         kNone, Seats{{"seat3", "bob"}},
         {"Automatic login of workplace 1 skipped: there is no account '+nisfull'",
          "Automatic login of workplace 2 skipped: there is no account '-nisout'",
          "Automatic login of workplace 3 skipped: there is no account '+'", written}},
        {"domain accounts",
         config({{1, "jdoe", "CORP"}, {2, "mary", "corp.example"}, {3, "pat", "CORP"}}, 3, {{kGeForce, 2}, {kRadeon, 3}}),
         kNone, Seats{{"seat0", "CORP\\jdoe"}, {"seat1", "mary@corp.example"}},
         {"Automatic login of workplace 3 skipped: neither 'CORP\\pat' nor 'pat@CORP' is an account", written}},
        {"people from 1001 on, as login.defs says", config({{1, "alice", ""}, {2, "bob", ""}}, 2, {{kGeForce, 2}}), kNone,
         Seats{{"seat1", "bob"}},
         {"Automatic login of workplace 1 skipped: 'alice' is a system account (user id 1000, below 1001)", written},
         false, {}, "UID_MIN 1001\n"},
        {"domain accounts that are a system's or can't log in",
         config({{1, "backup", "CORP"}, {2, "scanner", "corp.example"}, {3, "bob", ""}}, 3, {{kGeForce, 3}}),
         kNone,
         Seats{{"seat2", "bob"}},
         {"Automatic login of workplace 1 skipped: 'CORP\\backup' is a system account (user id 998, below 1000)",
          "Automatic login of workplace 2 skipped: 'scanner@corp.example' can't log in (its shell is "
          "/usr/sbin/nologin)",
          written}},
        // The engine makes three workplaces of this file (no workplace 4):
        // workplace 5 has no seat.
        {"an account beyond the workplaces", config({{1, "alice", ""}, {5, "bob", ""}}, 3), kNone,
         Seats{{"seat0", "alice"}},
         {"Automatic login of workplace 5 skipped: the workplaces end at 3, as there is no workplace 4", written}},
        {"what an interrupted write left", config({{1, "alice", ""}}, 1), kLeftover, Seats{{"seat0", "alice"}},
         {written}},
        {"the file a link to another", config({{1, "alice", ""}}, 1), kLink, Seats{{"seat0", "alice"}}, {written}},
        {"names that would change the file's meaning",
         config(hostileAccounts(), static_cast<int>(kHostile.size()) + 2,
                {{kGeForce, static_cast<int>(kHostile.size()) + 2}}),
         kNone,
         Seats{{"seat0", "alice"}, {"seat" + std::to_string(kHostile.size() + 1), "bob"}}, hostileLines(written)},
        // LightDM would wait for a seat logind never makes: a workplace given a
        // hub but no graphics card, or one beyond the workplaces.
        {"a workplace without a graphics card", config({{1, "alice", ""}, {2, "bob", ""}}, 2, {{kHub, 2}}), kStale,
         Seats{{"seat0", "alice"}},
         {"Automatic login of workplace 2 skipped: it has no graphics card that logind accepts, so seat1 never comes",
          written}},
        {"a workplace with a graphics card logind refuses",
         config({{1, "alice", ""}, {2, "bob", ""}}, 2, {{kVirtualCard, 2}}), kNone, Seats{{"seat0", "alice"}},
         {"Automatic login of workplace 2 skipped: it has no graphics card that logind accepts, so seat1 never comes",
          written}},
        {"workplaces 1, 2 and 4", config({{1, "alice", ""}, {2, "bob", ""}, {4, "jdoe", "CORP"}}, 2, {{kGeForce, 2}}),
         kNone, Seats{{"seat0", "alice"}, {"seat1", "bob"}},
         {"Automatic login of workplace 4 skipped: the workplaces end at 2, as there is no workplace 3", written}},
    };
    const std::string ownFile = dropIns + "/50-own.conf";
    const std::string ownText = "[Seat:*]\ngreeter-hide-users=false\n";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.dropIns.empty() ? dropIns : c.dropIns;
        const std::string target = folder + "/60-morvsvc-seats.conf";
        fs::remove_all(dropIns);
        if (c.before != kNoFolder) {
            fs::create_directories(dropIns);
            writeFile(ownFile, ownText);
        }
        if (c.before == kStale) {
            writeFile(target, "[Seat:seat0]\nautologin-user=olduser\n");
        }
        if (c.before == kLeftover) {
            writeFile(dropIns + "/.morvsvc-0123456789abcdef", "[Seat:seat0]\nautologin-user=olduser\n");
        }
        if (c.before == kLink) {
            writeFile(linkTarget, linkTargetText);
            fs::create_symlink(linkTarget, target);
        }
        writeFile(etc + "/login.defs", c.loginDefs.empty() ? peopleFrom1000 : c.loginDefs);
        writeFile(settings, c.settings);
        writeFile(std::string(std::getenv("MORVSVC_CONFIG_DIR")) + "/seat_info_updated", "1");
        auto caseEnv = env;
        caseEnv.push_back("MORVSVC_LIGHTDM_DIR=" + folder);
        LogindStandin logind;
        ServiceProcess service(caseEnv);
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        if (c.shutdown) {
            logind.control().emitPrepareForShutdown(true);
        } else {
            com::tavolab::MorvSvcProxy client;
            client.reboot();
        }
        ASSERT_EQ(service.process().wait(), 0) << service.process().output();

        EXPECT_EQ(autoLoginLines(service.logLines()), c.lines);
        if (c.before == kLink) {
            // The link is replaced, its target left as it was.
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(fileText(linkTarget), linkTargetText);
        }
        if (c.seats) {
            EXPECT_EQ(fileText(target), dropInText(*c.seats));
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0755));
            EXPECT_EQ(lightdmReads(target), lightdmReadsOf(*c.seats));
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        // No other file is touched, none is left beside them, and no folder
        // is made where LightDM is missing.
        std::vector<std::string> expected;
        if (c.before != kNoFolder) {
            EXPECT_EQ(fileText(ownFile), ownText);
            expected.push_back("50-own.conf");
        }
        if (fs::exists(file)) {
            expected.push_back("60-morvsvc-seats.conf");
        }
        std::vector<std::string> names;
        if (fs::exists(dropIns)) {
            for (const auto& entry : fs::directory_iterator(dropIns)) {
                names.push_back(entry.path().filename());
            }
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        EXPECT_FALSE(fs::exists(testTmp() + "/no-lightdm"));
    }
}
