#pragma once

#include <cstdint>

// Admin contexts the control program sends through the engine.
enum EngineAdminContext : std::uint32_t {
    AdminContextStartStations = 3,
    AdminContextInputSwitchHotKey = 10,
    AdminContextResetSettings = 21,
};

// What the callback answers to every context: this platform has no admin
// side to carry them out.
inline constexpr std::int64_t kAdminContextNotHandled = 22;

// The callback handed to OqvInitialize; the engine routes every OqvCallAdmin
// to it. The data is never read.
std::int64_t engineAdminCallback(std::uint32_t context, void* data, std::uint64_t size);
