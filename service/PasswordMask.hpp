#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// Replaces the "DefaultPassword" of every "Terminals" entry that holds one
// (of any JSON type; null and an empty text, array or object hold none) by
// the mask text; returns whether anything was replaced.
bool maskPasswords(boost::json::value& config);

// Empties the "DefaultPassword" of every "Terminals" entry that holds one
// (the mask included); returns whether anything was emptied.
bool clearPasswords(boost::json::value& config);

// For every "Terminals" entry whose "DefaultPassword" is the mask, puts back
// the password that `stored` holds for the same workplace "index", as it is
// stored (an empty text when it holds none); returns whether anything was
// replaced.
bool restoreMaskedPasswords(boost::json::value& config, const boost::json::value& stored);

// A key that the text holds twice in its root object or anywhere in its
// "Terminals": the parsed value, which is what gets masked, keeps only one of
// the two, so a password could slip past the mask in the other.
std::optional<std::string> duplicateWorkplaceKey(const std::string& text);

}  // namespace com::tavolab
