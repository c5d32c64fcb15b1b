#pragma once
// PNG files of 8-bit RGBA pixels, rows from the top: screenshots, and the tests that read them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // width × height × 4 bytes, rows from the top.
    std::vector<uint8_t> pixels;
};

// False, with `error` naming the file, when it cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgba, std::string& error);
// Reads 8-bit RGBA, not interlaced, with any of the row filters (what writePng and image editors
// write); null, with `error`, otherwise.
std::optional<RgbaImage> readPng(const std::filesystem::path& file, std::string& error);

} // namespace engine
