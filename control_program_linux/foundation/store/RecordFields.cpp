/*
 * Merges stored protobuf messages field by field, working on their raw top-level field records.
 * splitFields cuts a message into its encoded records, grouped by field number.
 * replaceChangedFields splits three messages: the file's current bytes, this program's bytes now,
 * and the bytes it first read. It then overwrites or drops, in the current set, only the fields
 * that differ between now and before. The result is the groups joined in ascending field number,
 * so field order may differ from the input's, but each repeated field keeps the order of its
 * records.
 */
#include "foundation/store/RecordFields.h"

#include <cstdint>
#include <map>
#include <set>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

namespace {

using google::protobuf::internal::WireFormatLite;

// Each field number's records, in the order the message holds them (a
// repeated field has several).
using Fields = std::map<std::uint32_t, std::string>;

bool splitFields(const std::string& wire, Fields& fields) {
    google::protobuf::io::CodedInputStream in(reinterpret_cast<const std::uint8_t*>(wire.data()),
                                              static_cast<int>(wire.size()));
    for (;;) {
        const int start = in.CurrentPosition();
        if (start == static_cast<int>(wire.size())) {
            return true;
        }
        // Reaching the exact end returns true before this line is reached, so a tag of 0 here
        // means bytes that do not parse, and the split fails.
        const std::uint32_t tag = in.ReadTag();
        if (tag == 0 || !WireFormatLite::SkipField(&in, tag)) {
            return false;
        }
        // Each record is copied whole, tag included, so two groups compare equal only when their
        // bytes match.
        fields[WireFormatLite::GetTagFieldNumber(tag)].append(wire, static_cast<std::size_t>(start),
                                                              static_cast<std::size_t>(in.CurrentPosition() - start));
    }
}

// A field's records, empty when the message lacks it: a present field has a
// tag at least, so comparing these compares presence too.
const std::string& recordsOf(const Fields& fields, std::uint32_t number) {
    static const std::string absent;
    const auto found = fields.find(number);
    return found == fields.end() ? absent : found->second;
}

}  // namespace

bool replaceChangedFields(const std::string& current, const std::string& now, const std::string& before,
                          std::string& merged) {
    Fields result, mine, loaded;
    if (!splitFields(current, result) || !splitFields(now, mine) || !splitFields(before, loaded)) {
        return false;
    }
    std::set<std::uint32_t> numbers;
    for (const Fields* fields : {&mine, &loaded}) {
        for (const auto& field : *fields) {
            numbers.insert(field.first);
        }
    }
    // Example: before {1:a}, now {1:b, 2:c}, current {1:a, 3:d}. Fields 1 and 2 differ, so the
    // result is {1:b, 2:c, 3:d}. A field present before but absent now is erased from current.
    for (const std::uint32_t number : numbers) {
        const std::string& ours = recordsOf(mine, number);
        if (ours == recordsOf(loaded, number)) {
            continue;
        }
        if (ours.empty()) {
            result.erase(number);
        } else {
            result[number] = ours;
        }
    }
    merged.clear();
    for (const auto& field : result) {
        merged += field.second;
    }
    return true;
}
