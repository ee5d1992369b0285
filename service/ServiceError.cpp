/*
 * Builds sdbus errors named kServiceErrorName with the given message and throws them; the
 * std::string overload forwards its characters.
 */
#include "ServiceError.hpp"

#include <sdbus-c++/Error.h>

namespace com::tavolab {

sdbus::Error serviceError(const std::string& text) { return sdbus::Error(kServiceErrorName, text); }

void throwServiceError(const char* text) { throw serviceError(text); }

void throwServiceError(const std::string& text) { throwServiceError(text.c_str()); }

}  // namespace com::tavolab
