#pragma once

#include <exception>
#include <string>

#include <sdbus-c++/Error.h>

#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// Error names of other replies; the service's own is kServiceErrorName, and a
// refused caller's kAccessDeniedErrorName (morvsvc/WireNames.hpp).
inline constexpr const char* kLoginCtlErrorName = "com.tavolab.LoginCtl.Error";

// Raises sdbus::Error named "com.tavolab.MorvSvc" with the text as message;
// every error reply of the service's own code is made through it.
[[noreturn]] void throwServiceError(const char* text);
[[noreturn]] void throwServiceError(const std::string& text);

// Runs a method body: the bus library's own errors pass unchanged, every
// other standard exception becomes the service error with its text.
template <typename Body>
auto asServiceCall(Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const sdbus::Error&) {
        throw;
    } catch (const std::exception& e) {
        throwServiceError(e.what());
    }
}

}  // namespace com::tavolab
