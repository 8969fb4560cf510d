// double_png: doubles a screen capture for the README: every pixel of an
// 8-bit indexed-colour PNG (what the game's `shot` and PrintScreen write)
// becomes a 2 x 2 block, with the same palette, so a 320 x 200 screen shows at
// 640 x 400 with its pixels as crisp as on the game's own screen.
//
//   double_png INPUT.png OUTPUT.png
//
// Anything but an 8-bit indexed image of at most 4096 x 4096 pixels is refused.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Works on the whole image in memory: main has ReadImage decode the input into an Image, Doubled
// build the larger one, and WriteImage encode that. Both libpng functions reach the pixels through
// `rows`, one pointer per image row, which main owns and lends to each in turn. A failure in
// either comes back as false, and main turns it into a message and an exit status. The limit keeps
// the doubled side at 8192 or less, so the output needs at most 64 MiB of indices.
constexpr png_uint_32 LargestSidePx = 4096;

// One byte per pixel, with pixel (x, y) at indices[y * widthPx + x]. After a failed ReadImage the
// fields may be only partly filled, so use them only when it returned true.
struct Image {
    png_uint_32 widthPx = 0;
    png_uint_32 heightPx = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> indices;  // row by row
};

// The libpng parts keep nothing that needs cleaning up between setjmp and the
// calls that may jump back to it.
bool ReadImage(std::FILE* file, Image& image, std::vector<png_bytep>& rows) {
    // With no error handlers given, libpng reports a fatal error by jumping to the setjmp point
    // below.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Returns 0 when first reached; a libpng error in a later call lands here again with another
    // value. `rows` and the image belong to the caller, so the jump skips no destructor of theirs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    image.widthPx = png_get_image_width(png, info);
    image.heightPx = png_get_image_height(png, info);
    png_colorp palette = nullptr;
    int paletteSize = 0;
    // One byte per index is what makes a decoded row exactly widthPx bytes long; a deeper or
    // true-colour row would run past its place in the buffer. The palette is fetched last, and a
    // file without one is refused.
    const bool usable =
        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
        png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && image.widthPx > 0 && image.heightPx > 0 &&
        image.widthPx <= LargestSidePx && image.heightPx <= LargestSidePx &&
        png_get_PLTE(png, info, &palette, &paletteSize) != 0;
    if (!usable) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Copied because the palette belongs to libpng's info struct, which is destroyed before
    // returning.
    image.palette.assign(palette, palette + paletteSize);
    // Sized before the row pointers are taken, since a later resize could move the buffer and
    // leave them dangling.
    image.indices.resize(static_cast<std::size_t>(image.widthPx) * image.heightPx);
    rows.resize(image.heightPx);
    for (png_uint_32 y = 0; y < image.heightPx; ++y)
        rows[y] = &image.indices[static_cast<std::size_t>(y) * image.widthPx];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool WriteImage(std::FILE* file, Image& image, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // On entry the pointers still lead into the input image, so they are set anew for this one:
    // 400 rows where a 200-row screen was read.
    rows.resize(image.heightPx);
    for (png_uint_32 y = 0; y < image.heightPx; ++y)
        rows[y] = &image.indices[static_cast<std::size_t>(y) * image.widthPx];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.widthPx, image.heightPx, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Halving the output coordinates with integer division picks the source pixel: columns 0 and 1
// both read column 0, and column 639 reads column 319 of a 320-pixel row. Only indices are copied,
// so no new colours arise.
Image Doubled(const Image& in) {
    Image out;
    out.widthPx = in.widthPx * 2;
    out.heightPx = in.heightPx * 2;
    out.palette = in.palette;
    out.indices.resize(static_cast<std::size_t>(out.widthPx) * out.heightPx);
    for (png_uint_32 y = 0; y < out.heightPx; ++y) {
        for (png_uint_32 x = 0; x < out.widthPx; ++x) {
            out.indices[static_cast<std::size_t>(y) * out.widthPx + x] =
                in.indices[static_cast<std::size_t>(y / 2) * in.widthPx + x / 2];
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: double_png INPUT.png OUTPUT.png\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "double_png: cannot read %s\n", argv[1]);
        return 1;
    }
    Image image;
    std::vector<png_bytep> rows;
    const bool read = ReadImage(in, image, rows);
    // Closed before the result is looked at, so that both outcomes release the file.
    std::fclose(in);
    if (!read) {
        std::fprintf(stderr, "double_png: %s is not an 8-bit indexed-colour PNG of a usable size\n", argv[1]);
        return 1;
    }
    Image doubled = Doubled(image);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "double_png: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool written = WriteImage(out, doubled, rows);
    // fclose comes first in the condition so that it runs even after a failed write. It also
    // flushes the last buffered bytes, so a full disk may show only here.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "double_png: cannot write %s\n", argv[2]);
        // Leaves no half-written PNG behind.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
