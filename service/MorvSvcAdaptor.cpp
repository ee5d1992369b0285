/*
 * Publishes the service's bus methods through one static sd-bus vtable. Each entry is routed by
 * its own instantiation of dispatch to the matching virtual operation, which receives the raw call
 * message. registerAdaptor installs the table on the connection and keeps the returned slot.
 * unregisterAdaptor resets that slot, after which no call reaches the operations. An exception
 * from an operation is logged and becomes an error reply under the service's error name.
 */
#include "MorvSvcAdaptor.hpp"

#include <systemd/sd-bus.h>

#include <exception>

#include "ServiceLog.hpp"

namespace com::tavolab {

MorvSvc_adaptor::MorvSvc_adaptor(BusConnection& connection, std::string objectPath)
    : connection_(connection), objectPath_(std::move(objectPath)) {}

template <void (MorvSvc_adaptor::*Operation)(sd_bus_message*)>
int MorvSvc_adaptor::dispatch(sd_bus_message* call, void* adaptor, sd_bus_error* error) {
    try {
        (static_cast<MorvSvc_adaptor*>(adaptor)->*Operation)(call);
        // Answered, or to be answered once the caller is checked.
        return 1;
    } catch (const std::exception& e) {
        logLine(LOG_ERR, "Can't serve %s: %s", sd_bus_message_get_member(call), e.what());
        // sd_bus_error_set fills error and returns a negative value, so sd-bus answers the call
        // with that error.
        return sd_bus_error_set(error, kServiceErrorName, e.what());
    }
}

void MorvSvc_adaptor::registerAdaptor() {
    // Anyone may call; the service decides who may change what. In table
    // order, which introspection keeps.
    constexpr auto kAnyone = SD_BUS_VTABLE_UNPRIVILEGED;
    // Static storage keeps the table alive for as long as any registration uses it. It is shared
    // by every adaptor, each finding its own object through the userdata.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD_WITH_ARGS("save_config", SD_BUS_ARGS("s", config), SD_BUS_NO_RESULT,
                                &dispatch<&MorvSvc_adaptor::save_config>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("read_config", SD_BUS_NO_ARGS, SD_BUS_RESULT("s", config),
                                &dispatch<&MorvSvc_adaptor::read_config>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("reboot", SD_BUS_NO_ARGS, SD_BUS_NO_RESULT, &dispatch<&MorvSvc_adaptor::reboot>,
                                kAnyone),
        SD_BUS_METHOD_WITH_ARGS("create_dir", SD_BUS_ARGS("s", path, "b", interactive), SD_BUS_NO_RESULT,
                                &dispatch<&MorvSvc_adaptor::create_dir>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("set_permissions", SD_BUS_ARGS("s", path, "i", permissions, "b", interactive),
                                SD_BUS_NO_RESULT, &dispatch<&MorvSvc_adaptor::set_permissions>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("write_file", SD_BUS_ARGS("s", file_name, "b", interactive, "ay", file_data),
                                SD_BUS_NO_RESULT, &dispatch<&MorvSvc_adaptor::write_file>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("read_file", SD_BUS_ARGS("s", file_name, "b", interactive),
                                SD_BUS_RESULT("ay", file_data), &dispatch<&MorvSvc_adaptor::read_file>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("remove_path", SD_BUS_ARGS("s", path, "b", interactive), SD_BUS_NO_RESULT,
                                &dispatch<&MorvSvc_adaptor::remove_path>, kAnyone),
        SD_BUS_METHOD_WITH_ARGS("seat_info_updated", SD_BUS_NO_ARGS, SD_BUS_RESULT("b", updated),
                                &dispatch<&MorvSvc_adaptor::seat_info_updated>, kAnyone),
        SD_BUS_VTABLE_END,
    };
    // The object stays published for as long as registration_ holds this slot.
    registration_ = connection_.addObject(objectPath_.c_str(), INTERFACE_NAME, vtable, this);
}

// Assigning an empty slot releases the old one, which removes the object from the connection.
void MorvSvc_adaptor::unregisterAdaptor() { registration_ = BusSlot(); }

}  // namespace com::tavolab
