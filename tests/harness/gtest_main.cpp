#include <gtest/gtest.h>

#include "SafeEnvironment.hpp"

int main(int argc, char** argv) {
    orvel::test::requireSafeEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
