#pragma once

#include <string>

#include <sdbus-c++/Error.h>

#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// The error name of calls that lack arguments; the service's own is
// kServiceErrorName, and a refused caller's kAccessDeniedErrorName
// (morvsvc/WireNames.hpp).
inline constexpr const char* kInvalidArgsErrorName = "org.freedesktop.DBus.Error.InvalidArgs";

// The error named "com.tavolab.MorvSvc" with the text as message; every
// error reply of the service's own code is made through these.
sdbus::Error serviceError(const std::string& text);
[[noreturn]] void throwServiceError(const char* text);
[[noreturn]] void throwServiceError(const std::string& text);

}  // namespace com::tavolab
