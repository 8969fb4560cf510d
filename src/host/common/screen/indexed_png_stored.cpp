// The PNG encoder without a library: the rows (each behind filter byte 0) go
// into a zlib stream of stored blocks, which every PNG reader takes. The
// picture is the same as libpng's; the file is larger, which a capture of a
// 320x200 screen can afford.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/screen/indexed_png.h"

namespace host::common::inline screen {

namespace {

constexpr std::size_t MaxStoredBlockBytes = 65535;

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    return table;
}

std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (const char byte : bytes) c = CrcTable()[(c ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// A chunk: its length, its type and data, and the CRC of those.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    PutBigEndian(out, Crc32(typed));
}

std::string StoredZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : raw) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(MaxStoredBlockBytes, raw.size() - at);
        const bool last = at + length == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(length & 0xff);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xff);
        out += static_cast<char>((~length >> 8) & 0xff);
        out.append(raw, at, length);
        at += length;
    } while (at < raw.size());
    PutBigEndian(out, (b << 16) | a);
    return out;
}

// The file from its header's colour type (3 indexed, 2 truecolour), palette
// (empty for truecolour), pixel shape and rows of `bytesPerRow` each.
bool WritePng(std::FILE* file, int widthPx, int heightPx, char colourType, const std::string& palette,
              PixelAspect aspect, const std::uint8_t* pixels, std::size_t bytesPerRow) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(widthPx));
    PutBigEndian(header, static_cast<std::uint32_t>(heightPx));
    header += '\x08';  // 8 bits a sample
    header += colourType;
    header += std::string("\x00\x00\x00", 3);  // deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    if (!palette.empty()) PutChunk(png, "PLTE", palette);
    if (aspect != PixelAspect::Unrecorded) {
        // Pixels per unit across and down, the unit unknown: a pixel 5 wide
        // and 6 high is 6 across a unit and 5 down it.
        const bool fourByThree = aspect == PixelAspect::FourByThree;
        std::string shape;
        PutBigEndian(shape, fourByThree ? 6 : 1);
        PutBigEndian(shape, fourByThree ? 5 : 1);
        shape += '\0';
        PutChunk(png, "pHYs", shape);
    }
    std::string raw;
    for (int y = 0; y < heightPx; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(pixels) + static_cast<std::size_t>(y) * bytesPerRow,
                   bytesPerRow);
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", "");
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace

bool WriteIndexedPng(std::FILE* file, const IndexedScreen& image, PixelAspect aspect) {
    std::string palette;
    for (const Rgb8& entry : image.palette) {
        palette += static_cast<char>(entry.red);
        palette += static_cast<char>(entry.green);
        palette += static_cast<char>(entry.blue);
    }
    return WritePng(file, image.widthPx, image.heightPx, '\x03', palette, aspect, image.pixels.data(),
                    static_cast<std::size_t>(image.widthPx));
}

bool WriteRgbPng(std::FILE* file, int widthPx, int heightPx, const std::vector<std::uint8_t>& rgb) {
    return WritePng(file, widthPx, heightPx, '\x02', "", PixelAspect::Unrecorded, rgb.data(),
                    static_cast<std::size_t>(widthPx) * 3);
}

}  // namespace host::common::screen
