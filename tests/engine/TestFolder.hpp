#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

// A folder of the running test's own below the wrapper's temporary folder,
// made the current directory: the engine writes its logs there.
inline std::filesystem::path enterTestFolder() {
    const std::filesystem::path dir = std::filesystem::path(std::getenv("ORVEL_TEST_TMP")) /
                                      ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() /
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return dir;
}
