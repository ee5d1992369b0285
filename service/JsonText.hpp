#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

namespace com::tavolab {

// The one JSON reader of the service: strict rules (no comments, no trailing
// commas, valid UTF-8 only, nesting at most 32 deep). Raises
// std::runtime_error with the parser's message ("syntax error", "too deep", ...).
boost::json::value parseStrictJson(const std::string& text);

// Raises std::runtime_error("number out of range") when the value holds a
// number that does not fit a double, such as 1E400: the parser reads it as
// infinity, which the serializer prints as Infinity, a text no JSON reader
// takes back.
void requireFiniteNumbers(const boost::json::value& value);

// The keys that lead from the root to an object: an object member's key, or
// "[]" for an array element. The root object's path is empty.
using JsonPath = std::vector<std::string>;

// The first key that a text, valid under the strict rules, holds twice in
// one object whose path `watched` accepts; nothing when there is none. The
// parsed value keeps only one of the two, so the text and the value disagree.
std::optional<std::string> firstDuplicateKey(const std::string& text,
                                             const std::function<bool(const JsonPath&)>& watched);

}  // namespace com::tavolab
