/*
 * Loads a JSON data file and gives its readers typed checks on the values inside. AssetFile::read
 * bounds the size and parses; a reader then walks down from root(), extending a JSON pointer with
 * assetPointer at each step and passing it to the checks. A check that fails throws an
 * AssetFileError carrying that pointer, and describe on the same file turns it into a line number
 * and a readable path.
 */
#include "engine/data/asset_file.h"

#include "engine/core/file_name.h"
#include "engine/data/bounded_file.h"

#include <cmath>
#include <sstream>

namespace engine {

namespace {

// Stream output gives six significant digits without trailing zeros: 6.0f becomes "6", where
// std::to_string would give "6.000000".
std::string formatNumber(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// "/tracks/1/keys/0/time" as a designer reads it: "tracks[1].keys[0].time".
std::string readablePath(const std::string& pointer) {
    std::string out;
    // Starts past the leading '/', so the empty pointer of the root skips the loop and comes out
    // as "(file)".
    size_t start = 1;
    while (start <= pointer.size()) {
        size_t end = pointer.find('/', start);
        if (end == std::string::npos) {
            end = pointer.size();
        }
        std::string token = pointer.substr(start, end - start);
        // The search resumes after the character just put in, so "~01" becomes "~1" and is not
        // unescaped again to "/".
        for (size_t i = token.find('~'); i != std::string::npos; i = token.find('~', i + 1)) {
            token.replace(i, 2, token.compare(i, 2, "~1") == 0 ? "/" : "~");
        }
        const bool index =
            !token.empty() && token.find_first_not_of("0123456789") == std::string::npos;
        if (index) {
            out += "[" + token + "]";
        } else {
            out += (out.empty() ? "" : ".") + token;
        }
        start = end + 1;
    }
    return out.empty() ? "(file)" : out;
}

[[noreturn]] void expected(const AssetJson& v, const std::string& at, const std::string& what) {
    throw AssetFileError(at, "expected " + what + ", found " + describeType(v));
}

} // namespace

std::optional<AssetFile> AssetFile::read(const std::filesystem::path& file, std::string& error) {
    const auto text = readBoundedFile(file, kDataFileLimit, error);
    if (!text) {
        return std::nullopt;
    }
    auto parsed = JsonDocument::parse(*text);
    if (auto* e = std::get_if<JsonParseError>(&parsed)) {
        error = file.string() + ":" + std::to_string(e->line) + ": " + e->message;
        return std::nullopt;
    }
    return AssetFile(file, std::move(std::get<JsonDocument>(parsed)));
}

std::string AssetFile::describe(const AssetFileError& error) const {
    // The line is looked up by the raw pointer; if its last part is absent from the document,
    // lineOf stops at the nearest parent that exists.
    return file_.string() + ":" + std::to_string(document_.lineOf(error.pointer())) + ": " +
           readablePath(error.pointer()) + ": " + error.what();
}

std::filesystem::path findAssetFile(const std::filesystem::path& assetsDir, std::string_view folder,
                                    std::string_view name) {
    if (assetsDir.empty() || !isPlainFileName(name)) {
        return {};
    }
    auto file = assetsDir / folder / (std::string(name) + ".json");
    std::error_code ec;
    // With an error code, a failed lookup gives false and so an empty path, where the other
    // overload would throw.
    return std::filesystem::is_regular_file(file, ec) ? file : std::filesystem::path();
}

std::string assetPointer(const std::string& at, std::string_view key) {
    std::string out = at + "/";
    for (char c : key) {
        // Escapes in one pass, so the '~' of an escape is not escaped again: "a/b" becomes "a~1b".
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return out;
}

std::string assetPointer(const std::string& at, size_t index) {
    return at + "/" + std::to_string(index);
}

const AssetJson& assetObject(const AssetJson& v, const std::string& at,
                             std::initializer_list<std::string_view> allowed) {
    if (!v.is_object()) {
        expected(v, at, "an object");
    }
    for (const auto& [key, value] : v.items()) {
        bool known = false;
        std::string names;
        for (std::string_view name : allowed) {
            known = known || key == name;
            names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        }
        if (!known) {
            throw AssetFileError(assetPointer(at, key), "unknown key; expected one of " + names);
        }
    }
    return v;
}

const AssetJson& assetMember(const AssetJson& object, std::string_view key, const std::string& at) {
    const auto it = object.find(key);
    if (it == object.end()) {
        // An absent member has no line of its own, so the error points to the object that lacks
        // it.
        throw AssetFileError(at, "\"" + std::string(key) + "\" is missing");
    }
    return *it;
}

const AssetJson& assetArray(const AssetJson& v, const std::string& at) {
    if (!v.is_array()) {
        expected(v, at, "a list");
    }
    return v;
}

float assetNumber(const AssetJson& v, const std::string& at) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        expected(v, at, "a number");
    }
    return v.get<float>();
}

float assetNumber(const AssetJson& v, const std::string& at, float min, float max) {
    // This call has already refused NaN, which would pass both comparisons below; min and max
    // themselves are allowed.
    const float n = assetNumber(v, at);
    if (n < min || n > max) {
        throw AssetFileError(at, "expected a number from " + formatNumber(min) + " to " +
                                     formatNumber(max) + ", found " + formatNumber(n));
    }
    return n;
}

bool assetBool(const AssetJson& v, const std::string& at) {
    if (!v.is_boolean()) {
        expected(v, at, "true/false");
    }
    return v.get<bool>();
}

const std::string& assetString(const AssetJson& v, const std::string& at) {
    if (!v.is_string()) {
        expected(v, at, "a string");
    }
    // A reference into the parsed document, not a copy: it must not outlive the value it came
    // from.
    return v.get_ref<const std::string&>();
}

glm::vec3 assetVector3(const AssetJson& v, const std::string& at) {
    if (!v.is_array() || v.size() != 3) {
        expected(v, at, "a list of 3 numbers [x, y, z]");
    }
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        // Passing the item's own pointer makes a bad y in "/position" read as "position[1]".
        out[i] = assetNumber(v[static_cast<size_t>(i)], assetPointer(at, static_cast<size_t>(i)));
    }
    return out;
}

} // namespace engine
