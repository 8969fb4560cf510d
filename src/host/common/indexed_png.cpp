#include "host/common/indexed_png.h"

#include <png.h>

#include <vector>

namespace host::common {

namespace {

// libpng's failures end the write quietly: the caller says what failed.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Everything libpng needs is prepared by the caller, so nothing here owns
// memory that a libpng error could skip past.
bool WriteWithLibpng(std::FILE* file, int widthPx, int heightPx, const png_color* palette, int paletteSize,
                     const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(widthPx), static_cast<png_uint_32>(heightPx), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteIndexedPng(std::FILE* file, const IndexedScreen& image) {
    std::vector<png_color> palette;
    for (const Rgb8& entry : image.palette) palette.push_back(png_color{entry.red, entry.green, entry.blue});
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.heightPx));
    // libpng only reads the rows it is given.
    auto* pixels = const_cast<std::uint8_t*>(image.pixels.data());
    for (int y = 0; y < image.heightPx; ++y) rows[static_cast<std::size_t>(y)] = pixels + y * image.widthPx;
    return WriteWithLibpng(file, image.widthPx, image.heightPx, palette.data(),
                           static_cast<int>(palette.size()), rows);
}

}  // namespace host::common
