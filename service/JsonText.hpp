#pragma once

#include <string>

#include <boost/json/value.hpp>

namespace com::tavolab {

// The one JSON reader of the service: strict rules (no comments, no trailing
// commas, valid UTF-8 only, nesting at most 32 deep). Raises
// std::runtime_error with the parser's message ("syntax error", "too deep", ...).
boost::json::value parseStrictJson(const std::string& text);

}  // namespace com::tavolab
