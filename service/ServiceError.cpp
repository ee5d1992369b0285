#include "ServiceError.hpp"

#include <sdbus-c++/Error.h>

namespace com::tavolab {

void throwServiceError(const char* text) { throw sdbus::Error(kServiceErrorName, text); }

void throwServiceError(const std::string& text) { throwServiceError(text.c_str()); }

}  // namespace com::tavolab
