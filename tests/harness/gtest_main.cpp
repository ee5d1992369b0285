#include <gtest/gtest.h>

#include "SafeEnvironment.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A test that restarts the control program starts this program again, with
// the arguments its Qt application was given. Such a start runs no tests: it
// notes how it was started, for the test to read, and ends.
constexpr const char* kRestartedByTest = "--restarted-by-test";

// The program file first, then the arguments; the file appears whole.
int noteRestart(int argc, char** argv) {
    const char* folder = std::getenv("ORVEL_TEST_TMP");
    const std::string path = std::string(folder ? folder : ".") + "/restarted-by-test.args";
    {
        std::ofstream out(path + ".part");
        std::error_code error;
        out << std::filesystem::read_symlink("/proc/self/exe", error).string() << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        if (!out)
            return 1;
    }
    std::error_code error;
    std::filesystem::rename(path + ".part", path, error);
    return error ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    orvel::test::requireSafeEnvironment();
    if (argc > 1 && std::strcmp(argv[1], kRestartedByTest) == 0)
        return noteRestart(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
