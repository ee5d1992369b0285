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
        const std::uint32_t tag = in.ReadTag();
        if (tag == 0 || !WireFormatLite::SkipField(&in, tag)) {
            return false;
        }
        fields[WireFormatLite::GetTagFieldNumber(tag)].append(wire, static_cast<std::size_t>(start),
                                                              static_cast<std::size_t>(in.CurrentPosition() - start));
    }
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
    for (const std::uint32_t number : numbers) {
        const auto ours = mine.find(number);
        const auto theirs = loaded.find(number);
        const bool kept = ours != mine.end();
        if (kept == (theirs != loaded.end()) && (!kept || ours->second == theirs->second)) {
            continue;
        }
        if (kept) {
            result[number] = ours->second;
        } else {
            result.erase(number);
        }
    }
    merged.clear();
    for (const auto& field : result) {
        merged += field.second;
    }
    return true;
}
