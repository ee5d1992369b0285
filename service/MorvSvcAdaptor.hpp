#pragma once

#include <sdbus-c++/IObject.h>
#include <sdbus-c++/Message.h>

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
    explicit MorvSvc_adaptor(sdbus::IObject& object);
    ~MorvSvc_adaptor() = default;

    MorvSvc_adaptor(const MorvSvc_adaptor&) = delete;
    MorvSvc_adaptor& operator=(const MorvSvc_adaptor&) = delete;

private:
    // Each operation answers its call itself, now or later.
    virtual void save_config(sdbus::MethodCall call) = 0;
    virtual void read_config(sdbus::MethodCall call) = 0;
    virtual void reboot(sdbus::MethodCall call) = 0;
    virtual void create_dir(sdbus::MethodCall call) = 0;
    virtual void set_permissions(sdbus::MethodCall call) = 0;
    virtual void write_file(sdbus::MethodCall call) = 0;
    virtual void read_file(sdbus::MethodCall call) = 0;
    virtual void remove_path(sdbus::MethodCall call) = 0;

    sdbus::IObject& object_;
};

}  // namespace com::tavolab
