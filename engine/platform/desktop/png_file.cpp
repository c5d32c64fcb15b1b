/*
 * Writes and reads PNG files of 8-bit RGBA pixels, with zlib doing the compression and the
 * checksums. Writing puts a filter byte before each row, compresses the rows as one block and
 * wraps it in chunks. Reading goes the other way: it walks the chunks, joins the image data,
 * unpacks it and undoes each row's filter from the top down, since a row may be predicted from the
 * one above it.
 */
#include "engine/platform/desktop/png_file.h"

#include "engine/data/bounded_file.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <zlib.h>

namespace engine {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG numbers are stored with the highest byte first, whatever the machine's order: 1280 (0x500)
// becomes 00 00 05 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Appends one chunk: data length, type, data, checksum. The length counts the data alone, so an
// empty chunk still takes 12 bytes.
void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, which is why `start` is taken
    // after the length is written.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

// A row's filter predicts each byte from the one a pixel to its left (a), above (b) and above
// left (c); the file holds the differences. Rows written by image editors use all five.
bool unfilterRow(uint8_t filter, const uint8_t* in, uint8_t* out, const uint8_t* above,
                 size_t length) {
    // Bytes in one RGBA pixel, so each channel is predicted from the same channel of its
    // neighbour.
    constexpr size_t kPixel = 4;
    for (size_t i = 0; i < length; ++i) {
        // Taken from `out`, not `in`: the prediction uses bytes already restored, so a row has to
        // be undone from left to right. Neighbours outside the image count as 0.
        const int a = i >= kPixel ? out[i - kPixel] : 0;
        const int b = above != nullptr ? above[i] : 0;
        const int c = i >= kPixel && above != nullptr ? above[i - kPixel] : 0;
        int predicted = 0;
        switch (filter) {
        case 0:
            break;
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) / 2;
            break;
        // The neighbour closest to a + b - c wins, and ties go to a, then b. With a = 100, b = 50
        // and c = 60, p is 90, the distances are 10, 40 and 30, and a is chosen.
        case 4: {
            const int p = a + b - c;
            const int pa = std::abs(p - a);
            const int pb = std::abs(p - b);
            const int pc = std::abs(p - c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
        }
        default:
            return false;
        }
        // The sum wraps at 256, as the format requires: a difference of 250 on a prediction of 10
        // gives 260, stored as 4.
        out[i] = static_cast<uint8_t>(in[i] + predicted);
    }
    return true;
}

} // namespace

bool writePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgba, std::string& error) {
    const size_t row = static_cast<size_t>(width) * 4;
    // The pixels must match the size exactly, as the row copies below rely on it: a 2 x 2 image
    // needs 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != row * static_cast<size_t>(height)) {
        error = file.string() + ": no image to write";
        return false;
    }
    // Each row starts with its filter type, 0 (none).
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto* begin = rgba.data() + static_cast<size_t>(y) * row;
        raw.insert(raw.end(), begin, begin + row);
    }
    // The largest size the compressed data can take. compress2 receives it as the room available
    // and replaces it with the size used, to which `packed` is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        error = file.string() + ": cannot compress the image";
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    // 8 bits a channel, colour type 6 (RGBA), deflate, no filter method, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});

    std::vector<uint8_t> out(kSignature.begin(), kSignature.end());
    // The format wants the header first and the end marker last.
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(out.data()),
                 static_cast<std::streamsize>(out.size()));
    // The last bytes reach the file only when it is closed, and that too can fail.
    stream.close();
    if (!stream) {
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

std::optional<RgbaImage> readPng(const std::filesystem::path& file, std::string& error) {
    // An image of the largest screens fits well within the limit of scene files.
    const auto text = readBoundedFile(file, kSceneFileLimit, error);
    if (!text) {
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes(text->begin(), text->end());
    if (bytes.size() < kSignature.size() ||
        std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) {
        error = file.string() + ": not a PNG file";
        return std::nullopt;
    }
    RgbaImage image;
    std::vector<uint8_t> packed;
    // 12 is the size of a chunk without data: 4 bytes each for length, type and checksum. The
    // header, with 13 bytes of data, therefore moves `at` on by 25.
    for (size_t at = kSignature.size(); at + 12 <= bytes.size();) {
        const uint32_t length = get32(&bytes[at]);
        // A chunk said to run past the end of the file ends the walk; whether the data gathered so
        // far is enough is decided when it is unpacked.
        if (at + 12 + length > bytes.size()) {
            break;
        }
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            image.width = static_cast<int>(get32(data));
            image.height = static_cast<int>(get32(data + 4));
            // Bytes 8, 9 and 12 of the header are the bit depth, the colour type (6 is RGBA) and
            // the interlace method.
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) {
                error = file.string() + ": only 8-bit RGBA, not interlaced, is read";
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            // An encoder may split the compressed stream over several of these chunks, so they are
            // joined before unpacking.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    const size_t row = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw((row + 1) * static_cast<size_t>(image.height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The unpacked data must fill `raw` exactly, one filter byte and one row of pixels per line:
    // 18 bytes for a 2 x 2 image. A file without a header chunk leaves the width at 0 and is
    // refused here as well.
    if (image.width <= 0 ||
        uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size()) {
        error = file.string() + ": the image data is damaged";
        return std::nullopt;
    }
    image.pixels.resize(row * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (row + 1)];
        uint8_t* out = &image.pixels[static_cast<size_t>(y) * row];
        // The row above is read from the restored pixels, not from `raw`; the first row has none
        // and passes null.
        if (!unfilterRow(line[0], line + 1, out, y > 0 ? out - row : nullptr, row)) {
            error = file.string() + ": row " + std::to_string(y) + " has an unknown filter";
            return std::nullopt;
        }
    }
    return image;
}

} // namespace engine
