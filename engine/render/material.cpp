/*
 * Stores a material's named numbers and vectors and builds materials from JSON files. The values
 * sit in plain lists searched by name: setters overwrite an entry or append a new one, and getters
 * fall back to zero. readMaterialFile() loads and parses the text, then MaterialFileReader applies
 * each key through the material's setters. Problems are added to the caller's error list, and the
 * reader carries on past a bad key, so one run reports all it finds; a single error still means no
 * material is returned.
 */
#include "engine/render/material.h"

#include "engine/data/bounded_file.h"
#include "engine/data/json_document.h"

#include <algorithm>
#include <variant>

namespace engine {

namespace {

// A linear search that returns end() when no entry has the name. This overload gives the setters
// an iterator they can write through; the const one below serves the getters.
template <class P> auto findNamed(std::vector<P>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [name](const P& p) { return p.name == name; });
}

template <class P> auto findNamed(const std::vector<P>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [name](const P& p) { return p.name == name; });
}

} // namespace

// An unset name reads as 0, the same as a stored 0; Material::hasFloat() tells the two apart.
float MaterialValues::getFloat(std::string_view name) const {
    const auto it = findNamed(floats, name);
    return it != floats.end() ? it->value : 0.0f;
}

glm::vec4 MaterialValues::getVector(std::string_view name) const {
    const auto it = findNamed(vectors, name);
    return it != vectors.end() ? it->value : glm::vec4(0.0f);
}

// Throws before anything is stored, so a refused count leaves the old one in place. The file
// reader checks its range first and reports a bad count as an error line instead.
void Material::setPasses(int passes) {
    if (passes < 1) {
        throw std::invalid_argument("material '" + name() +
                                    "': a material has at least 1 pass, not " +
                                    std::to_string(passes));
    }
    values_.passes = passes;
}

// Overwriting in place keeps each name in the list once. That matters because findNamed() stops at
// the first match, so a second entry of the same name would never be read.
void Material::setFloat(std::string_view name, float value) {
    if (auto it = findNamed(values_.floats, name); it != values_.floats.end()) {
        it->value = value;
        return;
    }
    values_.floats.push_back({std::string(name), value});
}

bool Material::hasFloat(std::string_view name) const {
    return findNamed(values_.floats, name) != values_.floats.end();
}

void Material::setVector(std::string_view name, glm::vec4 value) {
    if (auto it = findNamed(values_.vectors, name); it != values_.vectors.end()) {
        it->value = value;
        return;
    }
    values_.vectors.push_back({std::string(name), value});
}

bool Material::hasVector(std::string_view name) const {
    return findNamed(values_.vectors, name) != values_.vectors.end();
}

// Gives the very object the reference points to, not a copy, so a change shows wherever that
// material is shared. An unset reference throws instead of being dereferenced.
Material& editShared(const AssetRef<Material>& material) {
    if (!material) {
        throw MissingReference("missing reference: a material that is not set");
    }
    // Every Material is made as a changeable object (by a provider, by code, or as a renderer's
    // copy); only the library's lookups hand it out as const.
    return const_cast<Material&>(*material);
}

// [SECTION] Material files

namespace {

// Both bounds are inclusive: sizes 3 and 4 accept [r, g, b] and [r, g, b, a]. Anything but an
// array fails at the first test.
bool isNumbers(const Json& j, size_t minSize, size_t maxSize) {
    return j.is_array() && j.size() >= minSize && j.size() <= maxSize &&
           std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}

// Accepts "#rrggbb" (7 characters) and "#rrggbbaa" (9). All digits are checked before any
// conversion, so std::stoi below cannot throw, and `out` is left untouched on failure.
bool readHexColour(const std::string& s, Colour& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return false;
    }
    // Reads the two hex digits at `at` as 0..1. For "#ff8000", byte(1) is 255 / 255 = 1, byte(3)
    // is 128 / 255, about 0.5, and byte(5) is 0.
    const auto byte = [&s](size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
}

// Turns one parsed document into a material. A reader serves one read(), since ok_ is never set
// back to true, and it keeps references to the document and the error list, which must outlive it.
class MaterialFileReader {
public:
    MaterialFileReader(std::string file, const JsonDocument& doc, std::vector<std::string>& errors)
        : file_(std::move(file)), doc_(doc), errors_(errors) {}

    std::unique_ptr<Material> read() {
        const Json& root = doc_.root();
        if (!root.is_object()) {
            // The empty pointer names the whole document, as there is no key to point at.
            error("", "(file)",
                  "expected an object {\"shader\": ..., \"floats\": {...}}, found " +
                      describeType(root));
            return nullptr;
        }
        auto material = std::make_unique<Material>();
        // A key the file leaves out calls no setter, so the new material keeps its default for it.
        for (const auto& [key, value] : root.items()) {
            readKey(*material, key, value);
        }
        // Decided only after every key has been read, so that all mistakes are in the list; a
        // partly read material is never handed out.
        return ok_ ? std::move(material) : nullptr;
    }

private:
    void readKey(Material& m, const std::string& key, const Json& v) {
        const std::string at = "/" + token(key);
        if (key == "shader") {
            if (expect(v.is_string(), at, key, "a string", v)) {
                m.setShader(v.get<std::string>());
            }
        } else if (key == "passes") {
            // The type is tested first because get() throws on a value that is not a number. A
            // count written as 2.0 is refused, as JSON reads it as a float.
            const bool good =
                v.is_number_integer() && v.get<int64_t>() >= 1 && v.get<int64_t>() <= 64;
            if (expect(good, at, key, "a whole number of passes from 1 to 64", v)) {
                m.setPasses(v.get<int>());
            }
        } else if (key == "colour") {
            readColour(m, v, at);
        } else if (key == "texture") {
            if (expect(v.is_string(), at, key, "a string", v)) {
                m.setTexture(v.get<std::string>());
            }
        } else if (key == "textureOffset") {
            if (expect(isNumbers(v, 2, 2), at, key, "a vector [x, y]", v)) {
                m.setTextureOffset({v[0].get<float>(), v[1].get<float>()});
            }
        } else if (key == "textureScale") {
            if (expect(isNumbers(v, 2, 2), at, key, "a vector [x, y]", v)) {
                m.setTextureScale({v[0].get<float>(), v[1].get<float>()});
            }
        } else if (key == "floats") {
            readFloats(m, v, at);
        } else if (key == "vectors") {
            readVectors(m, v, at);
        } else {
            // An unknown key fails the file, so a misspelt setting is noticed rather than silently
            // ignored.
            error(at, key,
                  "unknown key; a material has shader, passes, colour, texture, textureOffset, "
                  "textureScale, floats and vectors");
        }
    }

    void readColour(Material& m, const Json& v, const std::string& at) {
        Colour c;
        if (isNumbers(v, 3, 4)) {
            c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                 v.size() > 3 ? v[3].get<float>() : 1.0f};
            m.setColour(c);
        } else if (v.is_string() && readHexColour(v.get<std::string>(), c)) {
            m.setColour(c);
        } else {
            // Neither form matched; passing false simply uses expect() to word the error.
            expect(false, at, "colour", "a colour [r, g, b] or [r, g, b, a] (0..1) or \"#rrggbb\"",
                   v);
        }
    }

    void readFloats(Material& m, const Json& v, const std::string& at) {
        if (!expect(v.is_object(), at, "floats", "an object {\"_Name\": number}", v)) {
            return;
        }
        for (const auto& [name, value] : v.items()) {
            // A bad entry is reported under its own line and skipped, while the entries after it
            // are still read.
            if (expect(value.is_number(), at + "/" + token(name), "floats." + name, "a number",
                       value)) {
                m.setFloat(name, value.get<float>());
            }
        }
    }

    void readVectors(Material& m, const Json& v, const std::string& at) {
        if (!expect(v.is_object(), at, "vectors", "an object {\"_Name\": [x, y, z, w]}", v)) {
            return;
        }
        for (const auto& [name, value] : v.items()) {
            if (!expect(isNumbers(value, 2, 4), at + "/" + token(name), "vectors." + name,
                        "a vector of 2 to 4 numbers", value)) {
                continue;
            }
            // Components the file leaves out stay 0: [1, 2] becomes (1, 2, 0, 0). A colour
            // differs, as its missing alpha becomes 1.
            glm::vec4 out(0.0f);
            for (size_t i = 0; i < value.size(); ++i) {
                out[static_cast<glm::length_t>(i)] = value[i].get<float>();
            }
            m.setVector(name, out);
        }
    }

    // Returns `good` unchanged, so a caller can report a mismatch and guard its setter in one
    // condition.
    bool expect(bool good, const std::string& at, const std::string& field, const char* what,
                const Json& found) {
        if (!good) {
            error(at, field, std::string("expected ") + what + ", found " + describeType(found));
        }
        return good;
    }

    // Every problem found by the reader must pass through here, because clearing ok_ is what makes
    // read() return null. The pointer serves to find the line in the file.
    void error(const std::string& pointer, const std::string& field, const std::string& what) {
        ok_ = false;
        errors_.push_back(file_ + ":" + std::to_string(doc_.lineOf(pointer)) + ": " + field + ": " +
                          what);
    }

    // A JSON pointer token: property names may hold '/' or '~'.
    static std::string token(const std::string& key) {
        std::string out;
        for (char c : key) {
            // Each character is escaped once, in a single pass, so the '~' of an added "~1" is not
            // escaped again: "a/b" becomes "a~1b" and "a~b" becomes "a~0b".
            out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        }
        return out;
    }

    std::string file_;
    const JsonDocument& doc_;
    std::vector<std::string>& errors_;
    bool ok_ = true;
};

} // namespace

// Returns null after adding at least one error, whether the file could not be read within
// kDataFileLimit, did not parse, or held a bad setting. Errors already in the list are kept, so
// one list can serve many files.
std::unique_ptr<Material> readMaterialFile(const std::filesystem::path& file,
                                           std::vector<std::string>& errors) {
    std::string error;
    const auto text = readBoundedFile(file, kDataFileLimit, error);
    if (!text) {
        errors.push_back(error);
        return nullptr;
    }
    auto parsed = JsonDocument::parse(*text);
    if (auto* e = std::get_if<JsonParseError>(&parsed)) {
        errors.push_back(file.string() + ":" + std::to_string(e->line) + ": " + e->message);
        return nullptr;
    }
    return MaterialFileReader(file.string(), std::get<JsonDocument>(parsed), errors).read();
}

} // namespace engine
