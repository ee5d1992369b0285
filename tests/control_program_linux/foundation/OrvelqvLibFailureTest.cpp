#include "foundation/engine/OrvelqvLibRealImplementation.h"
#include "support/QtTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

// This program links no engine: each test loads at most one library, so two
// libraries with the same exports never meet in one process.

namespace {

const QString kFakeDir = QStringLiteral(ORVEL_FAKE_ENGINE_DIR);
const QString kIncompleteDir = QStringLiteral(ORVEL_FAKE_ENGINE_INCOMPLETE_DIR);

// The one log record that begins with the prefix, without the quotes the Qt
// debug output puts around it.
QString recordStartingWith(const QtMessageCapture& capture, const QString& prefix) {
    for (const QString& message : capture.messages()) {
        if (message.startsWith(QLatin1Char('"') + prefix))
            return message.mid(1, message.size() - 2);
    }
    return QString();
}

TEST(BindingFailure, FailsWithTheLibrarysErrorWhenThereIsNoEngine) {
    QTemporaryDir empty;
    QtMessageCapture capture;
    OrvelqvLibRealImplementation engine(empty.path());
    EXPECT_FALSE(engine.initialize());
    const QString record =
        recordStartingWith(capture, QStringLiteral("OrvelqvLibRealImplementation::initialize LoadLibrary error="));
    EXPECT_TRUE(record.contains(empty.path() + QStringLiteral("/libmorvqv.so"))) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("No such file"))) << record.toStdString();
}

TEST(BindingFailure, FailsWhenTheEngineLacksAnExport) {
    QtMessageCapture capture;
    OrvelqvLibRealImplementation engine(kIncompleteDir);
    EXPECT_FALSE(engine.initialize());
    const QString record = recordStartingWith(
        capture, QStringLiteral("OrvelqvLibRealImplementation::initialize Can't resolve imports error="));
    EXPECT_TRUE(record.contains(QStringLiteral("OqvGetSetPathCaps"))) << record.toStdString();
}

TEST(BindingFailure, LoadsOnlyFromTheProgramsOwnFolder) {
    // An engine in the working directory must not be picked up.
    char* previous = get_current_dir_name();
    ASSERT_EQ(chdir(kFakeDir.toLocal8Bit().constData()), 0);
    QtMessageCapture capture;
    OrvelqvLibRealImplementation engine;
    const bool bound = engine.initialize();
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);

    const QString exeDir = OrvelqvLibRealImplementation::executableDir();
    EXPECT_EQ(QFileInfo(exeDir).canonicalFilePath(), QFileInfo(QStringLiteral(ORVEL_TEST_PROGRAM_DIR)).canonicalFilePath());
    EXPECT_FALSE(bound);
    EXPECT_TRUE(recordStartingWith(capture, QStringLiteral("OrvelqvLibRealImplementation::initialize LoadLibrary"))
                    .contains(exeDir + QStringLiteral("/libmorvqv.so")));
}

}  // namespace
