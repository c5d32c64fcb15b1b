/*
 * Renders characters with FreeType on demand and packs their coverage into one GL texture. A glyph
 * request first looks in the cache; on a miss it sets the face's size, renders into FreeType's
 * single glyph slot, finds room at the pen and uploads the bitmap there. The pen fills rows from
 * left to right and top to bottom, and a full texture is wiped together with the cache, so the two
 * stay in step. A GL context must be current from construction to destruction. When no font loads,
 * the texture still exists with its solid block, and glyph requests give null.
 */
#include "engine/platform/desktop/font_atlas.h"

#include "engine/core/log.h"

#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace engine {

namespace {

FT_Face faceOf(void* face) {
    return static_cast<FT_Face>(face);
}

// Packs the three properties that change a bitmap into separate bits: bold in bit 63, the size
// from bit 32, the code point below. A bold 'A' at 20 pixels is 1 << 63 | 20 << 32 | 65, so it
// cannot meet the regular one.
uint64_t glyphKey(char32_t codepoint, int pixelSize, bool bold) {
    return (static_cast<uint64_t>(bold) << 63) | (static_cast<uint64_t>(pixelSize) << 32) |
           codepoint;
}

// FreeType's 26.6 fixed point: 64 to a pixel.
FT_Pos boldStrength(int pixelSize) {
    // A twentieth of the size in 1/64 pixels: 20 pixels give 20 * 64 / 20 = 64, one whole pixel.
    return static_cast<FT_Pos>(pixelSize) * 64 / 20;
}

bool loadGlyph(FT_Face face, char32_t codepoint, int pixelSize, bool bold) {
    if (!bold) {
        return FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0;
    }
    // Emboldening works on the outline, so embedded bitmaps are refused and rendering waits until
    // the outline has been thickened.
    if (FT_Load_Char(face, codepoint, FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_Outline_Embolden(&face->glyph->outline, boldStrength(pixelSize));
    // The pen has to move on by the added thickness too, or bold letters would crowd each other.
    face->glyph->advance.x += boldStrength(pixelSize);
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

} // namespace

std::filesystem::path findFontFile() {
    std::error_code ec;
    if (const char* chosen = std::getenv("CONVOY_FONT"); chosen != nullptr && *chosen != '\0') {
        // A file named in the environment is final: if it is not a regular file the result is
        // empty, and the system's places are not tried.
        return std::filesystem::is_regular_file(chosen, ec) ? std::filesystem::path(chosen)
                                                            : std::filesystem::path();
    }
    for (const char* candidate :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
          "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"}) {
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

// Needs i < text.size(), and moves i by at least one byte, so a loop over broken text still ends.
char32_t nextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) {
        return lead;
    }
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    // A stray continuation byte or a sequence cut off by the end of the text uses up its lead byte
    // alone.
    if (extra < 0 || i + static_cast<size_t>(extra) > text.size()) {
        return U'\uFFFD';
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F and 0x07 for one, two and three following
    // bytes. For the bytes C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const unsigned char next = byte(i);
        // i stays on the offending byte, so the next call reads it as a lead of its own.
        if ((next & 0xC0) != 0x80) {
            return U'\uFFFD';
        }
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

FontAtlas::FontAtlas(Log& log) : log_(log) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    clearAtlas();

    const auto file = findFontFile();
    FT_Library library = nullptr;
    if (file.empty()) {
        log_.warning("no DejaVu Sans font on this system (Debian: fonts-dejavu-core; or set "
                     "CONVOY_FONT to a .ttf file); texts are not drawn");
        return;
    }
    if (FT_Init_FreeType(&library) != 0) {
        log_.warning("FreeType does not start; texts are not drawn");
        return;
    }
    library_ = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        log_.warning("the font " + file.string() + " cannot be read; texts are not drawn");
        return;
    }
    face_ = face;
}

FontAtlas::~FontAtlas() {
    // The face belongs to the library, so it goes first.
    if (face_ != nullptr) {
        FT_Done_Face(faceOf(face_));
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(library_));
    }
    glDeleteTextures(1, &texture_);
}

// Empty but for the solid block in the corner.
void FontAtlas::clearAtlas() {
    std::vector<uint8_t> zero(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            zero[static_cast<size_t>(y * kAtlasSize + x)] = 255;
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    zero.data());
    glyphs_.clear();
    // The pen starts to the right of the 4 by 4 block, and the row counts as 6 high, so the next
    // row begins at y = 7, below the block.
    penX_ = 6;
    penY_ = 0;
    rowHeight_ = 6;
}

bool FontAtlas::setSize(int pixelSize) {
    // The size is state of the face, shared by ascent() and glyph(); remembering it saves a
    // FreeType call for runs of text in one size.
    if (currentSize_ == pixelSize) {
        return true;
    }
    if (FT_Set_Pixel_Sizes(faceOf(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        return false;
    }
    currentSize_ = pixelSize;
    return true;
}

float FontAtlas::ascent(int pixelSize) {
    if (face_ == nullptr || !setSize(pixelSize)) {
        return static_cast<float>(pixelSize) * 0.8f;
    }
    return static_cast<float>(faceOf(face_)->size->metrics.ascender) / 64.0f;
}

// The pointer refers to the cache entry: later insertions leave it valid, but a wipe of the atlas
// ends it, and that can happen in any call that misses the cache.
const Glyph* FontAtlas::glyph(char32_t codepoint, int pixelSize, bool bold) {
    if (face_ == nullptr || pixelSize <= 0 || pixelSize > 256) {
        return nullptr;
    }
    const uint64_t key = glyphKey(codepoint, pixelSize, bold);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return &it->second;
    }
    FT_Face face = faceOf(face_);
    if (!setSize(pixelSize) || !loadGlyph(face, codepoint, pixelSize, bold)) {
        return nullptr;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // One texel is left free after each glyph and row, so linear filtering does not pick up a
    // neighbour's edge.
    if (penX_ + w + 1 >= kAtlasSize) {
        penX_ = 0;
        penY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    if (penY_ + h + 1 >= kAtlasSize) {
        clearAtlas();
        return glyph(codepoint, pixelSize, bold);
    }
    if (w > 0 && h > 0) {
        scratch_.resize(static_cast<size_t>(w * h));
        for (int row = 0; row < h; ++row) {
            // FreeType's rows may be padded to a pitch wider than the glyph, so they are packed
            // tightly before the upload.
            const unsigned char* src = bitmap.buffer + row * bitmap.pitch;
            std::copy(src, src + w, scratch_.begin() + row * w);
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, w, h, GL_RED, GL_UNSIGNED_BYTE,
                        scratch_.data());
    }
    Glyph g;
    constexpr auto size = static_cast<float>(kAtlasSize);
    g.uvMin = {static_cast<float>(penX_) / size, static_cast<float>(penY_) / size};
    g.uvMax = {static_cast<float>(penX_ + w) / size, static_cast<float>(penY_ + h) / size};
    g.size = {static_cast<float>(w), static_cast<float>(h)};
    g.bearing = {static_cast<float>(face->glyph->bitmap_left),
                 static_cast<float>(face->glyph->bitmap_top)};
    g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    penX_ += w + 1;
    rowHeight_ = std::max(rowHeight_, h);
    return &glyphs_.emplace(key, g).first->second;
}

} // namespace engine
