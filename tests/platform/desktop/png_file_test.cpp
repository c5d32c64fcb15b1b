// Screenshot files: what is written reads back pixel for pixel; damaged files are refused.

#include "engine/platform/desktop/png_file.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Writes a small image with writePng, reads it back with readPng and compares size and bytes, so a
// fault in either direction shows.
TEST(PngFile, PixelsReadBackAsWritten) {
    testing_support::TempDir dir;
    std::vector<uint8_t> rgba;
    // Six pixels of four bytes each: red runs 0, 40 up to 200, which still fits a byte, and blue
    // falls from 255 to 250. No two pixels are alike, so swapped pixels, rows or channels fail the
    // comparison.
    for (int i = 0; i < 3 * 2; ++i) {
        rgba.insert(rgba.end(),
                    {static_cast<uint8_t>(i * 40), 7, static_cast<uint8_t>(255 - i), 255});
    }
    std::string error;
    ASSERT_TRUE(engine::writePng(dir.path() / "a.png", 3, 2, rgba, error)) << error;
    const auto image = engine::readPng(dir.path() / "a.png", error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, rgba);
}

// Two pixels a row, four rows, filtered in turn by Sub, Up, Average and Paeth, as image editors
// write them (a sprite a designer saves).
TEST(PngFile, FilteredRowsReadAsTheirPixels) {
    const unsigned char file[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa4,
        0xef, 0xee, 0x39, 0x00, 0x00, 0x00, 0x2d, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xe4,
        0x3a, 0x21, 0xf7, 0xff, 0x83, 0xad, 0x7e, 0x23, 0xd3, 0x37, 0x8b, 0x47, 0x8c, 0xac, 0xbf,
        0x36, 0xd5, 0x33, 0x47, 0x45, 0xc7, 0xc4, 0x86, 0x86, 0x86, 0x85, 0xb1, 0xa8, 0x3d, 0x3d,
        0xb2, 0xf9, 0x78, 0x92, 0xbe, 0x28, 0x00, 0x11, 0xf6, 0x0e, 0xcb, 0x49, 0x85, 0x72, 0x0b,
        0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    testing_support::TempDir dir;
    // The string is built from the array's two ends, not from a char pointer, because the data
    // holds zero bytes that would cut it short.
    const auto path = dir.write("filtered.png", std::string(std::begin(file), std::end(file)));
    std::string error;
    const auto image = engine::readPng(path, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 4);
    // Eight bytes a row, top row first, though the line breaks here fall elsewhere: the second row
    // starts at index 8 with a fully transparent pixel, then an opaque white one.
    const std::vector<uint8_t> expected = {10, 200, 30,  255, 250, 5,  77,  128, 0,  0, 0,
                                           0,  255, 255, 255, 255, 90, 91,  92,  93, 1, 2,
                                           3,  4,   128, 64,  32,  16, 200, 100, 50, 25};
    EXPECT_EQ(image->pixels, expected);
}

TEST(PngFile, ProblemsNameTheFile) {
    testing_support::TempDir dir;
    std::string error;
    // The folder "none" is never made, while four bytes are right for 1 x 1, so the path alone
    // makes this fail.
    EXPECT_FALSE(
        engine::writePng(dir.path() / "none" / "a.png", 1, 1, std::vector<uint8_t>(4), error));
    EXPECT_NE(error.find("a.png"), std::string::npos);
    // 2 x 2 pixels need 16 bytes and get 4, so the size check must refuse them.
    EXPECT_FALSE(engine::writePng(dir.path() / "b.png", 2, 2, std::vector<uint8_t>(4), error));
    const auto text = dir.write("c.png", "not an image");
    EXPECT_FALSE(engine::readPng(text, error));
    // The same string served the earlier failures, but those wrote to other names, so finding
    // c.png shows that readPng set it anew.
    EXPECT_NE(error.find("c.png"), std::string::npos);
}

} // namespace
