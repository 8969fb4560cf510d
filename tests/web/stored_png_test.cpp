// The PNG encoder of the web page's captures (stored deflate blocks, no
// libpng), read back with libpng: every size of screen the game has, and one
// that needs several blocks, give back their size, palette and indices.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/common/screen/indexed_png.h"
#include "support/png_read.h"

namespace {

namespace fs = std::filesystem;

struct PngCase {
    const char* name;
    int widthPx;
    int heightPx;
    int colours;
};

class StoredPng : public ::testing::TestWithParam<PngCase> {};

TEST_P(StoredPng, ReadsBackAsTheSameIndexedImage) {
    // Given an indexed image with a pattern of indices and a palette of its own
    const PngCase& given = GetParam();
    host::common::IndexedScreen image;
    image.widthPx = given.widthPx;
    image.heightPx = given.heightPx;
    for (int i = 0; i < given.colours; ++i) {
        image.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 7)});
    }
    for (int y = 0; y < given.heightPx; ++y) {
        for (int x = 0; x < given.widthPx; ++x) {
            image.pixels.push_back(static_cast<std::uint8_t>((x * 31 + y * 17 + x * y) % given.colours));
        }
    }
    // When it is written
    const fs::path path = fs::temp_directory_path() / ("vormlin-stored-" + std::string(given.name) + ".png");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(host::common::WriteIndexedPng(file, image));
    ASSERT_EQ(std::fclose(file), 0);
    // Then libpng reads the same image back
    const testsupport::PngImage read = testsupport::ReadPng(path.string());
    fs::remove(path);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.widthPx, given.widthPx);
    EXPECT_EQ(read.heightPx, given.heightPx);
    EXPECT_EQ(read.bitDepth, 8);
    EXPECT_TRUE(read.indexed());
    ASSERT_EQ(read.palette.size(), image.palette.size());
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        EXPECT_EQ(read.palette[i], (testsupport::PngColour{image.palette[i].red, image.palette[i].green,
                                                           image.palette[i].blue}))
            << "palette entry " << i;
    }
    EXPECT_EQ(read.indices, image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Screens, StoredPng,
                         ::testing::Values(PngCase{"picture", 320, 200, 256}, PngCase{"text", 640, 400, 16},
                                           PngCase{"one-pixel", 1, 1, 1}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace
