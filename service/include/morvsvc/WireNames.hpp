#pragma once

// The names under which the service meets its clients on the bus, and the text
// that stands for a stored password. The service, the engine and the control
// program all take them from here, so the two ends cannot drift apart.

#include <chrono>

namespace com::tavolab {

inline constexpr const char* kServiceBusName = "com.tavolab.morvsvc";
inline constexpr const char* kServiceObjectPath = "/com/tavolab/morvsvc";
inline constexpr const char* kServiceInterfaceName = "com.tavolab.MorvSvc";
// The service's own error replies carry the interface's name.
inline constexpr const char* kServiceErrorName = kServiceInterfaceName;
// A caller the service refuses gets the bus's standard error, whose message
// names the group whose members need no password ("... group 'sudo' ...").
inline constexpr const char* kAccessDeniedErrorName = "org.freedesktop.DBus.Error.AccessDenied";

// The longest the service works on a `reboot` call once its caller may make
// it: the flush, the attachment and logind's Reboot all end by then, and the
// call is answered with what came of them (an error when logind took longer).
inline constexpr std::chrono::seconds kRebootWorkBound{40};
// How long a client waits for the answer to `reboot`: the service's work,
// with room for the caller's check and a loaded machine. A client that got
// no answer by then asks the service what it did (seat_info_updated and
// read_config) before it says anything: the reboot may well be under way.
inline constexpr std::chrono::seconds kRebootAnswerBound{60};

// Eight U+2022 BULLET characters: what clients see in place of a stored
// password. The service keeps the stored password when it gets the mask back,
// so a client that sent any other text would overwrite the password with it.
inline constexpr const char kPasswordMask[] =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

}  // namespace com::tavolab
