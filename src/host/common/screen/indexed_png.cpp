#include "host/common/screen/indexed_png.h"

#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <optional>
#include <vector>

namespace host::common::inline screen {

namespace {

// libpng, and zlib under it, are opened the first time a PNG is written, so
// that a run that writes none never loads them. The library is the one the
// header was made for; it stays open to the end of the run.
#define VORMLIN_TEXT(x) #x
#define VORMLIN_NUMBER_TEXT(x) VORMLIN_TEXT(x)
constexpr const char* PngLibraryName =
    "libpng" VORMLIN_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." VORMLIN_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);
#undef VORMLIN_NUMBER_TEXT
#undef VORMLIN_TEXT

struct PngLibrary {
    decltype(&png_create_write_struct) createWriteStruct = nullptr;
    decltype(&png_create_info_struct) createInfoStruct = nullptr;
    decltype(&png_destroy_write_struct) destroyWriteStruct = nullptr;
    decltype(&png_set_longjmp_fn) setLongjmpFn = nullptr;
    decltype(&png_longjmp) longjmp = nullptr;
    decltype(&png_init_io) initIo = nullptr;
    decltype(&png_set_IHDR) setIhdr = nullptr;
    decltype(&png_set_PLTE) setPlte = nullptr;
    decltype(&png_set_pHYs) setPhys = nullptr;
    decltype(&png_write_info) writeInfo = nullptr;
    decltype(&png_write_image) writeImage = nullptr;
    decltype(&png_write_end) writeEnd = nullptr;
};

template <class Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// The library's functions; nothing (errno ELIBACC) when it cannot be opened.
const PngLibrary* Png() {
    static const std::optional<PngLibrary> opened = []() -> std::optional<PngLibrary> {
        void* library = ::dlopen(PngLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        PngLibrary png;
        if (Find(library, "png_create_write_struct", png.createWriteStruct) &&
            Find(library, "png_create_info_struct", png.createInfoStruct) &&
            Find(library, "png_destroy_write_struct", png.destroyWriteStruct) &&
            Find(library, "png_set_longjmp_fn", png.setLongjmpFn) &&
            Find(library, "png_longjmp", png.longjmp) && Find(library, "png_init_io", png.initIo) &&
            Find(library, "png_set_IHDR", png.setIhdr) && Find(library, "png_set_PLTE", png.setPlte) &&
            Find(library, "png_set_pHYs", png.setPhys) && Find(library, "png_write_info", png.writeInfo) &&
            Find(library, "png_write_image", png.writeImage) && Find(library, "png_write_end", png.writeEnd))
            return png;
        ::dlclose(library);
        return std::nullopt;
    }();
    if (!opened) {
        errno = ELIBACC;
        return nullptr;
    }
    return &*opened;
}

// libpng's failures end the write quietly: the caller says what failed.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) {
    Png()->longjmp(png, 1);
    std::abort();  // libpng's longjmp never returns
}
void PngWarning(png_structp, png_const_charp) {}

// Pixels per unit across and down, for a pHYs chunk; {0, 0}: none.
struct PixelsPerUnit {
    png_uint_32 x = 0;
    png_uint_32 y = 0;
};

PixelsPerUnit PerUnit(PixelAspect aspect) {
    switch (aspect) {
        case PixelAspect::FourByThree:
            // A pixel 5 wide and 6 high: 6 of them across a unit, 5 down it.
            return {6, 5};
        case PixelAspect::Square:
            return {1, 1};
        case PixelAspect::Unrecorded:
            break;
    }
    return {};
}

// Writes an 8-bit indexed image (`palette` set) or an RGB one (`palette`
// empty). Everything libpng needs is prepared by the caller, so nothing here
// owns memory that a libpng error could skip past.
bool WritePng(std::FILE* file, int widthPx, int heightPx, const png_color* palette, int paletteSize,
              const std::vector<png_bytep>& rows, PixelsPerUnit perUnit = {}) {
    const PngLibrary* const library = Png();
    if (library == nullptr) return false;
    png_structp png = library->createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
    if (png == nullptr) return false;
    png_infop info = library->createInfoStruct(png);
    if (info == nullptr) {
        library->destroyWriteStruct(&png, nullptr);
        return false;
    }
    if (setjmp(*library->setLongjmpFn(png, std::longjmp, sizeof(std::jmp_buf)))) {
        library->destroyWriteStruct(&png, &info);
        return false;
    }
    library->initIo(png, file);
    library->setIhdr(png, info, static_cast<png_uint_32>(widthPx), static_cast<png_uint_32>(heightPx), 8,
                     palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) library->setPlte(png, info, palette, paletteSize);
    if (perUnit.x != 0) library->setPhys(png, info, perUnit.x, perUnit.y, PNG_RESOLUTION_UNKNOWN);
    library->writeInfo(png, info);
    library->writeImage(png, const_cast<png_bytepp>(rows.data()));
    library->writeEnd(png, info);
    library->destroyWriteStruct(&png, &info);
    return true;
}

}  // namespace

bool WriteIndexedPng(std::FILE* file, const IndexedScreen& image, PixelAspect aspect) {
    std::vector<png_color> palette;
    for (const Rgb8& entry : image.palette) palette.push_back(png_color{entry.red, entry.green, entry.blue});
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.heightPx));
    // libpng only reads the rows it is given.
    auto* pixels = const_cast<std::uint8_t*>(image.pixels.data());
    for (int y = 0; y < image.heightPx; ++y) rows[static_cast<std::size_t>(y)] = pixels + y * image.widthPx;
    return WritePng(file, image.widthPx, image.heightPx, palette.data(), static_cast<int>(palette.size()),
                    rows, PerUnit(aspect));
}

bool WriteRgbPng(std::FILE* file, int widthPx, int heightPx, const std::vector<std::uint8_t>& rgb) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(heightPx));
    auto* pixels = const_cast<std::uint8_t*>(rgb.data());
    for (int y = 0; y < heightPx; ++y)
        rows[static_cast<std::size_t>(y)] =
            pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) * 3;
    return WritePng(file, widthPx, heightPx, nullptr, 0, rows);
}

}  // namespace host::common::screen
