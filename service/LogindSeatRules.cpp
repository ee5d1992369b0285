/*
 * Turns the seat rule files in a udev rules folder into SeatRules. A file counts only if its text
 * is exactly the one line that parseLogindSeatRule rebuilds from the ID in its name.
 * readLogindSeatRules walks the folder, skips names not shaped like a rule file, reads each match
 * up to a size cap and hands the name and text to the parser. Any read failure or any file that
 * fails to parse makes the whole result nullopt rather than a partial set.
 */
#include "LogindSeatRules.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace com::tavolab {
namespace {

constexpr std::string_view kNamePrefix = "72-seat-";
constexpr std::string_view kNameSuffix = ".rules";
// logind's rules are one short line; anything far longer is not one of them.
constexpr std::size_t kLongestRule = 4096;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isRuleFileName(std::string_view name) {
    // The ID between prefix and suffix must be non-empty: "72-seat-.rules" has 14 characters, no
    // more than the 8 + 6 of prefix and suffix, so it is refused.
    return name.size() > kNamePrefix.size() + kNameSuffix.size() && startsWith(name, kNamePrefix) &&
           endsWith(name, kNameSuffix);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> parseLogindSeatRule(const std::string& fileName,
                                                                      const std::string& text) {
    if (!isRuleFileName(fileName)) {
        return std::nullopt;
    }
    // For "72-seat-abc.rules" this gives "abc": the name less its 8 leading and 6 trailing
    // characters.
    const std::string id =
        fileName.substr(kNamePrefix.size(), fileName.size() - kNamePrefix.size() - kNameSuffix.size());
    const std::string head = "TAG==\"seat\", ENV{ID_FOR_SEAT}==\"" + id + "\", ENV{ID_SEAT}=\"";
    if (!startsWith(text, head) || !endsWith(text, "\"\n")) {
        return std::nullopt;
    }
    // Takes off the head and the two closing characters, the quote and the newline, leaving only
    // the seat name.
    const std::string seat = text.substr(head.size(), text.size() - head.size() - 2);
    // With no quote, newline or backslash in the seat, the text is one line that ends with the
    // single closing quote.
    if (seat.empty() || seat.find_first_of("\"\n\\") != std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(id, seat);
}

std::optional<SeatRules> readLogindSeatRules(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A folder that does not exist holds no rules, which is an empty set and not a failure.
    if (error == std::errc::no_such_file_or_directory) {
        return SeatRules{};
    }
    if (error) {
        return std::nullopt;
    }
    SeatRules rules;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) {
            return std::nullopt;
        }
        const fs::directory_entry& entry = *entries;
        const std::string name = entry.path().filename();
        if (!isRuleFileName(name)) {
            continue;
        }
        // A rule-shaped name that is not a regular file, or whose status can't be read, fails the
        // whole read.
        if (!entry.is_regular_file(error) || error) {
            return std::nullopt;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text;
        // At most kLongestRule + 1 bytes are read; resizing to gcount afterwards trims the string
        // to what the file actually gave.
        text.resize(kLongestRule + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Reaching end of file sets eof and fail but not bad, so a file shorter than the buffer is
        // not an error here.
        if (in.bad() || !in.is_open()) {
            return std::nullopt;
        }
        text.resize(static_cast<std::size_t>(in.gcount()));
        const auto rule = parseLogindSeatRule(name, text);
        if (!rule) {
            return std::nullopt;
        }
        rules.insert(*rule);
    }
    // A failed increment also turns the iterator into the end one, so the loop stops and the error
    // is caught here instead.
    if (error) {
        return std::nullopt;
    }
    return rules;
}

}  // namespace com::tavolab
