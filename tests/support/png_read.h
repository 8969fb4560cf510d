#pragma once
// Reading PNG files back in tests, exactly as stored: the size, the bit depth,
// the colour type, the palette and, for indexed images, the palette index of
// every pixel (one byte each, whatever the bit depth), for 8-bit RGB images
// the colour of every pixel, and the pixel shape a pHYs chunk records. Screens
// the game writes are compared by their indices, never by converted colours.
// Header-only, on libpng.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

struct PngColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const PngColour&, const PngColour&) = default;
};

struct PngImage {
    bool ok = false;
    std::string error;
    int widthPx = 0;
    int heightPx = 0;
    int bitDepth = 0;
    int colourType = -1;  // PNG_COLOR_TYPE_...
    bool indexed() const { return colourType == PNG_COLOR_TYPE_PALETTE; }
    std::vector<PngColour> palette;
    // Indexed images: the palette index of each pixel, row by row.
    std::vector<std::uint8_t> indices;
    // 8-bit RGB images: the colour of each pixel, row by row.
    std::vector<PngColour> colours;
    // The pHYs chunk: pixels per unit across and down, and the unit (0: unknown).
    bool hasPhys = false;
    std::uint32_t physX = 0;
    std::uint32_t physY = 0;
    int physUnit = -1;

    int At(int x, int y) const { return indices[static_cast<std::size_t>(y * widthPx + x)]; }
    PngColour ColourAt(int x, int y) const { return colours[static_cast<std::size_t>(y * widthPx + x)]; }
};

namespace pngdetail {

// The libpng part: kept free of objects with destructors between setjmp and
// the calls that may jump back to it.
inline bool ReadInto(std::FILE* file, PngImage& image, std::vector<std::uint8_t>& pixels,
                     std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.widthPx = static_cast<int>(png_get_image_width(png, info));
    image.heightPx = static_cast<int>(png_get_image_height(png, info));
    image.bitDepth = png_get_bit_depth(png, info);
    image.colourType = png_get_color_type(png, info);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (png_get_PLTE(png, info, &palette, &paletteSize) != 0) {
        image.palette.resize(static_cast<std::size_t>(paletteSize));
        for (int i = 0; i < paletteSize; ++i) {
            image.palette[static_cast<std::size_t>(i)] = {palette[i].red, palette[i].green, palette[i].blue};
        }
    }
    png_uint_32 physX = 0;
    png_uint_32 physY = 0;
    int physUnit = 0;
    if (png_get_pHYs(png, info, &physX, &physY, &physUnit) != 0) {
        image.hasPhys = true;
        image.physX = physX;
        image.physY = physY;
        image.physUnit = physUnit;
    }
    if (image.indexed() && image.bitDepth < 8) png_set_packing(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (image.widthPx <= 0 || image.heightPx <= 0 || image.heightPx > 16384 || rowBytes > (1u << 20)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    pixels.resize(rowBytes * static_cast<std::size_t>(image.heightPx));
    rows.resize(static_cast<std::size_t>(image.heightPx));
    for (int y = 0; y < image.heightPx; ++y)
        rows[static_cast<std::size_t>(y)] = &pixels[rowBytes * static_cast<std::size_t>(y)];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace pngdetail

inline PngImage ReadPng(const std::string& path) {
    PngImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        image.error = "cannot open " + path;
        return image;
    }
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    const bool read = pngdetail::ReadInto(file, image, pixels, rows);
    std::fclose(file);
    if (!read) {
        image.error = "not a readable PNG: " + path;
        return image;
    }
    if (image.indexed()) {
        image.indices.assign(pixels.begin(),
                             pixels.begin() + static_cast<std::ptrdiff_t>(image.widthPx) * image.heightPx);
    } else if (image.colourType == PNG_COLOR_TYPE_RGB && image.bitDepth == 8) {
        for (std::size_t at = 0; at + 2 < pixels.size(); at += 3)
            image.colours.push_back(PngColour{pixels[at], pixels[at + 1], pixels[at + 2]});
    }
    image.ok = true;
    return image;
}

}  // namespace testsupport
