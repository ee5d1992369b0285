/*
 * Tests of the config JSON helpers. printJsonPretty writes a value in one fixed layout: four-space
 * indents, " : " between key and value, and an empty array as its brackets with a blank line
 * between them. It also escapes control characters and replaces bytes that are not UTF-8.
 * parseConfigText parses strictly and gives an empty result when it refuses a text. jsonUnsignedOr
 * and jsonStringOr read one member of an object, or fall back to a default. utf8Prefix cuts a text
 * to a byte limit without splitting a character. The printed form is parsed back too, so whatever
 * the printer writes stays readable by the strict parser.
 */
#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <sstream>

#include "ConfigJson.hpp"

namespace json = boost::json;

namespace {

// Collects the printer's whole output, trailing newline included, so each test compares the
// complete text.
std::string printed(const json::value& value) {
    std::ostringstream out;
    printJsonPretty(out, value);
    return out.str();
}

}  // namespace

// The expected text relies on boost::json::object keeping insertion order, so the members are
// added in the order they must appear.
TEST(ConfigJson, PrintsTheStoredLayoutByteForByte) {
    json::object config;
    config["Devices"] = json::array{};
    json::array terminals;
    for (int index : {1, 2}) {
        terminals.push_back(json::object{{"index", index},
                                         {"DefaultUserName", ""},
                                         {"DefaultDomainName", ""},
                                         {"DefaultPassword", ""}});
    }
    config["Terminals"] = terminals;
    config["MaxTerminals"] = 2;
    config["ServiceEnabled"] = 0;

    EXPECT_EQ(printed(config),
              "{\n"
              "    \"Devices\" : [\n"
              "\n"
              "    ],\n"
              "    \"Terminals\" : [\n"
              "        {\n"
              "            \"index\" : 1,\n"
              "            \"DefaultUserName\" : \"\",\n"
              "            \"DefaultDomainName\" : \"\",\n"
              "            \"DefaultPassword\" : \"\"\n"
              "        },\n"
              "        {\n"
              "            \"index\" : 2,\n"
              "            \"DefaultUserName\" : \"\",\n"
              "            \"DefaultDomainName\" : \"\",\n"
              "            \"DefaultPassword\" : \"\"\n"
              "        }\n"
              "    ],\n"
              "    \"MaxTerminals\" : 2,\n"
              "    \"ServiceEnabled\" : 0\n"
              "}\n");
}

TEST(ConfigJson, PrintsScalarsAndEscapes) {
    const struct {
        json::value value;
        const char* text;
    } cases[] = {
        {nullptr, "null\n"},
        {true, "true\n"},
        {-5, "-5\n"},
        {json::value(18446744073709551615ull), "18446744073709551615\n"},
        {2.5, "2.5\n"},
        {1.0 / 3, "0.333333\n"},
        {"tab\there \"quoted\" back\\slash /", "\"tab\\there \\\"quoted\\\" back\\\\slash /\"\n"},
        {"\b\f\n\r\x01\x1f", "\"\\b\\f\\n\\r\\u0001\\u001f\"\n"},
        {json::string(std::string("a\0b", 3)), "\"a\\u0000b\"\n"},
        {"caf\xC3\xA9 \xE2\x80\xA2", "\"caf\xC3\xA9 \xE2\x80\xA2\"\n"},
        // Bytes the control program may leave in a record that are not UTF-8.
        {"bad\xFF end\xC3", "\"bad\xEF\xBF\xBD end\xEF\xBF\xBD\"\n"},
        {"overlong\xC0\xAF surrogate\xED\xA0\x80",
         "\"overlong\xEF\xBF\xBD\xEF\xBF\xBD surrogate\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"\n"},
    };
    // On failure, boost's own serialization is shown beside the text, to compare the two
    // renderings.
    for (const auto& c : cases) {
        EXPECT_EQ(printed(c.value), c.text) << json::serialize(c.value);
    }
}

// Two bytes of a three-byte sequence would make the strict parser refuse the file. The printer
// replaces each stray byte, so the text parses and reads back as two replacement sequences.
TEST(ConfigJson, PrintedTextParsesBackStrictly) {
    json::object config{{"Terminals", json::array{json::object{{"DefaultUserName", "\xE2\x80"}}}}};
    const auto back = parseConfigText(printed(config));
    ASSERT_TRUE(back);
    EXPECT_EQ(jsonStringOr(back->at("Terminals").at(0), "DefaultUserName", "x"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Integers, and doubles with no fraction, that fit in 64 bits are accepted and cut to their low 32
// bits: 4294967297 is 2^32 + 1 and gives 1. Negatives, fractions, 2^64 and non-numbers all give
// the default 7.
TEST(ConfigJson, ReadsUnsignedValuesOrTheDefault) {
    const struct {
        const char* member;
        std::uint32_t expected;
    } cases[] = {
        {"3", 3},
        {"3.0", 3},
        {"0", 0},
        {"4294967295", 4294967295u},
        {"4294967297", 1},              // low 32 bits
        {"18446744073709551615", 4294967295u},
        {"1.8446744073709552e19", 7},   // 2^64 is out of range
        {"-1", 7},
        {"2.5", 7},
        {"\"3\"", 7},
        {"true", 7},
        {"null", 7},
        {"[3]", 7},
    };
    for (const auto& c : cases) {
        const auto value = parseConfigText(std::string("{\"k\":") + c.member + "}");
        ASSERT_TRUE(value) << c.member;
        EXPECT_EQ(jsonUnsignedOr(*value, "k", 7), c.expected) << c.member;
    }
    // A value that is not an object, or an object without the member, also gives the default.
    EXPECT_EQ(jsonUnsignedOr(json::value{}, "k", 7), 7u);
    EXPECT_EQ(jsonUnsignedOr(json::array{3}, "k", 7), 7u);
    EXPECT_EQ(jsonUnsignedOr(json::object{{"other", 3}}, "k", 7), 7u);
}

TEST(ConfigJson, ReadsTextsUpToTheirFirstNul) {
    const auto value = parseConfigText(R"({"s":"ab\u0000cd","n":5,"e":""})");
    ASSERT_TRUE(value);
    EXPECT_EQ(jsonStringOr(*value, "s", "x"), "ab");
    EXPECT_EQ(jsonStringOr(*value, "n", "x"), "x");
    EXPECT_EQ(jsonStringOr(*value, "missing", "x"), "x");
    EXPECT_EQ(jsonStringOr(*value, "e", "x"), "");
    EXPECT_EQ(jsonStringOr(json::array{"s"}, "s", "x"), "x");
}

// Nesting is allowed to 32 levels and refused at 33. Empty text, trailing commas, comments, text
// after the value, bytes that are not UTF-8 in a string and single quotes are all refused.
TEST(ConfigJson, RefusesTextsOutsideTheStrictRules) {
    const std::string deep32 = std::string(32, '[') + std::string(32, ']');
    const std::string deep33 = std::string(33, '[') + std::string(33, ']');
    EXPECT_TRUE(parseConfigText(deep32));
    EXPECT_FALSE(parseConfigText(deep33));
    for (const char* text : {"", "{", "{\"a\":1,}", "[1,]", "// c\n{}", "{} x", "\"\xFF\"", "{'a':1}"}) {
        EXPECT_FALSE(parseConfigText(text)) << text;
    }
}

// At most the given number of bytes are kept, and a character the limit would cut is dropped
// whole: a limit of 3 on "a" plus a three-byte character keeps only "a".
TEST(ConfigJson, CutsTextsOnCharacterBoundaries) {
    EXPECT_EQ(utf8Prefix("abc", 5), "abc");
    EXPECT_EQ(utf8Prefix("abcdef", 3), "abc");
    EXPECT_EQ(utf8Prefix("a\xE2\x80\xA2", 3), "a");           // inside a 3-byte sequence
    EXPECT_EQ(utf8Prefix("a\xE2\x80\xA2" "b", 4), "a\xE2\x80\xA2");
    EXPECT_EQ(utf8Prefix("\xF0\x9F\x98\x80", 2), "");
}
