#pragma once

#include <string>

// A stored record's top-level fields taken as their encoded bytes, so that
// records can be compared and merged field by field without the schema's
// reflection data (the program links protobuf's lite runtime, which has none).

// `current` with every field in which `now` differs from `before` (presence
// included) replaced by `now`'s: absent from `now`, it is dropped. All three
// are messages in the wire encoding; fields no schema of this version knows
// are compared and kept the same way. False when one does not parse as a
// message.
bool replaceChangedFields(const std::string& current, const std::string& now, const std::string& before,
                          std::string& merged);
