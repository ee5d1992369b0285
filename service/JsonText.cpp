/*
 * Reads JSON under one set of strict options in two ways: parseStrictJson builds a value, and
 * firstDuplicateKey drives a basic_parser whose handler builds none but keeps a stack of frames
 * for open objects and arrays. A frame's key and the frames below it give each object its path,
 * which decides whether its keys are kept.
 */
#include "JsonText.hpp"

#include <cmath>
#include <set>
#include <stdexcept>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>

namespace com::tavolab {
namespace {

// Both readers take these, so both hold the same rules.
boost::json::parse_options strictOptions() {
    boost::json::parse_options options;
    options.max_depth = 32;
    options.allow_comments = false;
    options.allow_trailing_commas = false;
    options.allow_invalid_utf8 = false;
    return options;
}

// Follows the parser's events with the keys of every open object.
class DuplicateKeyFinder {
public:
    // basic_parser asks its handler for these limits; the largest size_t leaves each length
    // bounded only by the parser itself.
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    // Only a reference is kept: the function must outlive the finder, as it does within
    // firstDuplicateKey.
    explicit DuplicateKeyFinder(const std::function<bool(const JsonPath&)>& watched) : watched_(watched) {}

    std::optional<std::string> duplicate;

    bool on_document_begin(boost::json::error_code&) { return true; }
    bool on_document_end(boost::json::error_code&) { return true; }
    bool on_object_begin(boost::json::error_code&) {
        open(true);
        return true;
    }
    bool on_object_end(std::size_t, boost::json::error_code&) {
        frames_.pop_back();
        return true;
    }
    bool on_array_begin(boost::json::error_code&) {
        open(false);
        return true;
    }
    bool on_array_end(std::size_t, boost::json::error_code&) {
        frames_.pop_back();
        return true;
    }
    // A key may come in several parts; they gather in keyParts_ until on_key brings the last.
    bool on_key_part(boost::json::string_view part, std::size_t, boost::json::error_code&) {
        keyParts_.append(part.data(), part.size());
        return true;
    }
    bool on_key(boost::json::string_view part, std::size_t, boost::json::error_code&) {
        keyParts_.append(part.data(), part.size());
        Frame& frame = frames_.back();
        // set::insert gives false for a key already in the frame, and only the first such key is
        // kept; unwatched objects keep no keys at all.
        if (frame.watched && !frame.keys.insert(keyParts_).second && !duplicate) {
            duplicate = keyParts_;
        }
        // The member's key stays in the frame so that open() can name a nested object's path;
        // clearing after the move leaves keyParts_ empty for the next key.
        frame.key = std::move(keyParts_);
        keyParts_.clear();
        return true;
    }
    bool on_string_part(boost::json::string_view, std::size_t, boost::json::error_code&) { return true; }
    bool on_string(boost::json::string_view, std::size_t, boost::json::error_code&) { return true; }
    bool on_number_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_int64(std::int64_t, boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_uint64(std::uint64_t, boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_double(double, boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_bool(bool, boost::json::error_code&) { return true; }
    bool on_null(boost::json::error_code&) { return true; }
    bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

private:
    struct Frame {
        bool object;
        bool watched;
        std::string key;  // the member being read, in an object
        std::set<std::string> keys;
    };

    // For {"a":[{}]} the inner object's frames are the root object with key "a" and an array, so
    // its path is ["a","[]"]; arrays are never watched.
    void open(bool object) {
        bool watched = false;
        if (object) {
            JsonPath path;
            for (const Frame& frame : frames_) {
                path.push_back(frame.object ? frame.key : "[]");
            }
            watched = watched_(path);
        }
        frames_.push_back(Frame{object, watched, {}, {}});
    }

    const std::function<bool(const JsonPath&)>& watched_;
    std::vector<Frame> frames_;
    std::string keyParts_;
};

}  // namespace

boost::json::value parseStrictJson(const std::string& text) {
    boost::system::error_code ec;
    boost::json::value value = boost::json::parse(text, ec, {}, strictOptions());
    if (ec) {
        throw std::runtime_error(ec.message());
    }
    return value;
}

// Only doubles can be infinite. Recursion follows the nesting, at most 32 deep for a value from
// parseStrictJson.
void requireFiniteNumbers(const boost::json::value& value) {
    switch (value.kind()) {
        case boost::json::kind::double_:
            if (!std::isfinite(value.get_double())) {
                throw std::runtime_error("number out of range");
            }
            return;
        case boost::json::kind::array:
            for (const boost::json::value& element : value.get_array()) {
                requireFiniteNumbers(element);
            }
            return;
        case boost::json::kind::object:
            for (const auto& member : value.get_object()) {
                requireFiniteNumbers(member.value());
            }
            return;
        default:
            return;
    }
}

std::optional<std::string> firstDuplicateKey(const std::string& text,
                                             const std::function<bool(const JsonPath&)>& watched) {
    boost::json::basic_parser<DuplicateKeyFinder> parser(strictOptions(), watched);
    boost::system::error_code ec;
    // more is false: the text is the whole input, so a text cut short fails here rather than
    // leaving the handler half done.
    parser.write_some(false, text.data(), text.size(), ec);
    if (ec) {
        throw std::runtime_error(ec.message());
    }
    return parser.handler().duplicate;
}

}  // namespace com::tavolab
