#pragma once
// A JSON text read into a value that remembers the line where each of its parts starts, so that
// the scene loader can name FILE:LINE for errors it finds after parsing (an unknown kind, a value
// of the wrong type, a dangling id), not only for bad JSON.
//
// Objects are nlohmann::ordered_json objects: members keep the order of the file, so the loader
// binds and reports them in the order a designer reads them. A key given twice in one object is
// rejected as bad JSON: two values for one field is a mistake, not a choice.
//
// Lines count '\n', so CRLF files number like LF files; columns count UTF-8 characters from 1. A
// UTF-8 byte order mark at the start is skipped.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct JsonParseError {
    int line;
    int column;
    // One line for a designer, e.g. "expected ',' or '}' after an object member, found a string".
    std::string message;
};

class JsonDocument {
public:
    // Objects and arrays may nest this deep; deeper text is refused rather than risking the stack
    // of everything that walks the value recursively.
    static constexpr std::size_t maxDepth = 512;

    // On bad JSON, the first problem instead, placed at the character where it shows.
    static std::variant<JsonDocument, JsonParseError> parse(std::string_view text);

    const nlohmann::ordered_json& root() const { return root_; }

    // The line where the value at `pointer` starts; for an object member, the line of its key.
    // A pointer that leaves the document (a missing member, an index past the end) gets the line
    // of the deepest value it does reach, which is where a designer would add what is missing.
    int lineOf(const nlohmann::ordered_json::json_pointer& pointer) const;
    // As above, for pointer text such as "/objects/3/components/0/speed". Text that is not a JSON
    // pointer is a programming error: nlohmann::json::parse_error is thrown.
    int lineOf(std::string_view pointer) const;

private:
    // Mirrors the value: children line up with array elements and object members, in order.
    struct Position {
        int line = 0;
        std::vector<Position> children;
    };

    class Builder;

    template <class NextToken> int lineAlong(NextToken nextToken) const;

    JsonDocument(nlohmann::ordered_json root, Position position)
        : root_(std::move(root)), position_(std::move(position)) {}

    nlohmann::ordered_json root_;
    Position position_;
};

// The kind of a value as error texts name it: "a number", "a string", "an object", "an array",
// "true/false", "null"; e.g. "speed: expected a number, found " + describeType(value).
std::string describeType(const nlohmann::ordered_json& value);

} // namespace engine
