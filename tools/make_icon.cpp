// make_icon: draws the Vormlin icon for desktop menus and writes it as a square
// RGBA PNG of the size asked for.
//
//   make_icon SIZE OUTPUT.png      (SIZE from 16 to 1024; the build makes 48, 128 and 256)
//
// The picture: the logo's big "V" in bevelled gold, lit from the upper left,
// casting a soft shadow on a rounded tile of dark stone blocks warmed by torch
// light, with a bronze rim. It is drawn from shapes at every size (16 samples a
// pixel), not scaled from one bitmap, so the small icon stays as sharp as the
// large one; and nothing comes from the clock or the machine, so the same size
// always gives the same bytes.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int SmallestSizePx = 16;
constexpr int LargestSizePx = 1024;
constexpr int SamplesAcross = 4;  // 4 x 4 samples a pixel

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

Colour Mix(const Colour& a, const Colour& b, double t) {
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

Colour Scaled(const Colour& c, double factor) { return {c.red * factor, c.green * factor, c.blue * factor}; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

std::uint32_t Hash(int x, int y) {
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double Unit(int x, int y) { return Hash(x, y) / 4294967296.0; }

// ---------------------------------------------------------------- shapes
// Coordinates run from 0 to 1 across and down the icon.

struct Point {
    double x = 0;
    double y = 0;
};

// The letter: two slanted strokes meeting in a flat foot.
const std::array<Point, 7> LetterV = {{
    {0.19, 0.17},
    {0.365, 0.17},
    {0.50, 0.585},
    {0.635, 0.17},
    {0.81, 0.17},
    {0.575, 0.84},
    {0.425, 0.84},
}};

constexpr double TileInset = 0.03;
constexpr double TileCornerRadius = 0.16;
constexpr double RimWidth = 0.035;
constexpr double BevelWidth = 0.045;
constexpr Point ShadowOffset{0.03, 0.04};

bool InsidePolygon(const Point& p, const std::array<Point, 7>& polygon) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The distance to the polygon's nearest edge and that edge's outward normal.
struct EdgeNear {
    double distance = 1e9;
    Point normal;
};

EdgeNear NearestEdge(const Point& p, const std::array<Point, 7>& polygon) {
    EdgeNear nearest;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        const double t = Clamp01(((p.x - a.x) * ex + (p.y - a.y) * ey) / (length * length));
        const double dx = p.x - (a.x + ex * t);
        const double dy = p.y - (a.y + ey * t);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d < nearest.distance) {
            nearest.distance = d;
            // The points run clockwise on screen (y down), so the outward side is on the left.
            nearest.normal = {ey / length, -ex / length};
        }
    }
    return nearest;
}

// Signed distance to the rounded tile: negative inside.
double TileDistance(const Point& p) {
    const double half = 0.5 - TileInset;
    const double qx = std::fabs(p.x - 0.5) - (half - TileCornerRadius);
    const double qy = std::fabs(p.y - 0.5) - (half - TileCornerRadius);
    const double outside =
        std::sqrt(std::max(qx, 0.0) * std::max(qx, 0.0) + std::max(qy, 0.0) * std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - TileCornerRadius;
}

// ---------------------------------------------------------------- materials

const Colour Mortar{22, 18, 18};
const Colour StoneDark{52, 44, 42};
const Colour StoneLight{104, 86, 70};
const Colour TorchGlow{255, 150, 60};
const Colour BronzeDark{70, 40, 12};
const Colour BronzeLight{200, 140, 60};
const Colour GoldDeep{150, 78, 10};
const Colour Gold{236, 170, 42};
const Colour GoldPale{255, 236, 150};
const Colour Glint{255, 252, 230};

// Stone blocks, five rows of them, every other row shifted by half a block.
Colour Wall(const Point& p) {
    constexpr double Rows = 5;
    constexpr double Blocks = 2.5;
    constexpr double Joint = 0.012;
    const double rowPos = p.y * Rows;
    const int row = static_cast<int>(std::floor(rowPos));
    const double shift = (row % 2 == 0) ? 0.0 : 0.5;
    const double blockPos = p.x * Blocks + shift;
    const int block = static_cast<int>(std::floor(blockPos));
    const double inRow = (rowPos - row) / Rows;
    const double inBlock = (blockPos - block) / Blocks;
    const bool joint = inRow < Joint || inBlock < Joint;
    // Each block its own shade; light comes from a torch above the tile.
    const double shade =
        0.35 + 0.4 * Unit(block, row) + 0.25 * Unit(static_cast<int>(p.x * 97), static_cast<int>(p.y * 97));
    Colour stone = joint ? Mortar : Mix(StoneDark, StoneLight, shade);
    // The upper edge of every block catches the light, its lower edge lies in shade.
    if (!joint && inRow < 2.5 * Joint) stone = Scaled(stone, 1.25);
    if (!joint && inRow > 1 / Rows - 2 * Joint) stone = Scaled(stone, 0.7);
    const double dx = p.x - 0.5;
    const double dy = p.y + 0.15;
    const double light = 1.15 / (1 + 3.0 * (dx * dx + dy * dy));
    return Mix(Scaled(stone, light), TorchGlow, 0.12 * light);
}

// The gold letter: brighter towards the top, with a bevel that catches the
// light on the edges facing the upper left and falls into shade on the others.
Colour Letter(const Point& p) {
    const double height = (p.y - LetterV[0].y) / (LetterV[5].y - LetterV[0].y);
    Colour gold = Mix(GoldPale, Gold, Clamp01(height * 1.6));
    gold = Mix(gold, GoldDeep, Clamp01((height - 0.55) * 1.6));
    const EdgeNear edge = NearestEdge(p, LetterV);
    if (edge.distance < BevelWidth) {
        const double facing = (-edge.normal.x - edge.normal.y) / std::sqrt(2.0);  // light from the upper left
        const double depth = 1 - edge.distance / BevelWidth;
        gold = facing > 0 ? Mix(gold, Glint, 0.75 * facing * depth)
                          : Mix(gold, GoldDeep, -0.85 * facing * depth);
    }
    return gold;
}

struct Sample {
    Colour colour;
    double alpha = 0;
};

Sample At(const Point& p) {
    const double tile = TileDistance(p);
    if (tile > 0) return {};
    Sample sample;
    sample.alpha = 1;
    if (tile > -RimWidth) {
        // A bronze rim, lit on its upper left.
        const double t = Clamp01(0.5 - (p.x + p.y - 1) * 0.9);
        sample.colour = Mix(BronzeDark, BronzeLight, t);
        return sample;
    }
    if (InsidePolygon(p, LetterV)) {
        sample.colour = Letter(p);
        return sample;
    }
    Colour wall = Wall(p);
    const Point behind{p.x - ShadowOffset.x, p.y - ShadowOffset.y};
    if (InsidePolygon(behind, LetterV)) {
        wall = Scaled(wall, 0.35);
    } else {
        const double near = NearestEdge(behind, LetterV).distance;
        if (near < 0.03) wall = Scaled(wall, 0.35 + 0.65 * near / 0.03);
    }
    sample.colour = wall;
    return sample;
}

// ---------------------------------------------------------------- the file

std::vector<std::uint8_t> Draw(int sizePx) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sizePx) * sizePx * 4);
    for (int y = 0; y < sizePx; ++y) {
        for (int x = 0; x < sizePx; ++x) {
            Colour sum;
            double alphaSum = 0;
            for (int sy = 0; sy < SamplesAcross; ++sy) {
                for (int sx = 0; sx < SamplesAcross; ++sx) {
                    const Point p{(x + (sx + 0.5) / SamplesAcross) / sizePx,
                                  (y + (sy + 0.5) / SamplesAcross) / sizePx};
                    const Sample s = At(p);
                    sum = {sum.red + s.colour.red * s.alpha, sum.green + s.colour.green * s.alpha,
                           sum.blue + s.colour.blue * s.alpha};
                    alphaSum += s.alpha;
                }
            }
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * sizePx + x) * 4];
            const double count = SamplesAcross * SamplesAcross;
            const auto channel = [&](double premultiplied) {
                const double value = alphaSum > 0 ? premultiplied / alphaSum : 0;
                return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
            };
            out[0] = channel(sum.red);
            out[1] = channel(sum.green);
            out[2] = channel(sum.blue);
            out[3] = static_cast<std::uint8_t>(std::lround(255 * alphaSum / count));
        }
    }
    return rgba;
}

// The libpng part, with nothing between setjmp and the calls that may jump
// back to it that would need cleaning up.
bool WritePng(std::FILE* file, int sizePx, std::vector<std::uint8_t>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(sizePx));
    for (int y = 0; y < sizePx; ++y)
        rows[static_cast<std::size_t>(y)] = &rgba[static_cast<std::size_t>(y) * sizePx * 4];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(sizePx), static_cast<png_uint_32>(sizePx), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE OUTPUT.png\n");
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || size < SmallestSizePx || size > LargestSizePx) {
        std::fprintf(stderr, "make_icon: the size must be a whole number from %d to %d\n", SmallestSizePx,
                     LargestSizePx);
        return 2;
    }
    const int sizePx = static_cast<int>(size);
    std::vector<std::uint8_t> rgba = Draw(sizePx);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool written = WritePng(file, sizePx, rgba);
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
