#pragma once

#include <boost/json/value.hpp>

#include "morvsvc/WireNames.hpp"

namespace com::tavolab {

// Replaces every non-empty "DefaultPassword" of the "Terminals" entries by
// the mask; returns whether anything was replaced.
bool maskPasswords(boost::json::value& config);

// For every "Terminals" entry whose "DefaultPassword" is the mask, puts back
// the password that `stored` holds for the same workplace "index" (empty when
// it holds none); returns whether anything was replaced.
bool restoreMaskedPasswords(boost::json::value& config, const boost::json::value& stored);

}  // namespace com::tavolab
