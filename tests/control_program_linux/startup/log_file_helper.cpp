// Writes log records through the control program's file log in a process of
// its own, so that a test sees what one run of the program leaves behind.
//   log_file_helper [--mask M] severities      one record per severity
//   log_file_helper [--mask M] write N SIZE    N info records of SIZE characters
//   log_file_helper [--mask M] flush N         N records, each followed by a flush
//   log_file_helper [--mask M] vanish          puts a plain file in the log folder's place, then writes

#include "foundation/brand/MiscUtils.h"
#include "foundation/store/GuiDataStore.h"
#include "foundation/log/GuiLog.h"
#include "foundation/log/MessageHandler.h"
#include "foundation/store/ProgDataFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(&messageHandler);
    int arg = 1;
    if (argc > arg + 1 && std::strcmp(argv[arg], "--mask") == 0) {
        ProgDataFile record;
        record.message().set_log_mask(static_cast<std::uint32_t>(std::atoi(argv[arg + 1])));
        record.setChanged();
        arg += 2;
    }
    if (argc <= arg) {
        return 2;
    }
    const QString error = GuiLog::init();
    std::printf("init=%s\n", qPrintable(error));
    const char* command = argv[arg];
    if (std::strcmp(command, "severities") == 0) {
        for (int severity : {1, 2, 4, 8, 16, 32, 3, 0}) {
            GuiLog::Log(severity) << "severity " << severity;
        }
        GuiLog::Log(GuiLog::info) << "two\nlines\n";
        GuiLog::Log(GuiLog::error);
    } else if (std::strcmp(command, "vanish") == 0) {
        // The file back-end makes a missing folder again; a file in its place
        // it cannot. Without a data folder there is no log folder to replace.
        const QString folder = GuiDataStore::logsDir(false);
        if (MiscUtils::removeFolderTree(folder)) {
            QFile(folder).open(QIODevice::WriteOnly);
        }
        GuiLog::Log(GuiLog::error) << "nowhere to go";
        GuiLog::Log(GuiLog::error) << "still nowhere";
    } else if (std::strcmp(command, "write") == 0 && argc > arg + 2) {
        // Only the file matters here; megabytes of debug output would only slow the test.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        const int count = std::atoi(argv[arg + 1]);
        const QString text(std::atoi(argv[arg + 2]), QLatin1Char('x'));
        for (int i = 0; i < count; ++i) {
            GuiLog::Log(GuiLog::info) << text;
        }
    } else if (std::strcmp(command, "flush") == 0 && argc > arg + 1) {
        for (int i = 0, count = std::atoi(argv[arg + 1]); i < count; ++i) {
            GuiLog::Log(GuiLog::warning) << "record " << i;
            GuiLog::flush();
        }
    } else {
        return 2;
    }
    std::printf("mask=%d\n", GuiLog::logMask());
    return 0;
}
