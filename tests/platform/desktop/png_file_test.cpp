// Screenshot files: what is written reads back pixel for pixel; damaged files are refused.

#include "engine/platform/desktop/png_file.h"
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(PngFile, PixelsReadBackAsWritten) {
    testing_support::TempDir dir;
    std::vector<uint8_t> rgba;
    // Red climbs from 0 to 200 while blue falls from 255 to 250, so swapped channels, rows or
    // pixels would not compare equal.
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

TEST(PngFile, ProblemsNameTheFile) {
    testing_support::TempDir dir;
    std::string error;
    // The folder "none" is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(
        engine::writePng(dir.path() / "none" / "a.png", 1, 1, std::vector<uint8_t>(4), error));
    EXPECT_NE(error.find("a.png"), std::string::npos);
    // A 2 by 2 image needs 16 bytes and gets 4, so the size must be refused.
    EXPECT_FALSE(engine::writePng(dir.path() / "b.png", 2, 2, std::vector<uint8_t>(4), error));
    const auto text = dir.write("c.png", "not an image");
    EXPECT_FALSE(engine::readPng(text, error));
    // The error string is shared by all the calls, so look for this call's own file name.
    EXPECT_NE(error.find("c.png"), std::string::npos);
}

} // namespace
