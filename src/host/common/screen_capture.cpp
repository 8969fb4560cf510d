#include "host/common/screen_capture.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/common/screen_render.h"

namespace host::common {

namespace {

// Code page 437 as the PC's video ROM draws it: the control codes have their
// graphic forms, and 0, 32 and 255 are blank.
// clang-format off
constexpr std::array<const char*, 256> Cp437Table = {
    " ",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►",  "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ",  "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0",  "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@",  "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P",  "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`",  "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p",  "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç",  "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É",  "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á",  "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░",  "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└",  "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨",  "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡",  "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};
// clang-format on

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
            Find(library, "png_set_pHYs", png.setPhys) &&
            Find(library, "png_write_info", png.writeInfo) &&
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

// Writes the screen as the indexed image of a `shot` to an open file.
bool WriteScreenTo(std::FILE* file, const console::Console& console, PixelAspect aspect) {
    IndexedScreen image;
    RenderIndexed(console, image);
    std::vector<png_color> palette;
    for (const Rgb8& entry : image.palette) palette.push_back(png_color{entry.red, entry.green, entry.blue});
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.heightPx));
    for (int y = 0; y < image.heightPx; ++y)
        rows[static_cast<std::size_t>(y)] = &image.pixels[static_cast<std::size_t>(y * image.widthPx)];
    return WritePng(file, image.widthPx, image.heightPx, palette.data(), static_cast<int>(palette.size()),
                    rows, PerUnit(aspect));
}

// For each of `outCount` output pixels along one axis, the source pixels it
// covers and how much of it each one covers.
struct Share {
    int source = 0;
    double weight = 0;
};
std::vector<std::vector<Share>> Shares(int sourceCount, int outCount) {
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(outCount));
    const double step = static_cast<double>(sourceCount) / outCount;
    for (int out = 0; out < outCount; ++out) {
        const double from = out * step;
        const double to = (out + 1) * step;
        for (int source = static_cast<int>(from); source < sourceCount && source < to; ++source) {
            const double covered = std::min<double>(to, source + 1) - std::max<double>(from, source);
            if (covered > 1e-9)
                shares[static_cast<std::size_t>(out)].push_back(Share{source, covered / step});
        }
    }
    return shares;
}

// Writes the screen as an RGB image of `widthPx` x `heightPx` to an open file.
bool WriteUpscaledTo(std::FILE* file, const console::Console& console, int widthPx, int heightPx) {
    IndexedScreen image;
    RenderIndexed(console, image);
    const auto across = Shares(image.widthPx, widthPx);
    const auto down = Shares(image.heightPx, heightPx);
    std::vector<png_byte> pixels(static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx) * 3);
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            double red = 0;
            double green = 0;
            double blue = 0;
            for (const Share& row : down[static_cast<std::size_t>(y)]) {
                for (const Share& column : across[static_cast<std::size_t>(x)]) {
                    const std::uint8_t index =
                        image.pixels[static_cast<std::size_t>(row.source * image.widthPx + column.source)];
                    const Rgb8& colour = image.palette[index];
                    const double weight = row.weight * column.weight;
                    red += colour.red * weight;
                    green += colour.green * weight;
                    blue += colour.blue * weight;
                }
            }
            png_byte* out = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) +
                                     static_cast<std::size_t>(x)) *
                                    3];
            out[0] = static_cast<png_byte>(std::clamp(std::lround(red), 0L, 255L));
            out[1] = static_cast<png_byte>(std::clamp(std::lround(green), 0L, 255L));
            out[2] = static_cast<png_byte>(std::clamp(std::lround(blue), 0L, 255L));
        }
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(heightPx));
    for (int y = 0; y < heightPx; ++y)
        rows[static_cast<std::size_t>(y)] =
            &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) * 3];
    return WritePng(file, widthPx, heightPx, nullptr, 0, rows);
}

// Creates `path` new and has `write` fill it; the file is removed again when
// that fails.
template <class Write>
NewPng CreatePng(const std::string& path, Write write) {
    // O_EXCL fails on every name that is taken, a link leading nowhere too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? NewPng::Exists : NewPng::Failed;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
        return NewPng::Failed;
    }
    const bool written = write(file);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return NewPng::Failed;
    }
    return NewPng::Written;
}

}  // namespace

std::string Cp437ToUtf8(unsigned char code) { return Cp437Table[code]; }

bool WriteScreenPng(const console::Console& console, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = WriteScreenTo(file, console, PixelAspect::Unrecorded);
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        std::remove(path.c_str());
        errno = error;
        return false;
    }
    return true;
}

// Chosen (quirks: new screenshots): the file is made new, never opened through a
// link or over a file already there.
NewPng CreateScreenPng(const console::Console& console, const std::string& path, PixelAspect aspect) {
    return CreatePng(path, [&](std::FILE* file) { return WriteScreenTo(file, console, aspect); });
}

NewPng CreateUpscaledScreenPng(const console::Console& console, const std::string& path, int widthPx,
                               int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return NewPng::Failed;
    return CreatePng(path,
                     [&](std::FILE* file) { return WriteUpscaledTo(file, console, widthPx, heightPx); });
}

std::string ScreenCellsText(const console::Console& console) {
    const ScreenCells screen = CellsOf(console);
    std::string text;
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column)
            text += Cp437ToUtf8(screen.At(row, column).code);
        text += '\n';
    }
    return text;
}

}  // namespace host::common
