#pragma once

#include <string>

namespace com::tavolab {

// Error names of the service's own replies.
inline constexpr const char* kServiceErrorName = "com.tavolab.MorvSvc";
inline constexpr const char* kLoginCtlErrorName = "com.tavolab.LoginCtl.Error";
inline constexpr const char* kAccessDeniedErrorName = "org.freedesktop.DBus.Error.AccessDenied";

// Raises sdbus::Error named "com.tavolab.MorvSvc" with the text as message;
// every error reply of the service's own code is made through it.
[[noreturn]] void throwServiceError(const char* text);
[[noreturn]] void throwServiceError(const std::string& text);

}  // namespace com::tavolab
