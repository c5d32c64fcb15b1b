#pragma once
// Glyphs of one font face, rendered by FreeType at the pixel sizes asked for and packed into one
// coverage texture, which also holds a solid block for plain shapes (uv solidUv()), so the whole
// UI draws from one texture. When the atlas is full it starts again empty.
//
// The face is DejaVu Sans (Debian's fonts-dejavu-core), found on the system; $CONVOY_FONT names
// another file. Without a font, texts are not drawn and one line says why.

#include "engine/platform/desktop/gl.h"

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Log;

struct Glyph {
    // In the atlas, 0..1; top-left and bottom-right of the bitmap.
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    // Bitmap size, and its place from the pen on the baseline (y up), in pixels.
    glm::vec2 size{0.0f};
    glm::vec2 bearing{0.0f};
    float advance = 0.0f;
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;

    FontAtlas(Log& log);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool hasFont() const { return face_ != nullptr; }
    GLuint texture() const { return texture_; }
    glm::vec2 solidUv() const { return {1.5f / kAtlasSize, 1.5f / kAtlasSize}; }

    // Null when there is no font, or the face has no such character. A bold glyph is the face's
    // outline thickened by a twentieth of the size, and wider by as much.
    const Glyph* glyph(char32_t codepoint, int pixelSize, bool bold = false);
    // Distance from the baseline to the top of the tallest letters, and between lines.
    float ascent(int pixelSize);
    float lineHeight(int pixelSize) const { return static_cast<float>(pixelSize) * 1.2f; }

private:
    void clearAtlas();
    bool setSize(int pixelSize);

    Log& log_;
    void* library_ = nullptr;
    // FT_Face, kept opaque so the header needs no FreeType.
    void* face_ = nullptr;
    int currentSize_ = 0;
    GLuint texture_ = 0;
    int penX_ = 0;
    int penY_ = 0;
    int rowHeight_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> scratch_;
};

// The font file found on the system, or empty.
std::filesystem::path findFontFile();

// The next code point of UTF-8 text at `i`, which moves past it; U+FFFD for a bad sequence.
char32_t nextCodepoint(std::string_view text, size_t& i);

} // namespace engine
