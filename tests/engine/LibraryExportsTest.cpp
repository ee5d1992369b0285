// Loads libmorvqv.so the way the control program does and checks what it exports.

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "morvqv/orvel_abi.h"

namespace {

class Library : public ::testing::Test {
protected:
    static void SetUpTestSuite() { handle = dlopen(MORVQV_LIBRARY, RTLD_NOW | RTLD_LOCAL); }
    void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }

    template <typename T>
    static T symbol(const char* name) {
        return reinterpret_cast<T>(dlsym(handle, name));
    }

    static inline void* handle = nullptr;
};

}  // namespace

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
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;
    }
}

TEST_F(Library, ClassIdentifiersHoldTheBytesOfTheirText) {
    const struct {
        const char* name;
        const char* text;
    } identifiers[] = {
        {"UUID_DEVINTERFACE_USB_HUB", "f18a0e88-c30c-11d0-8815-00a0c906bed8"},
        {"UUID_DEVINTERFACE_VIDEO_CAPTURE", "eaca086a-320a-4b0e-850f-6ed61be1b612"},
        {"UUID_DEVINTERFACE_AUDIO_CAPTURE", "f3f459b9-597a-4f0a-9e46-71642eff8048"},
        {"UUID_DEVINTERFACE_AUDIO_RENDER", "b5b6dcec-79e1-483e-a46d-1e1f85eedf2f"},
        {"UUID_DEVINTERFACE_MONITOR", "e6f07b5f-ee97-4a90-b076-33f57bf4eaa7"},
        {"UUID_DEVINTERFACE_DISPLAY_ADAPTER", "5b45201d-f2f2-4f3b-85bb-30ff1f953599"},
        {"UUID_DEVINTERFACE_HID", "4d1e55b2-f16f-11cf-88cb-001111000030"},
        {"UUID_DEVINTERFACE_MOUSE", "378de44c-56ef-11d1-bc8c-00a0c91405dd"},
        {"UUID_DEVINTERFACE_KEYBOARD", "884b96c3-56ef-11d1-bc8c-00a0c91405dd"},
    };
    for (const auto& id : identifiers) {
        const auto* bytes = symbol<const unsigned char*>(id.name);
        ASSERT_NE(bytes, nullptr) << id.name;
        char text[37];
        std::snprintf(text, sizeof text,
                      "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                      bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                      bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        EXPECT_STREQ(text, id.text) << id.name;
    }
}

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
    EXPECT_EQ(initialize(nullptr), 1);
    EXPECT_EQ(status->SettingsState, OQV_SETTINGS_FAILED);
    EXPECT_FALSE(enable(true, true));
    uninitialize();
}
