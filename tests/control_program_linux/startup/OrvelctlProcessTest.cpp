// orvelctl as a process of its own: offscreen or on a private X server, with
// the real engine beside it over the sample PC, the real service on the
// private bus, and engines that are missing or fail.

#include "support/PrivateXServer.h"
#include "support/RunningService.h"
#include "site/SiteService.h"

#include "foundation/store/GuiDataStore.h"
#include "foundation/store/ProgDataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

using orvel::test::ChildProcess;
using orvel::test::PrivateXServer;
using namespace std::chrono_literals;

const char* const kWindowTitle = "ORVEL Multiseat Control";

std::string tmp(const std::string& name) { return orvel::test::testTmp() + "/" + name; }

// A copy of orvelctl in a folder of its own, with the given engine beside it.
std::string programCopy(const std::string& folder, const char* engine) {
    QDir().mkpath(QString::fromStdString(folder));
    const QString program = QString::fromStdString(folder) + "/orvelctl";
    EXPECT_TRUE(QFile::copy(ORVELCTL_PROGRAM, program));
    if (engine != nullptr) {
        EXPECT_TRUE(QFile::copy(engine, QString::fromStdString(folder) + "/libmorvqv.so"));
    }
    return program.toStdString();
}

std::string readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(OrvelctlProcessTest, WithoutTheEngineBesideItTheProgramEndsWithOne) {
    ChildProcess program({programCopy(tmp("alone"), nullptr)});
    EXPECT_EQ(program.wait(60s), 1) << program.output();
    EXPECT_NE(program.output().find("Can't do OrvelqvLibSingleton::getInstance().initialize()!"), std::string::npos)
        << program.output();
    EXPECT_EQ(program.output().find("Pre Create QApplication"), std::string::npos);
}

TEST(OrvelctlProcessTest, AFailedEngineStartEndsWithOneAndStillUninitialisesTheEngine) {
    const std::string record = tmp("failing-engine.txt");
    ChildProcess program({programCopy(tmp("failing"), FAILING_ENGINE)}, {"FAILING_ENGINE_RECORD=" + record});
    EXPECT_EQ(program.wait(60s), 1) << program.output();
    EXPECT_NE(program.output().find("Can't do OrvelqvLibSingleton::getInstance().OqvInitialize()! GetLastError()==-1"),
              std::string::npos)
        << program.output();
    EXPECT_EQ(readFile(record), "OqvInitialize=1\nOqvUninitialize=1\n");
    EXPECT_EQ(program.output().find("Pre Create QApplication"), std::string::npos);
}

TEST(OrvelctlProcessTest, WithoutTheServiceTheProgramSaysHowToStartItAndEndsWithOne) {
    // No service on the bus: the data folder cannot be resolved.
    PrivateXServer x;
    ASSERT_TRUE(x.ready());
    const std::string display = "DISPLAY=" + x.display();
    ChildProcess program({ORVELCTL_PROGRAM}, {display, "QT_QPA_PLATFORM=xcb"});
    ChildProcess closer({X11_WINDOW_TOOL, "close", "Service not running"}, {display});
    EXPECT_EQ(closer.wait(60s), 0) << closer.output() << program.output();
    EXPECT_EQ(program.wait(60s), 1) << program.output();
    const std::string out = program.output();
    EXPECT_NE(out.find("systemctl start morvsvc"), std::string::npos) << out;
    EXPECT_EQ(out.find("Bad morvsvc shared memory"), std::string::npos) << out;
    EXPECT_EQ(out.find("Pre ControlForm"), std::string::npos) << out;
    EXPECT_NE(out.find("Pre OrvelqvLibSingleton::getInstance().OqvUninitialize()"), std::string::npos) << out;
    EXPECT_NE(out.find("Post OrvelqvLibSingleton::getInstance().shutdown()"), std::string::npos) << out;
}

// Someone outside the service's administrators' group: the segment is closed
// to them, and the service's methods too unless polkit says yes. Either way
// one box names the group to join, and the program ends with 1.
TEST(OrvelctlProcessTest, AUserOutsideTheAdminGroupIsToldWhichGroupToJoin) {
    orvel::test::LogindStandin logind;
    orvel::test::PolkitStandin polkit(false);
    ChildProcess service({MORVSVC_PROGRAM}, {"MORVSVC_ADMIN_GROUP=daemon"});
    ASSERT_TRUE(orvel::test::waitForBusName("com.tavolab.morvsvc")) << service.output();
    PrivateXServer x;
    ASSERT_TRUE(x.ready());
    const std::string display = "DISPLAY=" + x.display();
    const std::string segment = std::string(std::getenv("MORVSVC_RUNTIME_DIR")) + "/" + std::getenv("MORVSVC_SHM_NAME");
    struct stat st {};
    ASSERT_EQ(::stat(segment.c_str(), &st), 0);
    const std::string asNobody = programCopy(tmp("as-nobody"), ENGINE);
    ASSERT_EQ(::chmod(tmp("as-nobody").c_str(), 0755), 0);
    for (const bool segmentOpen : {false, true}) {
        SCOPED_TRACE(segmentOpen ? "segment open to nobody's group" : "segment for the admin group");
        // Opened to nobody, the segment lets the store's calls reach the
        // service and with them polkit.
        ASSERT_EQ(::chown(segment.c_str(), 0, segmentOpen ? 65534 : st.st_gid), 0);
        polkit.control().clearCalls();
        // As nobody, without umockdev's library (its test bed is root's),
        // from a copy that nobody can reach wherever the build lies.
        ChildProcess program({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", asNobody},
                             {display, "QT_QPA_PLATFORM=xcb", "LD_PRELOAD="});
        ChildProcess closer({X11_WINDOW_TOOL, "close", "Access denied"}, {display});
        EXPECT_EQ(closer.wait(60s), 0) << closer.output() << program.output();
        EXPECT_EQ(program.wait(60s), 1) << program.output();
        const std::string out = program.output();
        EXPECT_NE(out.find("usermod -a -G daemon nobody"), std::string::npos) << out;
        EXPECT_EQ(out.find("Pre ControlForm"), std::string::npos) << out;

        const auto asked = polkit.control().calls("CheckAuthorization");
        if (!segmentOpen) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        // The first call lets the desktop's agent ask for a password; after
        // the refusal no call asks again.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().args.back(), '1') << asked.front().args;
        for (std::size_t i = 1; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].args.back(), '0') << asked[i].args;
        }
    }
}

TEST(OrvelctlProcessTest, OnTheSamplePcTheWindowOpensAndClosingItEndsTheProgramWithZero) {
    RunningService service;
    ASSERT_EQ(GuiDataStore::open(nullptr), "");
    {
        // Trace records too, so the start-up steps reach the log file.
        ProgDataFile record;
        record.message().set_log_mask(63);
        record.setChanged();
    }
    PrivateXServer x;
    ASSERT_TRUE(x.ready());
    const std::string display = "DISPLAY=" + x.display();
    // The way to the site is raced for at start, here against the test web
    // service's echo page.
    SiteService site(QStringLiteral("00112233445566778899aabbccddeeff"));
    const std::string siteUrl = "SITE_TAVO_URL=" + site.url("/guirq").toStdString();
    ChildProcess program({ORVELCTL_PROGRAM}, {display, "QT_QPA_PLATFORM=xcb", siteUrl});
    EXPECT_TRUE(program.waitForOutput("BestConnectionMethod::raceResultsbest BEST=", 60s)) << program.output();
    EXPECT_EQ(site.echoLog(), QStringList{"/revecho.php"});
    ChildProcess closer({X11_WINDOW_TOOL, "close", kWindowTitle}, {display});
    EXPECT_EQ(closer.wait(60s), 0) << closer.output() << program.output();
    EXPECT_EQ(program.wait(60s), 0) << program.output();
    EXPECT_EQ(occurrences(program.output(), "the site address is overridden by SITE_TAVO_URL"), 1) << program.output();

    const QDir logs(GuiDataStore::logsDir(false));
    const QStringList files = logs.entryList({"*_wp00s.log"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 1) << logs.path().toStdString();
    const std::string log = readFile(logs.filePath(files.front()).toStdString());
    const char* const steps[] = {
        "Pre OrvelqvLibSingleton::getInstance().initialize()",
        "Post OrvelqvLibSingleton::getInstance().initialize()",
        "Pre OrvelqvLibSingleton::getInstance().OqvInitialize()",
        "Post OrvelqvLibSingleton::getInstance().OqvInitialize()",
        "Pre Create QApplication",
        "GUI initialization",
        "Pre MiscUtils::selectLocale()",
        "Pre ControlForm",
        "ControlForm::ControlForm start",
        "ControlForm::ControlForm readSettings",
        "ControlForm::ControlForm fillLanguages",
        "ControlForm::ControlForm splash create",
        "ControlForm::ControlForm createCtlPipe",
        "ControlForm::ControlForm sysFrame layout",
        "ControlForm::ControlForm enumTerminals",
        "ControlForm::ControlForm enumTerminals done",
        "ControlForm::ControlForm createTerminals",
        "ControlForm::ControlForm enumDevices",
        "ControlForm::ControlForm usbTreeModel",
        "ControlForm::ControlForm delete splash",
        "ControlForm::ControlForm checkOrvelCoreErrors",
        "ControlForm::ControlForm done",
        "Post ControlForm",
        "Pre check hideToTrayOnStart",
        "Post check hideToTrayOnStart. Pre Show ControlForm",
        "Post Show ControlForm",
        "Pre app->exec()",
        // The support request's module, with the race for the way to the
        // site, only once the window is up.
        "SupportModule: loaded",
        "Post app->exec()",
        "Pre OrvelqvLibSingleton::getInstance().OqvUninitialize()",
        "Pre OrvelqvLibSingleton::getInstance().shutdown()",
        "Post OrvelqvLibSingleton::getInstance().shutdown()",
    };
    std::size_t at = 0;
    for (const char* step : steps) {
        const std::size_t found = log.find(std::string("(trace)\n") + step + "\n", at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << log;
        at = found + 1;
    }
    // The brand getters log the same line many times; standard error shows it
    // once, and no message line comes twice.
    EXPECT_EQ(occurrences(program.output(), "orvel_BYPASS_RET brandNameUpper"), 1) << program.output();
    std::set<std::string> seen;
    std::istringstream lines(program.output());
    for (std::string line; std::getline(lines, line);) {
        for (const char* type : {"Debug: ", "Info: ", "Warning: ", "Critical: "}) {
            if (line.rfind(type, 0) == 0) {
                EXPECT_TRUE(seen.insert(line.substr(line.find(' ') + 1)).second) << line;
            }
        }
    }
    EXPECT_GT(seen.size(), 20u);
}

// A logout (SIGTERM), Ctrl-C (SIGINT) and a closed terminal (SIGHUP) end the
// program as its Exit does: the event loop ends, and the engine is put down.
TEST(OrvelctlProcessTest, EachEndingSignalEndsTheProgramAsItsExitDoes) {
    RunningService service;
    PrivateXServer x;
    ASSERT_TRUE(x.ready());
    const std::string display = "DISPLAY=" + x.display();
    // Nothing answers there: the race for the way to the site ends at once.
    const std::string siteUrl = "SITE_TAVO_URL=http://127.0.0.1:1/";
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        ChildProcess program({ORVELCTL_PROGRAM}, {display, "QT_QPA_PLATFORM=xcb", siteUrl});
        ASSERT_TRUE(program.waitForOutput("Pre app->exec()", 60s)) << program.output();
        program.signal(sig);
        EXPECT_EQ(program.wait(60s), 0) << program.output();
        const std::string out = program.output();
        EXPECT_NE(out.find("Ending on signal " + std::to_string(sig)), std::string::npos) << out;
        for (const char* step : {"Post app->exec()", "Pre OrvelqvLibSingleton::getInstance().OqvUninitialize()",
                                 "Post OrvelqvLibSingleton::getInstance().shutdown()"}) {
            EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
        }
    }
}

}  // namespace
