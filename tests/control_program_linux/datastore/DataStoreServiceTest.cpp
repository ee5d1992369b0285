// The data store and the persistent record with the real service on the
// private bus, the data root pointing at the service's data root.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

#include "Harness.hpp"
#include "ServiceTestSupport.hpp"
#include "foundation/store/GuiDataStore.h"
#include "foundation/service/MorvSvcClient.h"
#include "foundation/service/MorvSvcGlobalMutexGuard.h"
#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/ProgDataFile.h"
#include "foundation/engine/TerminalsCount.h"

// The engine's status block; the suite sets its TerminalNumber to 3, and the settings tests expect
// the file name wpsettings_3.ini by it.
extern "C" OQV_STATUS OqvStatus;

namespace {

using orvel::test::ChildProcess;
using orvel::test::LogindStandin;
using orvel::test::ServiceProcess;

// Builds a context-file image: 18 zero header bytes, then the message's wire form, then
// `extraWire` appended raw, so that fields the message type does not know can be planted; an empty
// message gives exactly 18 bytes.
QByteArray imageOf(const guipb::LocalDeactData& message, const QByteArray& extraWire = {}) {
    QByteArray image(18, '\0');
    const std::string wire = message.SerializeAsString();
    image.append(wire.data(), static_cast<int>(wire.size()));
    return image + extraWire;
}

// Undoes imageOf: skips the 18-byte header and parses the rest. Failures are recorded with EXPECT
// rather than ASSERT, so the caller still gets whatever parsed.
guipb::LocalDeactData messageOf(const QByteArray& image) {
    guipb::LocalDeactData message;
    EXPECT_GE(image.size(), 18);
    EXPECT_TRUE(message.ParseFromArray(image.constData() + 18, image.size() - 18));
    return message;
}

// A file that can't be opened reads as an empty array, the same as an empty file.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT in a void helper returns from this helper only; the test goes on and its later checks
    // report the failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Runs DATASTORE_HELPER as a process of its own, which stands for another program using the same
// store, and returns what it printed.
std::string helperOutput(std::vector<std::string> args) {
    args.insert(args.begin(), DATASTORE_HELPER);
    ChildProcess helper(args);
    EXPECT_TRUE(helper.wait().has_value());
    return helper.output();
}

class DataStoreServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The store's root is where the service may act.
        setenv("ORVEL_INSTALL_ROOT", std::getenv("MORVSVC_DATA_ROOT"), 1);
        auto* engine = new OrvelqvLibRealImplementation(QStringLiteral(ORVEL_FAKE_ENGINE_DIR));
        ASSERT_TRUE(engine->initialize());
        OrvelqvLibSingleton::setInstance(engine);
        OqvStatus.TerminalNumber = 3;
    }
    static void TearDownTestSuite() { OrvelqvLibSingleton::restoreInstance(); }

    void SetUp() override {
        logind_ = std::make_unique<LogindStandin>();
        startService();
        int code = -1;
        ASSERT_EQ(GuiDataStore::open(&code), "");
        ASSERT_EQ(code, 0);
        folder_ = GuiDataStore::dataFolder();
        ASSERT_EQ(folder_, QString::fromLocal8Bit(std::getenv("MORVSVC_DATA_ROOT")) + "/orvelmultiseat");
    }
    void TearDown() override {
        stopService();
        // StartStationsFile changes the terminal count, so every test ends with it back at 12.
        setTerminalsCount(12);
    }

    void startService() {
        service_ = std::make_unique<ServiceProcess>();
        ASSERT_TRUE(service_->waitUntilServing()) << service_->process().output();
    }
    // The null check lets a test stop the service itself, and then TearDown calls this again
    // without effect.
    void stopService() {
        if (service_) {
            service_->process().signal(SIGTERM);
            EXPECT_TRUE(service_->process().wait().has_value());
            service_.reset();
        }
    }

    QString contextFile() const { return folder_ + "/orvelmultiseat_ctx.dat"; }

    std::unique_ptr<LogindStandin> logind_;
    std::unique_ptr<ServiceProcess> service_;
    QString folder_;
};

// Opening creates the file under the workplace's number, and a written value lands in the [v2.0.0]
// group.
TEST_F(DataStoreServiceTest, SettingsFileIsNamedByTheWorkplaceAndUsesTheVersionGroup) {
    const QString path = folder_ + "/wpsettings_3.ini";
    QFile::remove(path);
    {
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(settings->fileName(), path);
        GuiDataStore::setValue(settings, "locale", "ru");
    }
    EXPECT_TRUE(readBytes(path).contains("[v2.0.0]\nlocale=ru"));
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    EXPECT_EQ(GuiDataStore::value(settings, "locale", "en").toString(), "ru");
}

TEST_F(DataStoreServiceTest, TheSettingsFileGetsTheServicesModeBackWhenItLosesIt) {
    const QString path = folder_ + "/wpsettings_3.ini";
    QFile::remove(path);
    // Only the permission bits, including setuid, setgid and sticky, are compared.
    const auto mode = [&path] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        return st.st_mode & 07777;
    };
    GuiDataStore::openSettings();
    // Whatever mode the service gave the file is the reference for the later checks.
    const mode_t granted = mode();
    {
        // QSettings writes a new file in the old one's place.
        GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
        GuiDataStore::setValue(settings, "locale", "de");
    }
    EXPECT_EQ(mode(), granted);
    // The chmod to 0400 must change the mode, or the last check would pass without the mode ever
    // being restored.
    ASSERT_NE(granted, 0400u);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    GuiDataStore::openSettings();
    EXPECT_EQ(mode(), granted);
}

TEST_F(DataStoreServiceTest, StartStationsFile) {
    const QString path = folder_ + "/startstations";
    QFile::remove(path);
    // Without the file the mask comes from the terminal count: 1 gives 1, 0 gives 0, 12 gives 3.
    setTerminalsCount(1);
    EXPECT_FALSE(GuiDataStore::startStationsExists());
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 1u);
    setTerminalsCount(0);
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 0u);
    setTerminalsCount(12);
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 3u);

    int code = -1;
    EXPECT_EQ(GuiDataStore::writeStartStationsMask(31, &code), "");
    EXPECT_EQ(code, 0);
    // 31 is stored as hexadecimal text, "0x1f".
    EXPECT_EQ(readBytes(path), "0x1f");
    EXPECT_TRUE(GuiDataStore::startStationsExists());
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 31u);

    // "010" reads as octal, that is 8, so the reader takes C-style prefixes.
    writeBytes(path, "010");
    EXPECT_EQ(GuiDataStore::readStartStationsMask(), 8u);

    // Writing mask 0 removes the file and reports no error, even when there is no file to remove.
    for (int round = 0; round < 2; ++round) {  // the second time there is nothing to remove
        code = -1;
        EXPECT_EQ(GuiDataStore::writeStartStationsMask(0, &code), "");
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(DataStoreServiceTest, ContextFileRoundTripKeepsReservedFields) {
    QFile::remove(contextFile());
    QByteArray bytes("stale");
    // A missing context file is no error; the buffer is emptied rather than left holding "stale".
    EXPECT_EQ(GuiDataStore::readContextFile(bytes), "");
    EXPECT_TRUE(bytes.isEmpty());
    {
        // A record that is never changed must not create the file.
        const ProgDataFile untouched;
        EXPECT_FALSE(untouched.isChanged());
    }
    EXPECT_FALSE(QFileInfo::exists(contextFile()));

    guipb::LocalDeactData stored;
    stored.set_log_mask(63);
    // Field 5 (varint 7) and field 25 (bytes "abc") belong to other versions.
    const QByteArray reserved("\x28\x07\xca\x01\x03" "abc", 8);
    writeBytes(contextFile(), imageOf(stored, reserved));
    {
        ProgDataFile record;
        EXPECT_EQ(record.message().log_mask(), 63u);
        record.setTerminalName(1, "Reception");
    }
    const QByteArray saved = readBytes(contextFile());
    EXPECT_TRUE(saved.startsWith(QByteArray(2, '\0')));
    const guipb::LocalDeactData reread = messageOf(saved);
    EXPECT_EQ(reread.log_mask(), 63u);
    ASSERT_EQ(reread.terminal_names_size(), 1);
    EXPECT_EQ(reread.terminal_names(0).t_name(), "Reception");
    // The two reserved fields are looked for separately, since a save may keep them without
    // keeping them side by side.
    EXPECT_TRUE(saved.contains(reserved.left(2)));
    EXPECT_TRUE(saved.contains(reserved.mid(2)));
}

TEST_F(DataStoreServiceTest, ARecordWithoutChangesLeavesOnlyAFileInGoodFormAlone) {
    guipb::LocalDeactData named;
    named.add_terminal_names()->set_t_name("Office");
    struct Case {
        const char* what;
        QByteArray image;
        bool rewritten;
    };
    // Two zero bytes followed by 16 filler bytes, and a message with a header, are left alone; a
    // bare two-byte header, shorter than 18 bytes, is rewritten to full size.
    const Case cases[] = {
        {"header and filler", QByteArray(18, '\x5a').replace(0, 2, QByteArray(2, '\0')), false},
        {"a message", imageOf(named), false},
        {"header only", QByteArray(2, '\0'), true},
    };
    for (const Case& c : cases) {
        writeBytes(contextFile(), c.image);
        { const ProgDataFile record; }
        const QByteArray after = readBytes(contextFile());
        EXPECT_EQ(after != c.image, c.rewritten) << c.what;
        EXPECT_GE(after.size(), 18) << c.what;
    }
}

// The helper saves wiki_langs while `mine` is still open; after `mine` saves, the file holds both
// the helper's field and the terminal name.
TEST_F(DataStoreServiceTest, TwoProgramsSavingKeepBothChanges) {
    writeBytes(contextFile(), imageOf(guipb::LocalDeactData()));
    {
        ProgDataFile mine;
        mine.setTerminalName(2, "Mine");
        // Another program loads, changes another field and saves meanwhile.
        EXPECT_EQ(helperOutput({"set-wiki-langs", "de;en"}), "");
    }
    const guipb::LocalDeactData both = messageOf(readBytes(contextFile()));
    EXPECT_EQ(both.wiki_langs(), "de;en");
    ASSERT_EQ(both.terminal_names_size(), 1);
    EXPECT_EQ(both.terminal_names(0).t_name(), "Mine");
}

TEST_F(DataStoreServiceTest, DamagedFileIsKeptAsideBeforeItIsReplaced) {
    // Three 0xff bytes after the header don't parse, so the record counts as changed from the
    // moment it loads.
    const QByteArray damaged = QByteArray(18, '\0') + QByteArray("\xff\xff\xff", 3);
    writeBytes(contextFile(), damaged);
    {
        ProgDataFile record;
        EXPECT_TRUE(record.isChanged());
        record.setTerminalName(1, "New");
    }
    // The damaged bytes are kept unchanged in a ".bad" file beside the new one.
    EXPECT_EQ(readBytes(contextFile() + ".bad"), damaged);
    EXPECT_EQ(messageOf(readBytes(contextFile())).terminal_names(0).t_name(), "New");
}

TEST_F(DataStoreServiceTest, ARecordThatCouldNotBeReadIsNeverSavedOverTheFile) {
    guipb::LocalDeactData stored;
    stored.add_terminal_names()->set_t_name("Keep");
    const QByteArray image = imageOf(stored);
    writeBytes(contextFile(), image);

    // Loading with the service stopped fails; even after it restarts, saving that record is
    // refused and the file keeps its old bytes.
    stopService();
    ProgDataFile record;
    EXPECT_TRUE(record.readFailed());
    startService();
    record.setTerminalName(1, "Lost");
    EXPECT_FALSE(record.save());
    EXPECT_EQ(readBytes(contextFile()), image);
}

// 25 stored errors plus one new: the oldest five are dropped, leaving e5 to e24 and then the new
// entry with its UTC time and "Error=" text.
TEST_F(DataStoreServiceTest, CoreErrorsKeepTheLastTwentyAndTheNewOne) {
    guipb::LocalDeactData stored;
    for (int i = 0; i < 25; ++i) {
        stored.add_last_orvel_core_errors("e" + std::to_string(i));
    }
    writeBytes(contextFile(), imageOf(stored));
    addCoreError("engine failed");

    const QStringList errors = lastCoreErrors();
    ASSERT_EQ(errors.size(), 21);
    EXPECT_EQ(errors.first(), "e5");
    EXPECT_EQ(errors[19], "e24");
    EXPECT_TRUE(errors.last().startsWith("UTC time=")) << errors.last().toStdString();
    EXPECT_TRUE(errors.last().endsWith(" Error=engine failed")) << errors.last().toStdString();
}

TEST_F(DataStoreServiceTest, WithTheServiceStoppedEverythingFailsCleanlyAndRecovers) {
    stopService();
    // Every call fails with a message or code rather than hanging: createDir names the service,
    // the mutex guard gives -65436, and the paths come back empty.
    EXPECT_EQ(MorvSvcClient::createDir((folder_ + "/x").toStdString(), false, 0), "Can't connect to morvsvc service");
    MorvSvcGlobalMutexToken token;
    int code = 0;
    EXPECT_FALSE(MorvSvcGlobalMutexGuard(token, code).isEmpty());
    EXPECT_EQ(code, -65436);
    EXPECT_EQ(GuiDataStore::dataFolder(), "");
    EXPECT_EQ(GuiDataStore::contextFilePath(), "");
    QByteArray bytes;
    EXPECT_FALSE(GuiDataStore::readContextFile(bytes).isEmpty());
    // A program starting now cannot resolve its folder and says so.
    const std::string opened = helperOutput({"open"});
    // The helper prints the code first, then the reason, so its output must begin with "-65436 The
    // data folder ".
    EXPECT_EQ(opened.rfind("-65436 The data folder ", 0), 0u) << opened;

    // After a restart the same calls succeed without reopening the store.
    startService();
    EXPECT_EQ(MorvSvcClient::createDir((folder_ + "/x").toStdString(), false, 0), "");
    EXPECT_EQ(MorvSvcGlobalMutexGuard(token, code), "");
    EXPECT_EQ(GuiDataStore::dataFolder(), folder_);
}

}  // namespace
