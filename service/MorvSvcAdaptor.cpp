#include "MorvSvcAdaptor.hpp"

#include <string>
#include <vector>

namespace com::tavolab {

MorvSvc_adaptor::MorvSvc_adaptor(sdbus::IObject& object) : object_(object) {
    using Names = std::vector<std::string>;
    using Operation = void (MorvSvc_adaptor::*)(sdbus::MethodCall);
    struct Method {
        const char* name;
        const char* inSignature;
        Names inNames;
        const char* outSignature;
        Names outNames;
        Operation operation;
    };
    const Method methods[] = {
        {"save_config", "s", {"config"}, "", {}, &MorvSvc_adaptor::save_config},
        {"read_config", "", {}, "s", {"config"}, &MorvSvc_adaptor::read_config},
        {"reboot", "", {}, "", {}, &MorvSvc_adaptor::reboot},
        {"create_dir", "sb", {"path", "interactive"}, "", {}, &MorvSvc_adaptor::create_dir},
        {"set_permissions", "sib", {"path", "permissions", "interactive"}, "", {}, &MorvSvc_adaptor::set_permissions},
        {"write_file", "sbay", {"file_name", "interactive", "file_data"}, "", {}, &MorvSvc_adaptor::write_file},
        {"read_file", "sb", {"file_name", "interactive"}, "ay", {"file_data"}, &MorvSvc_adaptor::read_file},
        {"remove_path", "sb", {"path", "interactive"}, "", {}, &MorvSvc_adaptor::remove_path},
    };
    for (const Method& m : methods) {
        object_.registerMethod(INTERFACE_NAME, m.name, m.inSignature, m.inNames, m.outSignature, m.outNames,
                               [this, operation = m.operation](sdbus::MethodCall call) {
                                   (this->*operation)(std::move(call));
                               });
    }
}

}  // namespace com::tavolab
