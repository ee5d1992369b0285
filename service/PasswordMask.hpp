#pragma once

#include <boost/json/value.hpp>

namespace com::tavolab {

// Eight U+2022 BULLET characters: what clients see in place of a stored password.
inline constexpr const char* kPasswordMask =
    "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

// Replaces every non-empty "DefaultPassword" of the "Terminals" entries by
// the mask; returns whether anything was replaced.
bool maskPasswords(boost::json::value& config);

// For every "Terminals" entry whose "DefaultPassword" is the mask, puts back
// the password that `stored` holds for the same workplace "index" (empty when
// it holds none); returns whether anything was replaced.
bool restoreMaskedPasswords(boost::json::value& config, const boost::json::value& stored);

}  // namespace com::tavolab
