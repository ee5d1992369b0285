// Loads libmorvqv.so the way the control program does and checks what it exports.

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <iterator>
#include <gtest/gtest.h>

#include "TestFolder.hpp"
#include "morvqv/orvel_abi.h"

namespace {

class Library : public ::testing::Test {
protected:
    // Opened once for the suite. RTLD_NOW makes an unresolved symbol fail the load itself, and
    // RTLD_LOCAL keeps the library's symbols out of the process's global lookup.
    static void SetUpTestSuite() { handle = dlopen(MORVQV_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
    void SetUp() override {
        // The handle is checked in each test, so a failed load fails every test with the loader's
        // reason instead of crashing.
        ASSERT_NE(handle, nullptr) << dlerror();
        enterTestFolder();
    }

    template <typename T>
    static T symbol(const char* name) {
        // Gives null for a missing name. T is a data pointer for exported variables and a function
        // pointer type for functions.
        return reinterpret_cast<T>(dlsym(handle, name));
    }

    static inline void* handle = nullptr;
};

}  // namespace

// Figures from a C file that compiles the same header. Comparing them with the C++ compiler's
// figures checks that both languages see one layout.
extern "C" const size_t orvelAbiFiguresFromC[];
extern "C" const size_t orvelAbiFigureCountFromC;

TEST(AbiHeader, ALayoutCompiledAsCIsTheSameAsInCpp) {
    // The order must match the C array element by element; streaming i names the index of the
    // first mismatch.
    const size_t figures[] = {
        sizeof(ORVEL_DEVICE),   offsetof(ORVEL_DEVICE, DevNode),     offsetof(ORVEL_DEVICE, u),
        sizeof(ORVEL_TERMINAL), offsetof(ORVEL_TERMINAL, Affinity),  sizeof(OQV_STATUS),
        offsetof(OQV_STATUS, AllCpusMask), sizeof(ORVEL_HUB_PART),   sizeof(PFN_EnableServices),
    };
    // Asserted first, so the loop never reads past the end of the C array.
    ASSERT_EQ(orvelAbiFigureCountFromC, std::size(figures));
    for (size_t i = 0; i < std::size(figures); ++i) {
        EXPECT_EQ(orvelAbiFiguresFromC[i], figures[i]) << i;
    }
}

TEST_F(Library, ExportsTheInterfaceByName) {
    for (const char* name : {"OqvInitialize", "OqvUninitialize", "QueryDeviceListUpdates", "ValidateSettings",
                             "ApplySettings", "EnableServices", "OqvCallAdmin", "OqvLocalFree", "OqvGetTickCount",
                             "IndicateDevice", "GetSuppInfoBuffer", "OqvGetSetPathCaps", "OqvStatus",
                             "DeviceListFirst", "TerminalsList"}) {
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
    }
    // Nothing of the engine's inside: no C++ names, no helpers.
    for (const char* name : {"_ZN14MorvqvSettings8instanceEv", "morvqvAllocateOrvelDevice",
                             "_Z25morvqvAllocateOrvelDevicePKcS0_S0_m", "_Z16printJsonPrettyRSoRKN5boost4json5valueEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"}) {
        // dlsym on this handle searches the library and what it depends on, so null means the name
        // is not exported.
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    }
}

TEST_F(Library, ClassIdentifiersHoldTheBytesOfTheirText) {
    // The count is pinned, so an identifier added to or dropped from the table shows up here.
    ASSERT_EQ(std::size(orvel::kClassIdentifiers), 9u);
    for (const orvel::ClassIdentifier& id : orvel::kClassIdentifiers) {
        const auto* bytes = symbol<const unsigned char*>(id.exportName);
        ASSERT_NE(bytes, nullptr) << id.exportName;
        char text[37];
        // Prints the 16 bytes in memory order as lowercase 8-4-4-4-12 hex: 36 characters plus the
        // terminator fill text. No byte is swapped, so each export must store its bytes in the
        // order its text reads.
        std::snprintf(text, sizeof text,
                      "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                      bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                      bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        EXPECT_STREQ(text, id.text) << id.exportName;
    }
}

// The zero checks hold only while no earlier test in this process has initialized the library
// through this handle.
TEST_F(Library, StartsZeroAndSurvivesAMissingService) {
    const auto* status = symbol<OQV_STATUS*>("OqvStatus");
    auto** devices = symbol<ORVEL_DEVICE**>("DeviceListFirst");
    auto** terminals = symbol<ORVEL_TERMINAL**>("TerminalsList");
    const OQV_STATUS zero{};
    EXPECT_EQ(std::memcmp(status, &zero, sizeof zero), 0);
    EXPECT_EQ(*devices, nullptr);
    EXPECT_EQ(*terminals, nullptr);

    const auto initialize = symbol<PFN_OqvInitialize>("OqvInitialize");
    const auto enable = symbol<PFN_EnableServices>("EnableServices");
    const auto uninitialize = symbol<PFN_OqvUninitialize>("OqvUninitialize");
    // With no service to reach, OqvInitialize still returns 1. The failure shows only in
    // SettingsState, and EnableServices then returns false.
    EXPECT_EQ(initialize(nullptr), 1);
    EXPECT_EQ(status->SettingsState, OQV_SETTINGS_FAILED);
    EXPECT_FALSE(enable(true, true));
    uninitialize();
}
