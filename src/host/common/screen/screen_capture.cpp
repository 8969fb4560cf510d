#include "host/common/screen/screen_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/shown_text.h"
#include "host/common/screen/indexed_png.h"
#include "host/common/screen/screen_render.h"

namespace host::common::inline screen {

namespace {

// Writes the screen as the indexed image of a `shot` to an open file.
bool WriteScreenTo(std::FILE* file, const console::Console& console, PixelAspect aspect) {
    IndexedScreen image;
    RenderIndexed(console, image);
    return WriteIndexedPng(file, image, aspect);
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
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(widthPx) * static_cast<std::size_t>(heightPx) *
                                     3);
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
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(widthPx) +
                                         static_cast<std::size_t>(x)) *
                                        3];
            out[0] = static_cast<std::uint8_t>(std::clamp(std::lround(red), 0L, 255L));
            out[1] = static_cast<std::uint8_t>(std::clamp(std::lround(green), 0L, 255L));
            out[2] = static_cast<std::uint8_t>(std::clamp(std::lround(blue), 0L, 255L));
        }
    }
    return WriteRgbPng(file, widthPx, heightPx, pixels);
}

Result CannotWrite(const std::string& path, int error) {
    return Result::Failed("cannot write '" + path + "'", error);
}

// Opens `path` with `flags` and has `write` fill it; the file is removed
// again when that fails.
template <class Write>
Result WritePng(const std::string& path, int flags, Write write) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return CannotWrite(path, errno);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return CannotWrite(path, error);
    }
    errno = 0;
    const bool written = write(file);
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        ::unlink(path.c_str());
        return CannotWrite(path, error);
    }
    return Result::Done();
}

// Creates `path` new and has `write` fill it.
template <class Write>
Result CreatePng(const std::string& path, Write write) {
    // O_EXCL fails on every name that is taken, a link leading nowhere too.
    return WritePng(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, write);
}

}  // namespace

std::string Cp437ToUtf8(unsigned char code) { return console::Cp437Utf8(code); }

Result WriteScreenPng(const console::Console& console, const std::string& path) {
    // Never waiting: a FIFO without a reader in the file's place fails at once.
    return WritePng(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    [&](std::FILE* file) { return WriteScreenTo(file, console, PixelAspect::Unrecorded); });
}

// Chosen (quirks: new screenshots): the file is made new, never opened through a
// link or over a file already there.
Result CreateScreenPng(const console::Console& console, const std::string& path, PixelAspect aspect) {
    return CreatePng(path, [&](std::FILE* file) { return WriteScreenTo(file, console, aspect); });
}

Result CreateUpscaledScreenPng(const console::Console& console, const std::string& path, int widthPx,
                               int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return CannotWrite(path, EINVAL);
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

}  // namespace host::common::screen
