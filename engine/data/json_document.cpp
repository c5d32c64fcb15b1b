#include "engine/data/json_document.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

// Index:
// [SECTION] Text positions: lines, columns, and the tokens around an offset
// [SECTION] Messages of nlohmann's parser
// [SECTION] Building the value and its positions
// [SECTION] JsonDocument

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

//-------------------------------------------------------------------------------------------------
// [SECTION] Text positions: lines, columns, and the tokens around an offset
//-------------------------------------------------------------------------------------------------

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isStructural(char c) {
    return c == '[' || c == ']' || c == '{' || c == '}' || c == ':' || c == ',';
}

bool endsWord(char c) {
    return isSpace(c) || isStructural(c) || c == '"';
}

// Where the JSON text begins: the lexer skips a byte order mark, and so must columns.
std::size_t contentStart(std::string_view text) {
    return text.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

// Just after the last character that is not white space: where a truncated text stops, which is
// where an editor should take the designer, not to the empty line after a final line break.
std::size_t endOfContent(std::string_view text) {
    std::size_t end = text.size();
    while (end > contentStart(text) && isSpace(text[end - 1])) {
        --end;
    }
    return end;
}

class LineIndex {
public:
    explicit LineIndex(std::string_view text) : text_(text), lineStarts_{contentStart(text)} {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                lineStarts_.push_back(i + 1);
            }
        }
    }

    int line(std::size_t offset) const {
        return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) -
                                lineStarts_.begin());
    }

    // Counts characters, not bytes, so that the column matches what an editor shows.
    int column(std::size_t offset) const {
        const std::size_t start = lineStarts_[static_cast<std::size_t>(line(offset)) - 1];
        const auto isLeadByte = [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
        };
        return 1 + static_cast<int>(std::count_if(
                       text_.begin() + static_cast<std::ptrdiff_t>(start),
                       text_.begin() + static_cast<std::ptrdiff_t>(offset), isLeadByte));
    }

    JsonParseError error(std::size_t offset, std::string message) const {
        return {line(offset), column(offset), std::move(message)};
    }

private:
    std::string_view text_;
    std::vector<std::size_t> lineStarts_;
};

struct Token {
    std::size_t start;
    std::size_t end;
};

std::size_t tokenEnd(std::string_view text, std::size_t start) {
    if (text[start] == '"') {
        for (std::size_t i = start + 1; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                return i + 1;
            }
        }
        return text.size();
    }
    if (isStructural(text[start])) {
        return start + 1;
    }
    std::size_t end = start;
    while (end < text.size() && !endsWord(text[end])) {
        ++end;
    }
    return end;
}

// The token that holds `offset`; empty if no token does. Everything before a syntax error is
// valid JSON, so cutting the text from its start finds the token boundaries the lexer found; a
// bad word ("tru", "1.", "yes") comes out whole, up to the next white space or punctuation.
Token tokenAt(std::string_view text, std::size_t offset) {
    std::size_t start = contentStart(text);
    while (true) {
        while (start < text.size() && isSpace(text[start])) {
            ++start;
        }
        if (start >= text.size()) {
            return {offset, offset};
        }
        const std::size_t end = tokenEnd(text, start);
        if (offset < end) {
            return {start, end};
        }
        start = end;
    }
}

std::string_view textOf(std::string_view text, Token token) {
    return text.substr(token.start, token.end - token.start);
}

// A bad word in single quotes, cut short (on a character boundary) if it runs on.
std::string quote(std::string_view word) {
    constexpr std::size_t longest = 24;
    if (word.size() <= longest) {
        return "'" + std::string(word) + "'";
    }
    std::size_t cut = longest;
    // A word of stray continuation bytes has no character boundary to cut at but its start.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return "'" + std::string(word.substr(0, cut)) + "...'";
}

std::string describeToken(std::string_view token) {
    if (token.empty()) {
        return "end of input";
    }
    if (token.front() == '"') {
        return "a string";
    }
    if (token.front() == '-' || (token.front() >= '0' && token.front() <= '9')) {
        return "a number";
    }
    return quote(token);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Messages of nlohmann's parser
//-------------------------------------------------------------------------------------------------

// nlohmann::json's exception id for a number too large for a double.
constexpr int numberOutOfRangeId = 406;

// The parts of a parser message that say what went wrong. From
//   "[json.exception.parse_error.101] parse error at line 2, column 3: syntax error while
//    parsing object - unexpected string literal; expected '}'"
// the context "object"; from "... while parsing value - invalid literal; last read: 'tru'" the
// context "value" and the lexer's complaint "invalid literal".
struct ParserMessage {
    std::string_view context;
    std::string_view lexerError;
    bool endOfInput = false;
};

ParserMessage splitParserMessage(std::string_view what) {
    constexpr std::string_view contextMark = "while parsing ";
    constexpr std::string_view detailMark = " - ";
    constexpr std::string_view lastReadMark = "; last read: '";
    ParserMessage message;
    const std::size_t contextStart = what.find(contextMark);
    if (contextStart == std::string_view::npos) {
        return message;
    }
    what.remove_prefix(contextStart + contextMark.size());
    const std::size_t detailStart = what.find(detailMark);
    if (detailStart == std::string_view::npos) {
        return message;
    }
    message.context = what.substr(0, detailStart);
    const std::string_view detail = what.substr(detailStart + detailMark.size());
    message.endOfInput = detail.starts_with("unexpected end of input");
    if (const std::size_t lastRead = detail.find(lastReadMark);
        lastRead != std::string_view::npos) {
        message.lexerError = detail.substr(0, lastRead);
    }
    return message;
}

// What the parser wanted next, in the words a designer would use.
std::string expectation(std::string_view context) {
    if (context == "object") {
        return "expected ',' or '}' after an object member";
    }
    if (context == "array") {
        return "expected ',' or ']' after an array element";
    }
    if (context == "object key") {
        return "expected a key in double quotes";
    }
    if (context == "object separator") {
        return "expected ':' after the key";
    }
    return "expected a value";
}

bool isUnterminatedString(std::string_view lexerError) {
    // A line break inside a string almost always means its closing quote is missing.
    return lexerError.starts_with("invalid string: missing closing quote") ||
           lexerError.starts_with("invalid string: control character U+000A") ||
           lexerError.starts_with("invalid string: control character U+000D");
}

// Hands the lexer the text one character at a time and counts them, so that each parser event
// can be placed in the text.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, std::size_t& count) : at_(at), count_(&count) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        ++*count_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
    std::size_t* count_;
};

// The child that one pointer token names, with its index among the parent's elements or members.
struct Child {
    const Json* value;
    std::size_t index;
};

// An array index the way JSON pointers write it: decimal digits, no leading zero.
std::optional<std::size_t> arrayIndex(std::string_view token) {
    if (token.empty() || (token.size() > 1 && token.front() == '0')) {
        return std::nullopt;
    }
    std::size_t index = 0;
    const char* end = token.data() + token.size();
    const auto [stop, error] = std::from_chars(token.data(), end, index);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return index;
}

std::optional<Child> findChild(const Json& parent, std::string_view token) {
    if (parent.is_object()) {
        const auto& members = parent.get_ref<const Json::object_t&>();
        const auto member = std::find_if(members.begin(), members.end(),
                                         [&](const auto& m) { return m.first == token; });
        if (member == members.end()) {
            return std::nullopt;
        }
        return Child{&member->second, static_cast<std::size_t>(member - members.begin())};
    }
    if (parent.is_array()) {
        const auto index = arrayIndex(token);
        if (!index || *index >= parent.size()) {
            return std::nullopt;
        }
        return Child{&parent[*index], *index};
    }
    return std::nullopt;
}

std::vector<std::string> referenceTokens(Json::json_pointer pointer) {
    std::vector<std::string> tokens;
    for (; !pointer.empty(); pointer.pop_back()) {
        tokens.push_back(pointer.back());
    }
    std::reverse(tokens.begin(), tokens.end());
    return tokens;
}

} // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Building the value and its positions
//-------------------------------------------------------------------------------------------------

// Receives nlohmann's parser events (under the names its interface requires) and builds the
// value and its positions side by side. A value's line is taken when its event arrives: the lexer
// has then just read the value's last character, and no JSON token spans a line break.
class JsonDocument::Builder {
public:
    Builder(std::string_view text, const LineIndex& lines, const std::size_t& consumed)
        : text_(text), lines_(lines), consumed_(consumed) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const std::string& /*text*/) {
        return add(value);
    }
    bool string(std::string& value) { return add(std::move(value)); }
    // Only binary formats produce this event; the interface requires it all the same.
    bool binary(Json::binary_t& value) { return add(Json::binary(std::move(value))); }
    bool start_object(std::size_t /*size*/) { return open(Json::object()); }
    bool key(std::string& name);
    bool end_object() { return close(); }
    bool start_array(std::size_t /*size*/) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) {
        error_ = syntaxError(position, error);
        return false;
    }

    std::variant<JsonDocument, JsonParseError> result() && {
        if (error_) {
            return *error_;
        }
        return JsonDocument(std::move(root_), std::move(rootPosition_));
    }

private:
    struct Slot {
        Json* value;
        Position* position;
    };

    bool add(Json value) {
        place(std::move(value));
        return true;
    }
    Slot place(Json value);
    bool open(Json container);
    bool close() {
        open_.pop_back();
        return true;
    }
    bool fail(std::size_t offset, std::string message) {
        error_ = lines_.error(offset, std::move(message));
        return false;
    }

    // Where the token just read ends: at its last character or, after a number, which the lexer
    // reads one character past, at the character beside it. Both are on the token's line, as a
    // line break belongs to the line it ends.
    std::size_t lastRead() const { return consumed_ - 1; }
    JsonParseError syntaxError(std::size_t position,
                               const nlohmann::detail::exception& error) const;
    std::optional<std::size_t> trailingComma(std::string_view context, Token found) const;
    std::string complaint(std::string_view context, const std::string& found) const;
    Token wordBefore(std::size_t position) const;

    std::string_view text_;
    const LineIndex& lines_;
    const std::size_t& consumed_;
    Json root_;
    Position rootPosition_;
    bool hasRoot_ = false;
    // The objects and arrays still open, innermost last. Their parents do not change while they
    // are open, so these pointers stay valid.
    std::vector<Slot> open_;
    std::string key_;
    std::optional<JsonParseError> error_;
};

JsonDocument::Builder::Slot JsonDocument::Builder::place(Json value) {
    if (open_.empty()) {
        root_ = std::move(value);
        rootPosition_.line = lines_.line(lastRead());
        hasRoot_ = true;
        return {&root_, &rootPosition_};
    }
    const Slot& parent = open_.back();
    if (parent.value->is_array()) {
        auto& elements = parent.value->get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        parent.position->children.push_back({lines_.line(lastRead()), {}});
        return {&elements.back(), &parent.position->children.back()};
    }
    // The member's position was recorded with its key. The key is known to be new, so the
    // member is appended without the map's search.
    auto& members = parent.value->get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(value));
    return {&members.back().second, &parent.position->children.back()};
}

bool JsonDocument::Builder::open(Json container) {
    if (open_.size() == maxDepth) {
        return fail(lastRead(), "objects and arrays nested deeper than " +
                                    std::to_string(maxDepth) + " levels");
    }
    open_.push_back(place(std::move(container)));
    return true;
}

bool JsonDocument::Builder::key(std::string& name) {
    const Slot& object = open_.back();
    const auto& members = object.value->get_ref<const Json::object_t&>();
    const std::size_t closingQuote = lastRead();
    if (const auto first = members.find(name); first != members.end()) {
        const int firstLine =
            object.position->children[static_cast<std::size_t>(first - members.begin())].line;
        return fail(tokenAt(text_, closingQuote).start, "duplicate key " + Json(name).dump() +
                                                            " (first on line " +
                                                            std::to_string(firstLine) + ")");
    }
    object.position->children.push_back({lines_.line(closingQuote), {}});
    key_ = std::move(name);
    return true;
}

// `position` counts the characters the lexer took, the offending one included.
JsonParseError JsonDocument::Builder::syntaxError(std::size_t position,
                                                  const nlohmann::detail::exception& error) const {
    const std::size_t last = position - 1;
    if (error.id == numberOutOfRangeId) {
        const Token number = tokenAt(text_, last);
        return lines_.error(number.start,
                            "number " + std::string(textOf(text_, number)) + " is out of range");
    }
    const ParserMessage message = splitParserMessage(error.what());
    if (message.lexerError.starts_with("invalid literal")) {
        const Token word = wordBefore(position);
        return lines_.error(word.start, complaint(message.context, quote(textOf(text_, word))));
    }
    if (message.lexerError.starts_with("invalid number")) {
        const Token word = wordBefore(position);
        return lines_.error(word.start, "invalid number " + quote(textOf(text_, word)));
    }
    if (isUnterminatedString(message.lexerError)) {
        const Token string = tokenAt(text_, std::min(last, text_.size() - 1));
        return lines_.error(string.start, "unterminated string (missing closing '\"')");
    }
    if (!message.lexerError.empty()) {
        return lines_.error(std::min(last, text_.size()), std::string(message.lexerError));
    }
    if (message.endOfInput && !hasRoot_) {
        return lines_.error(endOfContent(text_), "the file is empty; expected a JSON value");
    }
    if (message.endOfInput) {
        return lines_.error(endOfContent(text_), complaint(message.context, "end of input"));
    }
    const Token found = tokenAt(text_, last);
    if (const auto comma = trailingComma(message.context, found)) {
        return lines_.error(*comma,
                            "trailing ',' before '" + std::string(textOf(text_, found)) + "'");
    }
    return lines_.error(found.start,
                        complaint(message.context, describeToken(textOf(text_, found))));
}

// A '}' where a key must come, or a ']' where an element must come, can only follow a comma.
std::optional<std::size_t> JsonDocument::Builder::trailingComma(std::string_view context,
                                                                Token found) const {
    const std::string_view token = textOf(text_, found);
    const bool inArray = !open_.empty() && open_.back().value->is_array();
    if (!(context == "object key" && token == "}") &&
        !(context == "value" && inArray && token == "]")) {
        return std::nullopt;
    }
    std::size_t comma = found.start - 1;
    while (isSpace(text_[comma])) {
        --comma;
    }
    return comma;
}

// What the parser wanted and what it found instead.
std::string JsonDocument::Builder::complaint(std::string_view context,
                                             const std::string& found) const {
    if (context == "value" && hasRoot_ && open_.empty()) {
        return "expected the end of the file after the root value, found " + found;
    }
    return expectation(context) + ", found " + found;
}

// The bad word the lexer gave up on at `position`. It gives up either inside the word or on the
// character just after it.
Token JsonDocument::Builder::wordBefore(std::size_t position) const {
    std::size_t last = position - 1;
    if (last >= text_.size() || endsWord(text_[last])) {
        --last;
    }
    return tokenAt(text_, last);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] JsonDocument
//-------------------------------------------------------------------------------------------------

std::variant<JsonDocument, JsonParseError> JsonDocument::parse(std::string_view text) {
    const LineIndex lines(text);
    // The lexer takes a NUL byte for the end of the text and would ignore whatever follows.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return lines.error(nul, "NUL byte in the file; expected UTF-8 text");
    }
    std::size_t consumed = 0;
    Builder builder(text, lines, consumed);
    Json::sax_parse(CountingIterator(text.data(), consumed),
                    CountingIterator(text.data() + text.size(), consumed), &builder);
    return std::move(builder).result();
}

// Follows the tokens that `nextToken` gives as far as they lead.
template <class NextToken> int JsonDocument::lineAlong(NextToken nextToken) const {
    const Json* value = &root_;
    const Position* position = &position_;
    for (std::string_view token; nextToken(token);) {
        const auto child = findChild(*value, token);
        if (!child) {
            break;
        }
        value = child->value;
        position = &position->children[child->index];
    }
    return position->line;
}

int JsonDocument::lineOf(const Json::json_pointer& pointer) const {
    const std::vector<std::string> tokens = referenceTokens(pointer);
    size_t next = 0;
    return lineAlong([&](std::string_view& token) {
        if (next == tokens.size()) {
            return false;
        }
        token = tokens[next++];
        return true;
    });
}

// The loader asks for the line of every object, component and field it reads: pointers without
// escapes are walked in place, with no pointer object and no token strings made.
int JsonDocument::lineOf(std::string_view pointer) const {
    if ((!pointer.empty() && pointer.front() != '/') ||
        pointer.find('~') != std::string_view::npos) {
        // Escaped tokens, or text that is not a pointer, which the pointer type refuses.
        return lineOf(Json::json_pointer(std::string(pointer)));
    }
    return lineAlong([&](std::string_view& token) {
        if (pointer.empty()) {
            return false;
        }
        pointer.remove_prefix(1);
        token = pointer.substr(0, pointer.find('/'));
        pointer.remove_prefix(token.size());
        return true;
    });
}

std::string describeType(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::boolean:
        return "true/false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::binary:
        return "binary data";
    case Json::value_t::discarded:
        return "a discarded value";
    }
    return "a value";
}

} // namespace engine
