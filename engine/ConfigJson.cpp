/*
 * Reads typed members out of parsed configuration values, parses configuration text under strict
 * limits, and prints values back in a fixed pretty layout. The readers return a caller's default
 * instead of failing, so a missing or mistyped key never stops loading. The printer walks the
 * value recursively and shares one indentation string across its calls. Every string and key goes
 * through a literal writer that escapes control bytes and replaces invalid UTF-8, so the output
 * parses again under the same rules. utf8Prefix cuts text to a byte limit without splitting a
 * character.
 */
#include "ConfigJson.hpp"

#include <boost/json/parse.hpp>
#include <cstdio>

namespace json = boost::json;

// Only a member that is a number counts. A negative int64 gives fallback, while a large uint64
// keeps its low 32 bits, so 4294967297 gives 1.
std::uint32_t jsonUnsignedOr(const json::value& value, std::string_view key, std::uint32_t fallback) {
    const json::object* object = value.if_object();
    const json::value* member = object ? object->if_contains(key) : nullptr;
    if (!member) {
        return fallback;
    }
    if (const std::uint64_t* u = member->if_uint64()) {
        return static_cast<std::uint32_t>(*u);
    }
    if (const std::int64_t* i = member->if_int64()) {
        return *i >= 0 ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(*i)) : fallback;
    }
    // A double counts only when it is a whole number in the uint64 range. 3.0 gives 3, while 3.5
    // fails the round-trip comparison below and gives fallback, as does -1.0.
    if (const double* d = member->if_double()) {
        // 2^64 itself is exactly representable and out of range.
        if (*d >= 0 && *d < 18446744073709551616.0) {
            const auto whole = static_cast<std::uint64_t>(*d);
            if (static_cast<double>(whole) == *d) {
                return static_cast<std::uint32_t>(whole);
            }
        }
    }
    return fallback;
}

std::string jsonStringOr(const json::value& value, std::string_view key, const std::string& fallback) {
    const json::object* object = value.if_object();
    const json::value* member = object ? object->if_contains(key) : nullptr;
    const json::string* text = member ? member->if_string() : nullptr;
    if (!text) {
        return fallback;
    }
    const std::string_view view(*text);
    // find gives npos when there is no NUL, and substr(0, npos) keeps the whole string. A string
    // holding a, b, NUL, c gives "ab".
    return std::string(view.substr(0, view.find('\0')));
}

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, or 0 when it is
// not one (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t validSequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length;
    // The lead byte narrows the range the second byte may take: 0xE0 and 0xF0 forbid overlong
    // forms, 0xED forbids surrogates, and 0xF4 stops at U+10FFFF. Leads 0xC0, 0xC1 and anything
    // above 0xF4 reach the rejecting branch.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void printStringLiteral(std::ostream& out, std::string_view text) {
    out << '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Each byte that starts no valid sequence becomes one U+FFFD and the scan moves on by a
        // single byte. So a three-byte sequence cut after two bytes yields two replacement
        // characters.
        if (c >= 0x80) {
            const std::size_t length = validSequenceLength(text.substr(i));
            if (length == 0) {
                out << "\xEF\xBF\xBD";
                ++i;
            } else {
                out << text.substr(i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case 0x08: out << "\\b"; break;
        case 0x09: out << "\\t"; break;
        case 0x0A: out << "\\n"; break;
        case 0x0C: out << "\\f"; break;
        case 0x0D: out << "\\r"; break;
        default:
            if (c < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out << escaped;
            } else {
                out << static_cast<char>(c);
            }
        }
        ++i;
    }
    out << '"';
}

}  // namespace

void printJsonPretty(std::ostream& out, const json::value& value, std::string* indent) {
    std::string topLevel;
    // A top-level call indents into its own empty string. Nested calls share the caller's string,
    // which each container grows by four spaces before its members and shrinks afterwards.
    std::string& ind = indent ? *indent : topLevel;
    switch (value.kind()) {
    case json::kind::null: out << "null"; break;
    case json::kind::bool_: out << (value.get_bool() ? "true" : "false"); break;
    case json::kind::int64: out << value.get_int64(); break;
    case json::kind::uint64: out << value.get_uint64(); break;
    case json::kind::double_: out << value.get_double(); break;
    case json::kind::string: printStringLiteral(out, value.get_string()); break;
    case json::kind::array: {
        // An empty array or object still writes both newlines, so it prints as its opening
        // bracket, an empty line, then the closing bracket.
        out << "[\n";
        ind.append(4, ' ');
        bool first = true;
        for (const json::value& element : value.get_array()) {
            out << (first ? "" : ",\n") << ind;
            printJsonPretty(out, element, &ind);
            first = false;
        }
        out << "\n";
        ind.resize(ind.size() - 4);
        out << ind << "]";
        break;
    }
    case json::kind::object: {
        out << "{\n";
        ind.append(4, ' ');
        bool first = true;
        for (const json::key_value_pair& member : value.get_object()) {
            out << (first ? "" : ",\n") << ind;
            printStringLiteral(out, member.key());
            out << " : ";
            printJsonPretty(out, member.value(), &ind);
            first = false;
        }
        out << "\n";
        ind.resize(ind.size() - 4);
        out << ind << "}";
        break;
    }
    }
    // The indentation is empty again only after the outermost value, so only that value gets a
    // trailing newline.
    if (ind.empty()) {
        out << "\n";
    }
}

std::optional<json::value> parseConfigText(std::string_view text) {
    json::parse_options options;  // the defaults are the strict rules, depth 32 included
    options.max_depth = 32;
    boost::system::error_code error;
    // The error-code overload reports failure instead of throwing, and any failure becomes an
    // empty optional.
    json::value value = json::parse(text, error, json::storage_ptr(), options);
    if (error) {
        return std::nullopt;
    }
    return value;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    // Example: "a" followed by the two bytes of "é", with maxBytes 2. The byte at index 2 is a
    // continuation, so cut moves back to 1, the lead byte, and the result is "a". When the byte at
    // maxBytes starts a character, the cut stays at maxBytes.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes to the lead byte of a cut sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}
