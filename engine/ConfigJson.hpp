#pragma once

// Reading and printing the configuration text that the engine and the service
// share. The printed text is the file on disk, so the printer's output is
// fixed to the byte.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// The key's value when `value` is an object holding a number that converts
// exactly to an unsigned 64-bit integer, cut to its low 32 bits; `fallback`
// otherwise.
std::uint32_t jsonUnsignedOr(const boost::json::value& value, std::string_view key, std::uint32_t fallback);

// The key's string up to its first NUL when `value` is an object holding a
// string there; `fallback` otherwise.
std::string jsonStringOr(const boost::json::value& value, std::string_view key, const std::string& fallback);

// Writes the value with four-space indentation, " : " between key and value,
// and a newline after the top-level value. `indent` is shared by the
// recursion; callers leave it out. Invalid UTF-8 in strings is written as
// U+FFFD, so the text is always accepted back by a strict parser.
void printJsonPretty(std::ostream& out, const boost::json::value& value, std::string* indent = nullptr);

// Parses under the strict rules both sides use: no comments, no trailing
// commas, valid UTF-8, nesting at most 32 deep. Nothing when the text breaks them.
std::optional<boost::json::value> parseConfigText(std::string_view text);

// The longest prefix of at most maxBytes bytes that does not end inside a
// UTF-8 sequence.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);
