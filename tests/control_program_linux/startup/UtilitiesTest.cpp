// The message handler, the small text checks and the tables built before main.

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/log/MessageHandler.h"
#include "foundation/brand/MiscUtils.h"
#include "foundation/brand/PluginPaths.h"
#include "views/DevLayoutTables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Everything written to standard error while it lives.
class StderrCapture {
public:
    // Flushes stderr first so text buffered before the capture still reaches the real stream, then
    // keeps a duplicate of descriptor 2 and points descriptor 2 at the temporary file.
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    // Call once only: it restores and closes the saved descriptor, so a second call would restore
    // from a closed one. The flush before restoring makes buffered text land in the file.
    QString text() {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        QFile read(file_.fileName());
        read.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(read.readAll());
    }

private:
    // Deleted with the capture, so each test reads only what it wrote itself.
    QTemporaryFile file_;
    int saved_ = -1;
};

TEST(MessageHandlerTest, EachDistinctTextIsPrintedOnceWhateverItsType) {
    const QMessageLogContext context("file.cpp", 12, "void f()", "default");
    const QMessageLogContext bare;
    StderrCapture capture;
    messageHandler(QtWarningMsg, context, "disk almost full");
    messageHandler(QtWarningMsg, context, "disk almost full");
    messageHandler(QtDebugMsg, context, "disk almost full");
    messageHandler(QtDebugMsg, context, "step one");
    messageHandler(QtCriticalMsg, context, "no engine");
    messageHandler(QtInfoMsg, bare, "started");
    EXPECT_EQ(capture.text(), "Warning: disk almost full (file.cpp:12, void f())\n"
                              "Debug: step one (file.cpp:12, void f())\n"
                              "Critical: no engine (file.cpp:12, void f())\n"
                              "Info: started (:0, )\n");
}

TEST(MessageHandlerTest, ItsMemoryIsBounded) {
    const QMessageLogContext context;
    StderrCapture capture;
    // Feeds kMessageHandlerMemory + 1 distinct texts, one more than the handler keeps.
    for (int i = 0; i <= kMessageHandlerMemory; ++i) {
        messageHandler(QtDebugMsg, context, QString("text %1").arg(i));
    }
    // Past the bound a text is printed each time it comes.
    const QString last = QString("text %1").arg(kMessageHandlerMemory);
    // The last text came after the memory was full, so it was never remembered and prints again.
    // "text 0" was among the first ones kept, so it stays silent.
    messageHandler(QtDebugMsg, context, last);
    messageHandler(QtDebugMsg, context, "text 0");
    const QString text = capture.text();
    // The trailing space ends the match at the text, so one number cannot match inside a longer
    // one.
    EXPECT_EQ(text.count("Debug: " + last + " "), 2);
    EXPECT_EQ(text.count("Debug: text 0 "), 1);
}

// The empty string counts as hex. An odd length, a "0x" prefix or embedded zero bytes are
// rejected, and letter case does not matter.
TEST(MiscUtilsTest, HexStrings) {
    const struct {
        QByteArray text;
        bool hex;
    } cases[] = {{"", true}, {"0a", true}, {"DEADbeef", true}, {"abc", false}, {"0g", false}, {"0x", false},
                 {QByteArray("\0\0", 2), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(MiscUtils::isHexString(c.text), c.hex) << c.text.toStdString();
    }
}

// A domain without a dot is rejected. In the help domain only the two exact lower-case local parts
// pass. The same test also checks the platform name and that the GUI was not started from the
// core.
TEST(MiscUtilsTest, EmailAddresses) {
    const struct {
        const char* address;
        bool acceptable;
    } cases[] = {
        {"ann.lee@mail.example.org", true},
        {"ann+x@mail.example", true},
        {"ann@host.pool", false},
        {"ann.example.org", false},
        {"ann@example", false},
        {"support@tavolabs-help.example", true},
        {"sales@tavolabs-help.example", true},
        {"someone@tavolabs-help.example", false},
        {"Support@tavolabs-help.example", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MiscUtils::isAcceptableEmail(c.address), c.acceptable) << c.address;
    }
    EXPECT_EQ(MiscUtils::platformName(), "x64");
    EXPECT_FALSE(MiscUtils::guiStartedFromOrvelCore());
}

// Qt's own list stays first. The program folder and three of its subfolders follow it.
TEST(PluginPathsTest, OnlyTheProgramsOwnFoldersAreAdded) {
    const QStringList qt{"/usr/lib/x86_64-linux-gnu/qt5/plugins"};
    EXPECT_EQ(programPluginPaths(qt, "/opt/tavolabs/orvelmultiseat/bin"),
              (QStringList{"/usr/lib/x86_64-linux-gnu/qt5/plugins", "/opt/tavolabs/orvelmultiseat/bin",
                           "/opt/tavolabs/orvelmultiseat/bin/imageformats", "/opt/tavolabs/orvelmultiseat/bin/platforms",
                           "/opt/tavolabs/orvelmultiseat/bin/sqldrivers"}));
    // Relative entries would load code from the working directory.
    EXPECT_EQ(programPluginPaths(qt, ""), qt);
    // An empty or relative folder leaves Qt's list unchanged.
    EXPECT_EQ(programPluginPaths(qt, "bin"), qt);
}

// Records are keyed by id and flag. The USB hub id appears with both flags and gets a different
// record for each.
TEST(DevLayoutTablesTest, KindOrderRecords) {
    using namespace DevClassIds;
    const auto& table = DevLayoutTables::kindOrderTable();
    EXPECT_EQ(table.size(), 24);
    const struct {
        QUuid id;
        int flag;
        DevLayoutTables::KindOrder order;
    } rows[] = {
        {UUID_DEVINTERFACE_DISPLAY_ADAPTER, 0, {5, 10, 9}},
        {UUID_DEVINTERFACE_USB_HUB, 0, {100, 35, 10}},
        {DevLayoutTables::kSharedDevicesHideout, 1, {120, 39, 15}},
        {DevLayoutTables::kOther2, 1, {220, 60, 5}},
        {UUID_DEVINTERFACE_USB_HUB, 1, {230, 70, 10}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(table.value({row.id, row.flag}), row.order) << row.id.toString().toStdString() << row.flag;
    }
    // Flag 2 is absent even for an id present under other flags.
    EXPECT_FALSE(table.contains({UUID_DEVINTERFACE_MOUSE, 2}));
    const QUuid& id = UUID_DEVINTERFACE_MOUSE;
    // Keys that differ only in flag 0 and 1 hash to values that differ in the lowest bit alone.
    EXPECT_EQ(qHash(DevLayoutTables::KindKey{id, 1}) ^ qHash(DevLayoutTables::KindKey{id, 0}), 1u);
    EXPECT_EQ(DevLayoutTables::workplaceClassTable(2).value(UUID_DEVINTERFACE_DISPLAY_ADAPTER), 1);
    EXPECT_EQ(DevLayoutTables::devImageSizes(), (QVector<int>{6, 6, 18, 6, 24, 12, 2, 2, 24, 3}));
    EXPECT_EQ(DevLayoutTables::hubLevelPictures().size(), 6);
}

}  // namespace
