#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "BusConnection.hpp"
#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// Registers the interface "com.tavolab.MorvSvc" on the service object, with
// the names and signatures of com.tavolab.MorvSvc.xml, in its order. Unlike
// the adaptor generated from that file, it hands each operation its call
// undecoded: the service looks at the caller, and at the size of what was
// sent, before any argument is unpacked.
class MorvSvc_adaptor {
public:
    static constexpr const char* INTERFACE_NAME = kServiceInterfaceName;

protected:
    MorvSvc_adaptor(BusConnection& connection, std::string objectPath);
    ~MorvSvc_adaptor() = default;

    MorvSvc_adaptor(const MorvSvc_adaptor&) = delete;
    MorvSvc_adaptor& operator=(const MorvSvc_adaptor&) = delete;

    // Publishes the interface; calls reach the operations from then on.
    void registerAdaptor();
    // No call reaches the operations any more.
    void unregisterAdaptor();

private:
    // Each operation answers its call itself, now or later.
    virtual void save_config(sd_bus_message* call) = 0;
    virtual void read_config(sd_bus_message* call) = 0;
    virtual void reboot(sd_bus_message* call) = 0;
    virtual void create_dir(sd_bus_message* call) = 0;
    virtual void set_permissions(sd_bus_message* call) = 0;
    virtual void write_file(sd_bus_message* call) = 0;
    virtual void read_file(sd_bus_message* call) = 0;
    virtual void remove_path(sd_bus_message* call) = 0;
    virtual void seat_info_updated(sd_bus_message* call) = 0;

    template <void (MorvSvc_adaptor::*Operation)(sd_bus_message*)>
    static int dispatch(sd_bus_message* call, void* adaptor, sd_bus_error* error);

    BusConnection& connection_;
    std::string objectPath_;
    BusSlot registration_;
};

}  // namespace com::tavolab
