#pragma once

#include "foundation/engine/OrvelqvLib.h"

#include <QLibrary>

// Binds the engine library at run time and forwards each operation to its
// export.
class OrvelqvLibRealImplementation : public OrvelqvLib {
public:
    // The library is "libmorvqv.so" in libraryDir; by default the folder of the
    // running program, never the working directory.
    explicit OrvelqvLibRealImplementation(QString libraryDir = QString());
    // Keeps the library loaded: the engine's records stay valid to the end.
    ~OrvelqvLibRealImplementation() override = default;

    OQV_STATUS* OqvStatus() override;
    bool EnableServices(bool enable, bool reboot) override;
    int ApplySettings(bool* needReboot) override;
    ORVEL_DEVICE* DeviceListFirst() override;
    bool QueryDeviceListUpdates(ORVEL_DEVICE** added, ORVEL_DEVICE** removed) override;
    const ORVEL_DEVICE* ValidateSettings(const ORVEL_DEVICE* device, std::uint32_t stationsMask,
                                         bool* needReboot) override;
    int IndicateDevice(const ORVEL_DEVICE* device, bool on) override;
    ORVEL_TERMINAL* TerminalsList() override;
    void* GetSuppInfoBuffer() override;
    void OqvUninitialize() override;
    std::uint32_t OqvGetTickCount() override;
    void OqvLocalFree(void* pointer) override;
    bool OqvInitialize(OqvAdminCallback callback) override;
    std::int64_t OqvCallAdminI(std::uint32_t context, void* data, std::uint64_t size) override;
    int OqvGetSetPathCaps(void* data) override;
    bool initialize() override;
    void shutdown() override;

    // The folder of the running program, empty when it cannot be found.
    static QString executableDir();

private:
    template <typename T>
    bool resolve(const char* name, T& target);

    QString libraryDir_;
    QLibrary library_;

    OQV_STATUS* status_ = nullptr;
    PFN_EnableServices enableServices_ = nullptr;
    PFN_ApplySettings applySettings_ = nullptr;
    ORVEL_DEVICE** deviceListFirst_ = nullptr;
    PFN_QueryDeviceListUpdates queryDeviceListUpdates_ = nullptr;
    PFN_ValidateSettings validateSettings_ = nullptr;
    PFN_IndicateDevice indicateDevice_ = nullptr;
    ORVEL_TERMINAL** terminalsList_ = nullptr;
    PFN_GetSuppInfoBuffer getSuppInfoBuffer_ = nullptr;
    PFN_OqvUninitialize uninitialize_ = nullptr;
    PFN_OqvGetTickCount getTickCount_ = nullptr;
    PFN_OqvLocalFree localFree_ = nullptr;
    PFN_OqvInitialize initialize_ = nullptr;
    PFN_OqvCallAdmin callAdmin_ = nullptr;
    PFN_OqvGetSetPathCaps getSetPathCaps_ = nullptr;
};
