// The configuration and file methods over the bus: what callers receive,
// and who may call them.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <boost/json.hpp>
#include <sdbus-c++/sdbus-c++.h>

#include "CallerAuthorizer.hpp"
#include "ConfigStore.hpp"
#include "Harness.hpp"
#include "morvsvc/MorvSvcProxy.hpp"
#include "ServiceTestSupport.hpp"
#include "UniqueFd.hpp"

using namespace orvel::test;
using com::tavolab::UniqueFd;
namespace fs = std::filesystem;

namespace {

std::string dataRoot() { return std::getenv("MORVSVC_DATA_ROOT"); }
std::string configDir() { return std::getenv("MORVSVC_CONFIG_DIR"); }

// Every entry below the data root and the configuration folder, with mode and content.
std::string snapshot() {
    std::string text;
    for (const auto& top : {dataRoot(), configDir()}) {
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
            struct stat st {};
            lstat(it->path().c_str(), &st);
            text += it->path().string() + " " + std::to_string(st.st_mode) + " " +
                    (S_ISREG(st.st_mode) ? readWholeFile(it->path()) : "") + "\n";
        }
    }
    return text;
}

gid_t daemonGid() { return getgrnam("daemon")->gr_gid; }

// dbus-send's call of the service's method, waiting for the reply.
std::vector<std::string> dbusSendArgv(const std::string& method, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/dbus-send", "--system", "--print-reply", "--dest=com.tavolab.morvsvc",
                                  "/com/tavolab/morvsvc", "com.tavolab.MorvSvc." + method};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// dbus-send run under setpriv with the given identity; returns its output.
std::string callAs(const std::vector<std::string>& identity, const std::string& method,
                   const std::vector<std::string>& args) {
    return runAs(identity, dbusSendArgv(method, args));
}

struct MethodCall {
    std::string method;
    std::vector<std::string> args;
    const char* polkitFlags;  // what the polkit record shows for it
};

// One call of each method that changes something; reboot is refused before it could act.
std::vector<MethodCall> changingCalls() {
    const std::string root = dataRoot();
    return {
        {"save_config", {"string:{\"MaxTerminals\":4}"}, "0"},
        {"reboot", {}, "0"},
        {"create_dir", {"string:" + root + "/made", "boolean:true"}, "1"},
        {"set_permissions", {"string:" + root + "/present/file", "int32:384", "boolean:false"}, "0"},
        {"write_file", {"string:" + root + "/present/file", "boolean:true", "array:byte:65,66"}, "1"},
        {"read_file", {"string:" + root + "/present/file", "boolean:false"}, "0"},
        {"remove_path", {"string:" + root + "/present", "boolean:false"}, "0"},
    };
}

// dbus-send's write_file of one byte as the user, in no group, left running.
std::unique_ptr<ChildProcess> startWriteAs(uid_t uid, const std::string& path) {
    const std::string id = std::to_string(uid);
    return startAs({"--reuid=" + id, "--regid=" + id, "--clear-groups"},
                   dbusSendArgv("write_file", {"string:" + path, "boolean:true", "array:byte:65"}));
}

void plantFiles() {
    fs::create_directories(dataRoot() + "/present");
    std::ofstream(dataRoot() + "/present/file") << "content";
    std::ofstream(configDir() + "/morvqv_settings.json") << R"({"MaxTerminals":2})";
}

}  // namespace

TEST(ServiceMethods, RootIsServedWithoutPolkitAndErrorsKeepTheirTexts) {
    LogindStandin logind;
    PolkitStandin polkit(false);
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    com::tavolab::MorvSvcProxy client;

    const std::string folder = dataRoot() + "/orvelmultiseat";
    for (bool interactive : {true, false}) {
        client.create_dir(folder + "/GuiLogs", interactive);
        client.write_file(folder + "/startstations", interactive, {'0', 'x', '3'});
        EXPECT_EQ(client.read_file(folder + "/startstations", interactive), (std::vector<uint8_t>{'0', 'x', '3'}));
        client.set_permissions(folder + "/startstations", 0666, interactive);
        client.remove_path(folder + "/startstations", interactive);
        EXPECT_TRUE(client.read_file(folder + "/startstations", interactive).empty());
    }
    client.save_config(R"({"ServiceEnabled":1})");
    EXPECT_EQ(client.read_config(), R"({"ServiceEnabled":1})");
    EXPECT_TRUE(polkit.control().calls().empty());

    try {
        client.read_file(folder, false);
        ADD_FAILURE() << "no error";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.tavolab.MorvSvc");
        EXPECT_EQ(e.getMessage(), folder + " is not regular file");
    }
    std::ofstream(configDir() + "/morvqv_settings.json") << "";
    try {
        client.read_config();
        ADD_FAILURE() << "no error";
    } catch (const sdbus::Error& e) {
        EXPECT_EQ(e.getName(), "com.tavolab.MorvSvc");
        EXPECT_EQ(e.getMessage(), "Error reading morvqv settings file");
    }
}

TEST(ServiceMethods, OthersNeedPolkitsYesForEverythingButReadingTheConfiguration) {
    LogindStandin logind({"--no-shutdown-on-reboot"});
    PolkitStandin polkit(false);
    ServiceProcess service({"MORVSVC_ADMIN_GROUP=daemon"});
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    plantFiles();

    const std::string before = snapshot();
    for (const auto& call : changingCalls()) {
        SCOPED_TRACE(call.method);
        const std::string out = callAs(kNobody, call.method, call.args);
        EXPECT_NE(out.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << out;
        EXPECT_NE(out.find("com.tavolab.morvsvc.manage"), std::string::npos) << out;
        // The refused caller learns which group needs no password.
        EXPECT_NE(out.find("members of group 'daemon'"), std::string::npos) << out;
        EXPECT_EQ(snapshot(), before);
    }
    const auto asked = polkit.control().calls("CheckAuthorization");
    ASSERT_EQ(asked.size(), changingCalls().size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_TRUE(std::regex_match(asked[i].args, std::regex(std::string(R"(system-bus-name :\d+\.\d+ )") +
                                                               "com\\.tavolab\\.morvsvc\\.manage " +
                                                               changingCalls()[i].polkitFlags)))
            << asked[i].args;
    }
    EXPECT_NE(callAs(kNobody, "read_config", {}).find("MaxTerminals"), std::string::npos);
    EXPECT_TRUE(logind.control().calls("Reboot").empty());

    polkit.control().setAllow(true);
    for (const auto& call : changingCalls()) {
        SCOPED_TRACE(call.method);
        const std::string out = callAs(kNobody, call.method, call.args);
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(dataRoot() + "/present"));
    EXPECT_TRUE(fs::is_directory(dataRoot() + "/made"));
    EXPECT_EQ(logind.control().calls("Reboot").size(), 1u);
}

// A caller whose polkit check waits for a password must not hold up anyone
// else: root is served and the configuration read while that check is open.
TEST(ServiceMethods, ACallerWaitingForPolkitHoldsUpNobodyElse) {
    LogindStandin logind;
    HeldPolkit polkit;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string file = dataRoot() + "/asked-for";

    const auto writeAsNobody = [](const std::string& path) { return startWriteAs(65534, path); };

    auto waiting = writeAsNobody(file);
    ASSERT_TRUE(polkit.waitUntilHolding(1));
    com::tavolab::MorvSvcProxy client;
    ASSERT_NO_THROW(client.save_config(R"({"MaxTerminals":3})"));
    EXPECT_EQ(client.read_config(), R"({"MaxTerminals":3})");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(waiting->running());

    HeldPolkit::answer(true);
    waiting->wait();
    EXPECT_EQ(waiting->output().find("Error"), std::string::npos) << waiting->output();
    EXPECT_EQ(readWholeFile(file), "A");

    // Stopped while a check is still open: the service ends cleanly, the
    // call is never carried out and its caller is not left without an answer.
    const std::string late = dataRoot() + "/asked-too-late";
    waiting = writeAsNobody(late);
    ASSERT_TRUE(polkit.waitUntilHolding(1));
    service.process().signal(SIGTERM);
    EXPECT_EQ(service.process().wait(), 0);
    HeldPolkit::answer(true);
    waiting->wait();
    EXPECT_NE(waiting->output().find("Error"), std::string::npos) << waiting->output();
    EXPECT_FALSE(fs::exists(late));
}

// A call that waits for polkit keeps its message in memory: a few per user
// and a few users' worth in all. Beyond that a caller hears at once that the
// service is busy; root is served all the while.
TEST(ServiceMethods, CallsWaitingForPolkitAreBoundedPerUserAndInAll) {
    using com::tavolab::CallerAuthorizer;
    constexpr std::size_t kPerUser = CallerAuthorizer::kPolkitChecksPerUser;
    constexpr std::size_t kInAll = CallerAuthorizer::kPolkitChecksInAll;
    LogindStandin logind;
    HeldPolkit polkit;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    // nobody, lp, mail, news and uucp: users of every Debian system, none an administrator.
    const std::vector<uid_t> users{65534, 7, 8, 9, 10};
    ASSERT_GT(users.size() * kPerUser, kInAll);

    std::vector<std::unique_ptr<ChildProcess>> waiting;
    for (std::size_t n = 0; n < kInAll; ++n) {
        waiting.push_back(startWriteAs(users[n / kPerUser], dataRoot() + "/written-" + std::to_string(n)));
    }
    ASSERT_TRUE(polkit.waitUntilHolding(kInAll)) << polkit.holding();

    const std::vector<std::pair<uid_t, std::string>> refused{
        {users.front(), "Service is busy: " + std::to_string(kPerUser) + " calls of this user wait for authorization"},
        {users[kInAll / kPerUser], "Service is busy: " + std::to_string(kInAll) + " calls wait for authorization"},
    };
    for (const auto& [uid, text] : refused) {
        SCOPED_TRACE(uid);
        auto busy = startWriteAs(uid, dataRoot() + "/refused");
        ASSERT_TRUE(busy->wait(20s)) << "held instead of refused";
        EXPECT_NE(busy->output().find("com.tavolab.MorvSvc"), std::string::npos) << busy->output();
        EXPECT_NE(busy->output().find(text), std::string::npos) << busy->output();
    }
    EXPECT_EQ(polkit.holding(), kInAll);
    com::tavolab::MorvSvcProxy client;
    ASSERT_NO_THROW(client.save_config(R"({"MaxTerminals":3})"));

    HeldPolkit::answer(true);
    for (std::size_t n = 0; n < waiting.size(); ++n) {
        waiting[n]->wait();
        EXPECT_EQ(waiting[n]->output().find("Error"), std::string::npos) << waiting[n]->output();
    }
    EXPECT_FALSE(fs::exists(dataRoot() + "/refused"));
    // Answered checks count no more.
    auto later = startWriteAs(users.front(), dataRoot() + "/later");
    ASSERT_TRUE(polkit.waitUntilHolding(1));
    HeldPolkit::answer(true);
    later->wait();
    EXPECT_EQ(readWholeFile(dataRoot() + "/later"), "A");
}

TEST(ServiceMethods, AdminGroupMembersNeedNoPolkitAndWithoutPolkitOthersAreRefused) {
    LogindStandin logind;
    ServiceProcess service({"MORVSVC_ADMIN_GROUP=daemon"});
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string gid = std::to_string(daemonGid());
    const std::string file = dataRoot() + "/by-admin";

    // No polkit on the bus at all.
    const std::string refused = callAs(kNobody, "write_file", {"string:" + file, "boolean:false", "array:byte:65"});
    EXPECT_NE(refused.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(file));

    for (const auto& identity : {std::vector<std::string>{"--reuid=65534", "--regid=65534", "--groups=" + gid},
                                 std::vector<std::string>{"--reuid=65534", "--regid=" + gid, "--clear-groups"}}) {
        SCOPED_TRACE(identity[1] + " " + identity[2]);
        const std::string out = callAs(identity, "write_file", {"string:" + file, "boolean:false", "array:byte:65"});
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        EXPECT_EQ(readWholeFile(file), "A");
        fs::remove(file);
    }
}

// Each save replaces the file whole: a service killed in the middle of a
// burst leaves one complete text behind, never a mix or an empty file.
TEST(ServiceMethods, KilledDuringABurstOfSavesLeavesOneWholeText) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();

    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) {
        texts.push_back("{\"Pad\":\"" + std::string(256 * 1024, static_cast<char>('a' + i)) + "\"}");
    }
    std::atomic<bool> stop{false};
    std::atomic<int> saved{0};
    std::thread burst([&] {
        com::tavolab::MorvSvcProxy client;
        for (std::size_t i = 0; !stop; ++i) {
            try {
                client.save_config(texts[i % texts.size()]);
                ++saved;
            } catch (const sdbus::Error&) {
                return;
            }
        }
    });
    // The kill must land amid the burst, not before its first save on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (saved == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(300ms);
    service.process().signal(SIGKILL);
    service.process().wait();
    stop = true;
    burst.join();

    const std::string stored = readWholeFile(configDir() + "/morvqv_settings.json");
    EXPECT_NE(std::find(texts.begin(), texts.end(), stored), texts.end())
        << "stored " << stored.size() << " bytes: " << stored.substr(0, 40);
}

// A crash right after the new settings took the old ones' place must leave
// their flag beside them: without it the next shutdown would not attach them.
TEST(ServiceMethods, KilledAsTheNewSettingsTakeTheirPlaceLeavesThemFlagged) {
    LogindStandin logind;
    PolkitStandin polkit(true);
    const std::string settings = configDir() + "/morvqv_settings.json";
    const std::string flag = configDir() + "/seat_info_updated";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::ofstream(settings) << R"({"MaxTerminals":2})";
        fs::remove(flag);
        ServiceProcess service;
        ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
        const UniqueFd watch(inotify_init1(IN_CLOEXEC));
        ASSERT_GE(inotify_add_watch(watch.get(), configDir().c_str(), IN_MOVED_TO), 0);

        const std::string saved = R"({"MaxTerminals":)" + std::to_string(3 + round) + "}";
        const auto save = startAs(kNobody, dbusSendArgv("save_config", {"string:" + saved}));
        // Killed the moment the settings file is renamed into place.
        bool renamed = false;
        for (pollfd p{watch.get(), POLLIN, 0}; !renamed && ::poll(&p, 1, 20000) > 0;) {
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch.get(), events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                renamed = renamed || (event->len > 0 && std::string(event->name) == "morvqv_settings.json");
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
            if (renamed) {
                service.process().signal(SIGKILL);
            }
        }
        ASSERT_TRUE(renamed) << save->output() << service.process().output();
        service.process().wait();
        save->wait();
        EXPECT_EQ(readWholeFile(settings), saved);
        EXPECT_TRUE(fs::exists(flag));
    }
}

namespace {

// bulk_call (beside this test) as the identity: "reply <bytes>" or "error <name>: <message>".
std::string bulkCall(const std::vector<std::string>& identity, const std::vector<std::string>& args) {
    std::vector<std::string> argv{BULK_CALL};
    argv.insert(argv.end(), args.begin(), args.end());
    return runAs(identity, argv);
}

// A sparse file: any size, at no cost.
void sparseFile(const std::string& path, off_t size) {
    std::ofstream(path).close();
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// The shortest configuration text that masking makes longer than the
// service's limit: every workplace has a one-letter password, which its
// mask lengthens by all of the mask's bytes but one.
std::string longOnceMasked() {
    const std::size_t lengthening = std::string(com::tavolab::kPasswordMask).size() - 1;
    std::string text = R"({"Terminals":[)";
    for (std::size_t n = 0; text.size() + n * lengthening <= com::tavolab::ConfigStore::kMaxConfigBytes; ++n) {
        text += (n ? "," : "") + std::string(R"({"DefaultPassword":"a"})");
    }
    return text + "]}";
}

}  // namespace

// What the bus can't carry is refused with a clear error before anything is
// unpacked, kept or sent, and a text that read_config could not give back
// is not stored; the service goes on serving. (The sizes at the
// limits themselves are shown on ConfinedFiles and ConfigStore: a message of
// many MiB takes sd-bus seconds to read under the sanitizers.)
TEST(ServiceMethods, CallsAndRepliesBeyondTheLimitsAreRefusedAndTheServiceGoesOn) {
    LogindStandin logind;
    PolkitStandin polkit(true);
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string root = dataRoot();
    constexpr std::size_t kMiB = 1 << 20;
    sparseFile(root + "/beyond-the-bus", 33 * kMiB);
    const std::string settings = configDir() + "/morvqv_settings.json";
    const std::string stored = R"({"MaxTerminals":3})";
    std::ofstream(settings) << stored;
    const std::string longText = longOnceMasked();
    const std::string longFile = testTmp() + "/long-once-masked.json";
    std::ofstream(longFile) << longText;

    struct Case {
        const char* name;
        std::vector<std::string> identity;
        std::vector<std::string> args;
        std::string expected;  // the start of the output
    };
    const std::vector<Case> cases{
        {"write_file beyond the limit, by nobody", kNobody,
         {"write_file", root + "/refused", std::to_string(16 * kMiB + 1)},
         "error com.tavolab.MorvSvc: File '" + root + "/refused' is too large: 16777217 bytes, at most 16777216"},
        {"read_file of more than the bus carries", {}, {"read_file", root + "/beyond-the-bus"},
         "error com.tavolab.MorvSvc: File '" + root + "/beyond-the-bus' is too large: 34603008 bytes"},
        {"save_config beyond the limit", {}, {"save_config", std::to_string(4 * kMiB + 1)},
         "error com.tavolab.MorvSvc: Configuration is too large: 4194305 bytes, at most 4194304"},
        {"save_config that masking would lengthen beyond it, by nobody", kNobody,
         {"save_config_file", longFile}, "error com.tavolab.MorvSvc: Configuration is too large: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = bulkCall(c.identity, c.args);
        EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out.substr(0, 300);
        ASSERT_TRUE(service.process().running()) << service.process().output();
    }
    EXPECT_FALSE(fs::exists(root + "/refused"));
    EXPECT_EQ(readWholeFile(settings), stored);
    // Stored by other means, such a text is not read either.
    std::ofstream(settings) << longText;
    const std::string read = bulkCall(kNobody, {"read_config"});
    EXPECT_EQ(read.rfind("error com.tavolab.MorvSvc: Configuration is too large: ", 0), 0u) << read.substr(0, 300);
    // nobody's oversized write was refused before polkit was asked and the
    // message kept meanwhile; only the save, whose text is within the limit
    // until it is masked, was worth asking about.
    EXPECT_EQ(polkit.control().calls("CheckAuthorization").size(), 1u);
    com::tavolab::MorvSvcProxy client;
    client.save_config(R"({"MaxTerminals":2})");
    EXPECT_EQ(client.read_config(), R"({"MaxTerminals":2})");
}

// Two equal keys: the parsed value, which is masked, holds only one of them.
// Nobody reads the other, and no such text is stored.
TEST(ServiceMethods, AKeyGivenTwiceNeitherShowsAPasswordNorIsStored) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string settings = configDir() + "/morvqv_settings.json";
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"Terminals":[{"index":1,"DefaultPassword":"s3cret","DefaultPassword":""}]})", "DefaultPassword"},
        {R"({"Terminals":[{"index":1,"DefaultPassword":"","DefaultPassword":"s3cret"}]})", "DefaultPassword"},
        {R"({"Terminals":[{"index":1,"DefaultPassword":"s3cret"}],"Terminals":[]})", "Terminals"},
        {R"({"Terminals":[],"Terminals":[{"index":1,"DefaultPassword":"s3cret"}]})", "Terminals"},
    };
    com::tavolab::MorvSvcProxy client;
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        std::ofstream(settings) << text;
        const std::string read = callAs(kNobody, "read_config", {});
        EXPECT_EQ(read.find("s3cret"), std::string::npos) << read;
        EXPECT_NE(read.find("Terminals"), std::string::npos) << read;

        std::ofstream(settings) << R"({"MaxTerminals":2})";
        EXPECT_EQ(serviceErrorOf([&] { client.save_config(text); }),
                  "Key '" + key + "' appears twice in the workplace records");
        EXPECT_EQ(readWholeFile(settings), R"({"MaxTerminals":2})");
    }
}

// Whatever JSON type an administrator stored a password as, others read
// the mask in its place; what holds nothing reads as it is. The mask sent
// back keeps the stored password as it was.
TEST(ServiceMethods, APasswordOfAnyTypeIsMaskedAndTheMaskSentBackKeepsIt) {
    LogindStandin logind;
    ServiceProcess service;
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    struct Case {
        const char* stored;
        bool masked;
    };
    const std::vector<Case> cases{
        {R"("s3cret")", true}, {R"(["s3cret"])", true}, {R"({"hash":"s3cret"})", true}, {R"([""])", true},
        {"1234", true},        {"0", true},             {"-1.5", true},                 {"true", true},
        {"false", true},       {R"("")", false},        {"[]", false},                  {"{}", false},
        {"null", false},
    };
    // One workplace each, all read at once.
    std::string text = R"({"Terminals":[)";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        text += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(i + 1) +
                R"(,"DefaultPassword":)" + cases[i].stored + "}";
    }
    text += "]}";
    com::tavolab::MorvSvcProxy client;
    client.save_config(text);

    const std::string out = callAs(kNobody, "read_config", {});
    const std::size_t start = out.find("string \"");
    ASSERT_NE(start, std::string::npos) << out;
    const std::string read = out.substr(start + 8, out.rfind('"') - start - 8);
    const auto entries = boost::json::parse(read).at("Terminals").as_array();
    ASSERT_EQ(entries.size(), cases.size()) << read;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(entries[i].at("DefaultPassword"), cases[i].masked ? boost::json::value(com::tavolab::kPasswordMask)
                                                                    : boost::json::parse(cases[i].stored));
    }

    client.save_config(read);
    EXPECT_EQ(boost::json::parse(readWholeFile(configDir() + "/morvqv_settings.json")), boost::json::parse(text));
}

// A tree as deep as a path allows, made by create_dir, is removed whole by
// a service that may hold far fewer descriptors than the tree has levels.
TEST(ServiceMethods, ATreeAsDeepAsAPathAllowsIsRemovedWithAFewDescriptors) {
    LogindStandin logind;
    PolkitStandin polkit(true);
    ServiceProcess service({}, 256u);
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::string top = dataRoot() + "/deep";
    std::string deepest = top;
    while (deepest.size() + 2 < PATH_MAX) {
        deepest += "/d";
    }
    std::string out = callAs(kNobody, "create_dir", {"string:" + deepest, "boolean:false"});
    ASSERT_EQ(out.find("Error"), std::string::npos) << out.substr(0, 300);
    ASSERT_TRUE(fs::is_directory(deepest));

    out = callAs(kNobody, "remove_path", {"string:" + top, "boolean:false"});
    EXPECT_EQ(out.find("Error"), std::string::npos) << out.substr(0, 300);
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(service.process().running());
}

// A second name for a file elsewhere, made inside the data root by an
// administrator: no call reads, replaces or changes that file through it.
TEST(ServiceMethods, AFileWithAnotherHardLinkIsRefused) {
    LogindStandin logind;
    ServiceProcess service({"MORVSVC_ADMIN_GROUP=daemon"});
    ASSERT_TRUE(service.waitUntilServing()) << service.process().output();
    const std::vector<std::string> admin{"--reuid=65534", "--regid=65534", "--groups=" + std::to_string(daemonGid())};
    const std::string secret = testTmp() + "/secret";
    std::ofstream(secret) << "s3cret";
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string link = dataRoot() + "/linked";
    ASSERT_EQ(::link(secret.c_str(), link.c_str()), 0);

    const std::vector<std::pair<std::string, std::vector<std::string>>> calls{
        {"read_file", {"string:" + link, "boolean:false"}},
        {"write_file", {"string:" + link, "boolean:false", "array:byte:65"}},
        {"set_permissions", {"string:" + link, "int32:438", "boolean:false"}},
    };
    for (const auto& [method, args] : calls) {
        SCOPED_TRACE(method);
        const std::string out = callAs(admin, method, args);
        EXPECT_NE(out.find(link + " has more than one hard link"), std::string::npos) << out;
        EXPECT_EQ(out.find("s3cret"), std::string::npos) << out;
    }
    struct stat st {};
    ASSERT_EQ(::stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(readWholeFile(secret), "s3cret");
}
