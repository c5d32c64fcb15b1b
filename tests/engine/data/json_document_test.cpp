/*
 * Feeds JSON texts to JsonDocument::parse, which gives back either a document or one error with a
 * line, a column and a message. Texts that should parse go through parseOrThrow, and the tests
 * then ask the document for its tree or for the line of a value named by a JSON pointer. Texts
 * that should fail are parsed directly, so that the error can be inspected. Two tables drive most
 * of this, one of pointers with their lines and one of faulty texts with the place and wording of
 * their error. Lines and columns count from 1 throughout.
 */
#include "engine/data/json_document.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
namespace {

using namespace std::string_view_literals;
using nlohmann::ordered_json;

// For texts that have to parse. It throws because a function that returns a value cannot use the
// ASSERT macros; googletest reports the exception as a failure, with the position in its text, and
// the test ends there.
JsonDocument parseOrThrow(std::string_view text) {
    auto result = JsonDocument::parse(text);
    if (const auto* error = std::get_if<JsonParseError>(&result)) {
        throw std::runtime_error("unexpected parse error " + std::to_string(error->line) + ":" +
                                 std::to_string(error->column) + ": " + error->message);
    }
    // Moves the document out of the local result instead of copying its tree.
    return std::get<JsonDocument>(std::move(result));
}

// Puts a carriage return before each line feed, so the number of lines stays the same and one
// table of expected lines serves both forms. The input must use plain line feeds: a pair that is
// already there would get a second carriage return.
std::string withCrlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// Values at the start, middle and end of lines; numbers (which the lexer reads one past) before
// a line break and before a comma; a member whose value starts on the next line; a string holding
// an escaped quote and a brace; keys that JSON pointers must escape.
constexpr std::string_view scene = R"(
{
  "name": "level 1", "layer": 3,
  "objects": [
    {"id": "convoy", "speed": 12
    },
    {
      "a/b": 1, "m~n": 2,
      "tags": [
        "x", 1.5,
        -2
        , true
      ],
      "empty": {}, "": 0,
      "child":
        {"note": "say \"hi\", then {"}
    },
    [], null
  ],
  "last": false})";

// A pointer into a text and the line it should lead to. An empty pointer means the root value.
struct LineCase {
    std::string_view text;
    std::string_view pointer;
    int line;
};

const auto lineCases = std::to_array<LineCase>({
    {scene, "", 2},
    {scene, "/name", 3},
    {scene, "/layer", 3},
    {scene, "/objects", 4},
    {scene, "/objects/0", 5},
    {scene, "/objects/0/speed", 5},
    {scene, "/objects/1", 7},
    {scene, "/objects/1/a~1b", 8},
    {scene, "/objects/1/m~0n", 8},
    {scene, "/objects/1/tags", 9},
    {scene, "/objects/1/tags/0", 10},
    {scene, "/objects/1/tags/1", 10},
    {scene, "/objects/1/tags/2", 11},
    {scene, "/objects/1/tags/3", 12},
    {scene, "/objects/1/empty", 14},
    {scene, "/objects/1/", 14},
    {scene, "/objects/1/child", 15},
    {scene, "/objects/1/child/note", 16},
    {scene, "/objects/2", 18},
    {scene, "/objects/3", 18},
    {scene, "/last", 20},
    // Pointers that leave the document stop at the deepest value they reach.
    {scene, "/objects/0/missing", 5},
    {scene, "/objects/9", 4},
    {scene, "/objects/1/tags/01", 9},
    {scene, "/objects/1/tags/-", 9},
    {scene, "/name/deeper", 3},
    {scene, "/objects/1/tags/0/x", 10},
    {scene, "/a~1b", 2},
    {"\n\n  42  \n", "", 3},
    {"\n\n  42  \n", "/x", 3},
    {"7", "", 1},
});

TEST(JsonDocumentTest, LineOfAValueIsTheLineWhereItStarts) {
    for (const auto& c : lineCases) {
        // Each case runs in four forms, with and without carriage returns and a byte order mark,
        // and neither may move a line.
        for (const bool crlf : {false, true}) {
            for (const bool byteOrderMark : {false, true}) {
                const std::string text = std::string(byteOrderMark ? "\xEF\xBB\xBF" : "") +
                                         (crlf ? withCrlf(c.text) : std::string(c.text));
                SCOPED_TRACE(testing::Message()
                             << "pointer \"" << c.pointer << "\"" << (crlf ? ", CRLF" : "")
                             << (byteOrderMark ? ", byte order mark" : ""));
                const JsonDocument document = parseOrThrow(text);
                EXPECT_EQ(document.lineOf(c.pointer), c.line);
                // The overload that takes a parsed pointer has to agree with the one that takes
                // text.
                EXPECT_EQ(document.lineOf(ordered_json::json_pointer(std::string(c.pointer))),
                          c.line);
            }
        }
    }
}

TEST(JsonDocumentTest, ValueMatchesTheLibrarysOwnParseWithMembersInFileOrder) {
    const std::string_view text = R"({"z": 18446744073709551615, "a": -9223372036854775808,
        "m": [1e2, 0.5, 3, -0], "u": "\u00e4\ud83d\ude00\n", "o": {"y": null, "b": {}}})";
    const JsonDocument document = parseOrThrow(scene);
    // Comparing the dumped texts also covers the order of members and the type of numbers: 1e2 is
    // dumped as 100.0, not as 100.
    EXPECT_EQ(document.root().dump(), ordered_json::parse(scene).dump());
    const JsonDocument numbers = parseOrThrow(text);
    EXPECT_EQ(numbers.root().dump(), ordered_json::parse(text).dump());
    // In a sorted object "a" would come first.
    EXPECT_EQ(numbers.root().begin().key(), "z");
}

TEST(JsonDocumentTest, SameKeyInDifferentObjectsIsNoDuplicate) {
    // The key "id" occurs four times, but each time in a different object; duplicates are looked
    // for within one object only.
    const JsonDocument document =
        parseOrThrow(R"({"id": 1, "child": {"id": 2}, "list": [{"id": 3}, {"id": 4}]})");
    EXPECT_EQ(document.root()["list"][1]["id"], 4);
}

// The message is a part that the error must contain, not its whole text.
struct BadCase {
    std::string_view name;
    std::string_view text;
    int line;
    int column;
    std::string_view message;
};

// The position is that of the character to blame, which is not always where parsing stopped. For a
// trailing comma it is the comma, column 8 in the first such case, and not the bracket on the next
// line. For text that ends too early it is just after the last token: the 2 of "truncated in an
// array" is in column 11, so the error is in column 12. A duplicate is reported at the second key.
// The case with a NUL byte needs the sv suffix, since a plain literal would end at that byte.
const auto badCases = std::to_array<BadCase>({
    {"missing comma between members", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, 3,
     "expected ',' or '}' after an object member, found a string"},
    {"missing comma between elements", "[1\n 2]", 2, 2,
     "expected ',' or ']' after an array element, found a number"},
    {"missing comma, CRLF", "{\r\n \"a\": 1\r\n \"b\": 2\r\n}", 3, 2, "after an object member"},
    {"trailing comma in object", "{\n \"a\": 1,\n}", 2, 8, "trailing ',' before '}'"},
    {"trailing comma in array", "[1, 2,\n]", 1, 6, "trailing ',' before ']'"},
    {"unterminated string at end of file", R"({"a": "abc)", 1, 7, "unterminated string"},
    {"unterminated string at end of line", "{\"a\": \"abc,\n \"b\": 2}", 1, 7,
     "unterminated string"},
    {"empty file", "", 1, 1, "the file is empty"},
    {"only white space", "  \n \n", 1, 1, "the file is empty"},
    {"truncated in an array", "{\"a\": [1, 2\n\n", 1, 12, "found end of input"},
    {"truncated in an object", "{\"a\": 1\n", 1, 8, "after an object member, found end of input"},
    {"bracket after the root value", "{}\n}", 2, 1, "after the root value, found '}'"},
    {"word after the root value", "{} x", 1, 4, "after the root value, found 'x'"},
    {"missing colon", "{\"a\" 1}", 1, 6, "expected ':' after the key, found a number"},
    {"unquoted key", "{\n  name: 1}", 2, 3, "expected a key in double quotes, found 'name'"},
    {"misspelled literal", "[tru]", 1, 2, "expected a value, found 'tru'"},
    {"bare word", "{\"a\": yes}", 1, 7, "expected a value, found 'yes'"},
    {"value missing after colon", "{\"a\": }", 1, 7, "expected a value, found '}'"},
    {"bracket where a value should be", "{\"a\": ]}", 1, 7, "expected a value, found ']'"},
    {"no digit after the point", "[1.]", 1, 2, "invalid number '1.'"},
    {"lone minus", "[-]", 1, 2, "invalid number '-'"},
    {"number too large", "[1e999]", 1, 2, "number 1e999 is out of range"},
    {"tab in a string", "[\"a\tb\"]", 1, 4, "control character U+0009"},
    {"unknown escape", R"(["\q"])", 1, 4, "forbidden character after backslash"},
    {"NUL byte", "[1,\0 2]"sv, 1, 4, "NUL byte"},
    {"duplicate key", "{\n \"name\": 1,\n \"name\": 2}", 3, 2,
     "duplicate key \"name\" (first on line 2)"},
    {"duplicate key in a nested object", "{\"a\": {\"x\": 1,\n\"y\": 2, \"x\": 3}}", 2, 9,
     "duplicate key \"x\" (first on line 1)"},
    {"duplicate key with an escaped quote", R"({"a\"b": 1, "a\"b": 2})", 1, 13,
     R"(duplicate key "a\"b")"},
    {"columns count characters, not bytes", "{\"\xC3\xA4\": 1 \"b\": 2}", 1, 9,
     "after an object member"},
    {"column after a byte order mark", "\xEF\xBB\xBF[1 2]", 1, 4, "after an array element"},
    {"long word cut short on a character boundary", "[abcdefghijklmnopqrstuvw\xC3\xA4xyz]", 1, 2,
     "found 'abcdefghijklmnopqrstuvw...'"},
    {"long word of stray continuation bytes",
     "[\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"
     "\x80\x80\x80]",
     1, 2, "found '...'"},
});

TEST(JsonDocumentTest, BadJsonIsOneCleanLineAtTheOffendingCharacter) {
    for (const auto& c : badCases) {
        SCOPED_TRACE(c.name);
        const auto result = JsonDocument::parse(c.text);
        const auto* error = std::get_if<JsonParseError>(&result);
        // Stops the whole test if a case parses after all, because the checks below read through
        // the pointer.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->column, c.column);
        EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
        // A line break would spoil the one-line report, and the other three are pieces of the JSON
        // library's own exception texts, which must not show through.
        for (const std::string_view jargon :
             {"\n"sv, "json.exception"sv, "syntax error"sv, "last read"sv}) {
            EXPECT_EQ(error->message.find(jargon), std::string::npos) << error->message;
        }
    }
}

TEST(JsonDocumentTest, NestingIsLimitedAtTheBracketThatGoesTooDeep) {
    const std::size_t depth = JsonDocument::maxDepth;
    const JsonDocument deepest =
        parseOrThrow(std::string(depth - 1, '[') + "\n[" + std::string(depth, ']'));
    std::string innermost;
    // Getting from the root to the innermost array takes one step fewer than the depth: for a
    // depth of 3 the pointer would be /0/0.
    for (std::size_t i = 1; i < depth; ++i) {
        innermost += "/0";
    }
    EXPECT_EQ(deepest.lineOf(innermost), 2);

    const auto tooDeep =
        JsonDocument::parse(std::string(depth, '[') + "\n[" + std::string(depth + 1, ']'));
    const auto* error = std::get_if<JsonParseError>(&tooDeep);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, 2);
    EXPECT_EQ(error->column, 1);
    EXPECT_NE(error->message.find("deeper than " + std::to_string(depth)), std::string::npos)
        << error->message;
}

TEST(JsonDocumentTest, TextThatIsNoPointerIsAProgrammingError) {
    const JsonDocument document = parseOrThrow(scene);
    // A pointer must be empty or start with a slash, and a tilde must be followed by 0 or 1. Text
    // that breaks this throws, while a well-formed pointer that leads nowhere still gets a line.
    EXPECT_THROW(document.lineOf("objects/0"), nlohmann::json::parse_error);
    EXPECT_THROW(document.lineOf("/objects/~2"), nlohmann::json::parse_error);
}

TEST(JsonDocumentTest, DescribeTypeNamesEachKindForErrorTexts) {
    // The library keeps unsigned, signed and floating-point numbers as separate types, but error
    // texts call all three "a number".
    const auto cases = std::to_array<std::pair<ordered_json, std::string_view>>({
        {ordered_json(1U), "a number"},
        {ordered_json(-1), "a number"},
        {ordered_json(1.5), "a number"},
        {ordered_json("s"), "a string"},
        {ordered_json::object(), "an object"},
        {ordered_json::array(), "an array"},
        {ordered_json(true), "true/false"},
        {ordered_json(nullptr), "null"},
    });
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(describeType(value), name) << value.dump();
    }
}

} // namespace
} // namespace engine
