// make_logo: draws the Vormlin logo, the picture the game shows once when it
// starts, and writes it as an uncompressed 8-bit BMP.
//
// To remake the picture, from the source root:
//   cmake -S . -B build && cmake --build build --target make_logo
//   build/tools/make_logo data/kru-lr.bmp
//
// The picture: the name in big bevelled gold letters on a wall of stone blocks
// lit by two torches, above a flagstone floor. Everything is drawn from a small
// built-in letter grid and integer hashing, with nothing taken from the clock or
// the machine, so the program writes the same bytes every time.
//
// The file: 320 x 200 pixels, a 14-byte file header, a 40-byte info header, a
// 256-entry palette (blue, green, red, spare) and the rows bottom first. The
// width is a multiple of 4, so the rows need no padding: the game reads each
// row as exactly width bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int WidthPx = 320;
constexpr int HeightPx = 200;

// ---------------------------------------------------------------- palette

struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

struct Stop {
    double at = 0;
    Colour colour;
};

// One ramp of palette entries: a material is shaded by picking a level in it.
struct Ramp {
    int first = 0;
    int count = 0;
    std::vector<Stop> stops;
};

const Ramp WallRamp{1,
                    95,
                    {{0.00, {8, 8, 14}},
                     {0.25, {38, 32, 36}},
                     {0.50, {92, 72, 58}},
                     {0.75, {160, 116, 78}},
                     {1.00, {236, 180, 116}}}};
const Ramp GoldRamp{96,
                    80,
                    {{0.00, {22, 8, 2}},
                     {0.25, {104, 44, 6}},
                     {0.50, {188, 110, 20}},
                     {0.75, {242, 188, 64}},
                     {0.90, {255, 234, 144}},
                     {1.00, {255, 252, 226}}}};
const Ramp FlameRamp{176,
                     48,
                     {{0.00, {72, 4, 0}},
                      {0.30, {192, 36, 0}},
                      {0.55, {250, 122, 6}},
                      {0.80, {255, 212, 64}},
                      {1.00, {255, 255, 232}}}};
const Ramp IronRamp{224, 16, {{0.00, {6, 6, 8}}, {0.60, {70, 72, 80}}, {1.00, {156, 152, 156}}}};
constexpr int GlintIndex = 240;

Colour AlongStops(const std::vector<Stop>& stops, double t) {
    if (t <= stops.front().at) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].at) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            const double f = (t - a.at) / (b.at - a.at);
            return {a.colour.red + (b.colour.red - a.colour.red) * f,
                    a.colour.green + (b.colour.green - a.colour.green) * f,
                    a.colour.blue + (b.colour.blue - a.colour.blue) * f};
        }
    }
    return stops.back().colour;
}

std::array<Colour, 256> MakePalette() {
    std::array<Colour, 256> palette{};
    for (const Ramp* ramp : {&WallRamp, &GoldRamp, &FlameRamp, &IronRamp}) {
        for (int i = 0; i < ramp->count; ++i) {
            palette[static_cast<std::size_t>(ramp->first + i)] =
                AlongStops(ramp->stops, static_cast<double>(i) / (ramp->count - 1));
        }
    }
    palette[GlintIndex] = {255, 255, 255};
    return palette;
}

// ---------------------------------------------------------------- noise

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double Unit(int x, int y, std::uint32_t seed) { return Hash(x, y, seed) / 4294967296.0; }

double SmoothStep(double t) { return t * t * (3 - 2 * t); }

double ValueNoise(double x, double y, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = SmoothStep(x - x0);
    const double fy = SmoothStep(y - y0);
    const double a = Unit(x0, y0, seed), b = Unit(x0 + 1, y0, seed);
    const double c = Unit(x0, y0 + 1, seed), d = Unit(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Rough stone: three octaves around 0.5.
double Grain(double x, double y, std::uint32_t seed) {
    return 0.5 * ValueNoise(x / 9, y / 9, seed) + 0.3 * ValueNoise(x / 4, y / 4, seed + 1) +
           0.2 * ValueNoise(x / 2, y / 2, seed + 2);
}

// ---------------------------------------------------------------- the canvas

enum class Material { Black, Wall, Gold, Flame, Iron, Glint };

struct Canvas {
    std::vector<Material> material = std::vector<Material>(WidthPx * HeightPx, Material::Wall);
    std::vector<double> level = std::vector<double>(WidthPx * HeightPx, 0.0);

    void Set(int x, int y, Material m, double v) {
        if (x < 0 || x >= WidthPx || y < 0 || y >= HeightPx) return;
        material[static_cast<std::size_t>(y * WidthPx + x)] = m;
        level[static_cast<std::size_t>(y * WidthPx + x)] = v;
    }
};

// A field of values over the picture, for the letters' mask and its blurs.
struct Field {
    std::vector<double> values = std::vector<double>(WidthPx * HeightPx, 0.0);
    double At(int x, int y) const {
        if (x < 0 || x >= WidthPx || y < 0 || y >= HeightPx) return 0;
        return values[static_cast<std::size_t>(y * WidthPx + x)];
    }
    double& Ref(int x, int y) { return values[static_cast<std::size_t>(y * WidthPx + x)]; }
};

Field BoxBlur(const Field& in, int radius) {
    Field across, out;
    const double n = 2 * radius + 1;
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            double sum = 0;
            for (int d = -radius; d <= radius; ++d) sum += in.At(x + d, y);
            across.Ref(x, y) = sum / n;
        }
    }
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            double sum = 0;
            for (int d = -radius; d <= radius; ++d) sum += across.At(x, y + d);
            out.Ref(x, y) = sum / n;
        }
    }
    return out;
}

// ---------------------------------------------------------------- light

struct Torch {
    int xPx = 0;
};
constexpr Torch Torches[] = {{26}, {294}};
constexpr int FlameBaseY = 57;
constexpr int FlameTipY = 18;
constexpr double FlameCentreY = 44;

// Warm light on the wall: a little everywhere, much near the torches.
double TorchLight(double x, double y) {
    double light = 0.09;
    for (const Torch& torch : Torches) {
        const double dx = x - torch.xPx;
        const double dy = (y - FlameCentreY) * 1.15;
        const double d = std::sqrt(dx * dx + dy * dy);
        light += 1.05 / (1 + (d / 46) * (d / 46));
        light += 0.8 * std::exp(-(d / 15) * (d / 15));
    }
    // The middle of the wall, behind the name, gets a faint glow of its own.
    const double gx = (x - 160) / 110, gy = (y - 82) / 36;
    light += 0.16 * std::exp(-(gx * gx + gy * gy));
    return light;
}

// ---------------------------------------------------------------- wall and floor

constexpr int FloorTopY = 160;
constexpr int CourseHeightPx = 20;

void DrawWall(Canvas& canvas) {
    for (int y = 0; y < FloorTopY; ++y) {
        const int course = y / CourseHeightPx;
        const int yIn = y % CourseHeightPx;
        const int blockWidth = 34 + 8 * static_cast<int>(Hash(course, 0, 7) % 3);
        const int offset = static_cast<int>(Hash(course, 1, 7) % static_cast<std::uint32_t>(blockWidth));
        for (int x = 0; x < WidthPx; ++x) {
            const int shifted = x + offset;
            const int block = shifted / blockWidth;
            const int xIn = shifted % blockWidth;
            double albedo;
            if (xIn < 2 || yIn < 2) {
                albedo = 0.10 + 0.06 * Grain(x, y, 3);  // mortar
            } else {
                albedo = 0.50 + 0.22 * Unit(block, course, 11) + 0.30 * (Grain(x, y, 21) - 0.5);
                if (yIn < 4) albedo += 0.16;  // the upper edge catches the light
                if (xIn < 4) albedo += 0.07;
                if (yIn >= CourseHeightPx - 2) albedo -= 0.20;
                if (xIn >= blockWidth - 2) albedo -= 0.12;
                if (Unit(x, y, 5) > 0.965) albedo -= 0.18;  // pits in the stone
            }
            canvas.Set(x, y, Material::Wall, albedo * TorchLight(x, y));
        }
    }
}

void DrawFloor(Canvas& canvas) {
    constexpr double HorizonY = 60;
    for (int y = FloorTopY; y < HeightPx; ++y) {
        const double depth = y - HorizonY;
        const double v = 900 / depth;
        const double lineV = 1.3 * 900 / (depth * depth);
        for (int x = 0; x < WidthPx; ++x) {
            const double u = (x - 160.0) / depth * 5;
            const double lineU = 1.4 * 5 / depth;
            const int tileU = static_cast<int>(std::floor(u));
            const int tileV = static_cast<int>(std::floor(v));
            const double fu = u - tileU, fv = v - tileV;
            double albedo;
            if (fu < lineU || fv < lineV) {
                albedo = 0.08;
            } else {
                albedo = 0.42 + 0.18 * Unit(tileU, tileV, 31) + 0.25 * (Grain(x, y, 41) - 0.5);
                if (fv > 1 - 2 * lineV) albedo += 0.12;  // the near edge of a flagstone
            }
            // The torches light the flagstones next to the wall; the nearer ones lie in the dark.
            double light = 0.14;
            for (const Torch& torch : Torches) {
                const double dx = (x - torch.xPx) / 48.0, dy = (y - FloorTopY) / 20.0;
                light += 0.95 / (1 + dx * dx + dy * dy);
            }
            light *= 1.0 - 0.45 * (y - FloorTopY) / (HeightPx - FloorTopY);
            canvas.Set(x, y, Material::Wall, albedo * light);
        }
    }
    // The dark seam where the wall meets the floor.
    for (int x = 0; x < WidthPx; ++x) {
        canvas.Set(x, FloorTopY, Material::Black, 0);
        canvas.Set(x, FloorTopY + 1, Material::Wall, 0.05);
    }
}

// ---------------------------------------------------------------- torches

void DrawTorch(Canvas& canvas, const Torch& torch) {
    const int tx = torch.xPx;
    // The wall plate and the stem that holds the cup.
    for (int y = 78; y <= 96; ++y) {
        for (int x = tx - 6; x <= tx + 6; ++x) {
            double v = 0.32 + 0.1 * Unit(x, y, 51);
            if (y == 78 || x == tx - 6) v += 0.3;
            if (y == 96 || x == tx + 6) v -= 0.22;
            canvas.Set(x, y, Material::Iron, v);
        }
    }
    for (int y = 64; y <= 84; ++y) {
        for (int x = tx - 2; x <= tx + 2; ++x) {
            canvas.Set(x, y, Material::Iron, 0.75 - 0.14 * (x - tx + 2));
        }
    }
    // The cup, wider at the top.
    for (int y = 55; y <= 64; ++y) {
        const int half = 7 - (y - 55) / 3;
        for (int x = tx - half; x <= tx + half; ++x) {
            double v = 0.85 - 0.55 * (x - (tx - half)) / (2.0 * half);
            if (y == 55) v = 0.95;
            canvas.Set(x, y, Material::Iron, v);
        }
    }
    // The flame: a tongue that narrows and sways toward its tip.
    for (int y = FlameTipY; y <= FlameBaseY; ++y) {
        const double t = static_cast<double>(FlameBaseY - y) / (FlameBaseY - FlameTipY);
        const double halfWidth = 8.5 * std::pow(1 - t, 1.15) * std::min(1.0, 2.6 * t + 0.55);
        const double centre = tx + 2.2 * std::sin(t * 6.5 + tx) * t;
        for (int x = tx - 12; x <= tx + 12; ++x) {
            const double across = std::fabs(x + 0.5 - centre) / std::max(halfWidth, 0.01);
            if (across >= 1) continue;
            const double core = 1 - across;
            const double v = 0.2 + 0.55 * core * (1 - 0.45 * t) + 0.3 * (1 - t) +
                             0.18 * (ValueNoise(x / 2.0, y / 3.0, 61) - 0.5);
            canvas.Set(x, y, Material::Flame, v);
        }
    }
    // A few sparks above the flame.
    for (int i = 0; i < 6; ++i) {
        const int x = tx - 7 + static_cast<int>(Hash(i, tx, 71) % 15);
        const int y = 3 + static_cast<int>(Hash(i, tx, 73) % 14);
        canvas.Set(x, y, Material::Flame, 0.55 + 0.4 * Unit(i, tx, 75));
    }
}

// ---------------------------------------------------------------- the name

// The letters on a grid of 7 columns by 9 rows ("I" is 6 wide); '#' is solid.
struct Letter {
    int columns = 7;
    std::array<const char*, 9> rows{};
};

// clang-format off
const Letter LetterV{7, {
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "###.###",
    ".##.##.",
    "..###..",
    "...#..."
}};
const Letter LetterO{7, {
    ".#####.",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    ".#####."
}};
const Letter LetterR{7, {
    "######.",
    "##...##",
    "##...##",
    "##...##",
    "######.",
    "##.##..",
    "##..##.",
    "##...##",
    "##...##"
}};
const Letter LetterM{7, {
    "##...##",
    "###.###",
    "#######",
    "##.#.##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##"
}};
const Letter LetterL{7, {
    "##.....",
    "##.....",
    "##.....",
    "##.....",
    "##.....",
    "##.....",
    "##.....",
    "#######",
    "#######"
}};
const Letter LetterI{6, {
    "######",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
    "..##..",
    "######"
}};
const Letter LetterN{7, {
    "##...##",
    "###..##",
    "####.##",
    "##.####",
    "##..###",
    "##...##",
    "##...##",
    "##...##",
    "##...##"
}};
// clang-format on

constexpr int CellWidthPx = 4;
constexpr int CellHeightPx = 6;
constexpr int LetterGapPx = 6;
constexpr int NameTopY = 52;
constexpr int NameHeightPx = 9 * CellHeightPx;

// The blocky letters, with their corners rounded a little.
Field NameMask(int& leftPx, int& rightPx) {
    const Letter* name[] = {&LetterV, &LetterO, &LetterR, &LetterM, &LetterL, &LetterI, &LetterN};
    int width = -LetterGapPx;
    for (const Letter* letter : name) width += letter->columns * CellWidthPx + LetterGapPx;
    leftPx = (WidthPx - width) / 2;
    rightPx = leftPx + width - 1;
    Field blocks;
    int x0 = leftPx;
    for (const Letter* letter : name) {
        for (int row = 0; row < 9; ++row) {
            for (int column = 0; column < letter->columns; ++column) {
                if (letter->rows[static_cast<std::size_t>(row)][column] != '#') continue;
                for (int dy = 0; dy < CellHeightPx; ++dy) {
                    for (int dx = 0; dx < CellWidthPx; ++dx) {
                        blocks.Ref(x0 + column * CellWidthPx + dx, NameTopY + row * CellHeightPx + dy) = 1;
                    }
                }
            }
        }
        x0 += letter->columns * CellWidthPx + LetterGapPx;
    }
    Field rounded = BoxBlur(blocks, 1);
    for (double& v : rounded.values) v = v >= 0.5 ? 1 : 0;
    return rounded;
}

// Bright above, a dark band at the middle and a warm glow below it: polished
// metal reflecting a dark room.
double MetalGradient(double t) {
    if (t < 0.50) return 0.96 - 0.62 * t;
    if (t < 0.56) return 0.40;
    return 0.46 + 0.42 * (t - 0.56) / 0.44;
}

void DrawName(Canvas& canvas) {
    int leftPx = 0, rightPx = 0;
    const Field mask = NameMask(leftPx, rightPx);
    const Field soft = BoxBlur(mask, 3);

    // The shadow the letters throw down and to the right onto the wall.
    Field shifted;
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) shifted.Ref(x, y) = mask.At(x - 4, y - 5);
    }
    const Field shadow = BoxBlur(shifted, 2);
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * WidthPx + x);
            if (canvas.material[i] == Material::Wall) canvas.level[i] *= 1 - 0.8 * shadow.At(x, y);
        }
    }

    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            if (mask.At(x, y) > 0) {
                // The bevel: light from the upper left on the sloping rim.
                const double gx = (soft.At(x + 1, y) - soft.At(x - 1, y)) * 3.5;
                const double gy = (soft.At(x, y + 1) - soft.At(x, y - 1)) * 3.5;
                const double shade = 0.8 * gx + 0.6 * gy;
                const double t = static_cast<double>(y - NameTopY) / NameHeightPx;
                const double v = MetalGradient(t) + 0.6 * shade + 0.05 * (Unit(x, y, 81) - 0.5);
                canvas.Set(x, y, Material::Gold, v);
                continue;
            }
            bool touches = false;
            for (int dy = -1; dy <= 1 && !touches; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (mask.At(x + dx, y + dy) > 0) {
                        touches = true;
                        break;
                    }
                }
            }
            if (touches) canvas.Set(x, y, Material::Black, 0);  // a dark outline
        }
    }

    // A rule under the name with a diamond in its middle.
    constexpr int RuleY = 116;
    for (int x = leftPx + 16; x <= rightPx - 16; ++x) {
        const double fade = std::min(1.0, std::min(x - (leftPx + 16), (rightPx - 16) - x) / 24.0);
        canvas.Set(x, RuleY - 1, Material::Black, 0);
        canvas.Set(x, RuleY, Material::Gold, 0.35 + 0.55 * fade);
        canvas.Set(x, RuleY + 1, Material::Gold, 0.15 + 0.3 * fade);
        canvas.Set(x, RuleY + 2, Material::Black, 0);
    }
    for (int dy = -5; dy <= 5; ++dy) {
        const int half = 5 - std::abs(dy);
        for (int dx = -half - 1; dx <= half + 1; ++dx) {
            const bool rim = std::abs(dx) == half + 1;
            const double v = dy < 0 || (dy == 0 && dx < 0) ? 0.9 - 0.05 * std::abs(dx) : 0.45;
            canvas.Set(160 + dx, RuleY + dy, rim ? Material::Black : Material::Gold, v);
        }
    }

    // Glints where the light catches a corner.
    const int glints[][2] = {
        {leftPx + 2, NameTopY + 2}, {160 + 36, NameTopY + 1}, {rightPx - 3, NameTopY + 2}};
    for (const auto& g : glints) {
        for (int d = -4; d <= 4; ++d) {
            const Material m = std::abs(d) <= 2 ? Material::Glint : Material::Gold;
            canvas.Set(g[0] + d, g[1], m, 1);
            canvas.Set(g[0], g[1] + d, m, 1);
        }
        canvas.Set(g[0] - 1, g[1] - 1, Material::Gold, 0.95);
        canvas.Set(g[0] + 1, g[1] + 1, Material::Gold, 0.95);
        canvas.Set(g[0] + 1, g[1] - 1, Material::Gold, 0.95);
        canvas.Set(g[0] - 1, g[1] + 1, Material::Gold, 0.95);
    }
}

// ---------------------------------------------------------------- to palette indices

constexpr int Bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int Quantise(const Ramp& ramp, double level, int x, int y) {
    const double dither = (Bayer4[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
    const double scaled = std::clamp(level, 0.0, 1.0) * (ramp.count - 1) + dither;
    const int step = std::clamp(static_cast<int>(std::lround(scaled)), 0, ramp.count - 1);
    return ramp.first + step;
}

std::vector<std::uint8_t> ToIndices(const Canvas& canvas) {
    std::vector<std::uint8_t> pixels(WidthPx * HeightPx, 0);
    for (int y = 0; y < HeightPx; ++y) {
        for (int x = 0; x < WidthPx; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * WidthPx + x);
            const double v = canvas.level[i];
            int index = 0;
            switch (canvas.material[i]) {
                case Material::Black:
                    index = 0;
                    break;
                case Material::Wall:
                    index = Quantise(WallRamp, v, x, y);
                    break;
                case Material::Gold:
                    index = Quantise(GoldRamp, v, x, y);
                    break;
                case Material::Flame:
                    index = Quantise(FlameRamp, v, x, y);
                    break;
                case Material::Iron:
                    index = Quantise(IronRamp, v, x, y);
                    break;
                case Material::Glint:
                    index = GlintIndex;
                    break;
            }
            pixels[i] = static_cast<std::uint8_t>(index);
        }
    }
    return pixels;
}

// ---------------------------------------------------------------- the file

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::vector<std::uint8_t> BmpBytes(const std::array<Colour, 256>& palette,
                                   const std::vector<std::uint8_t>& pixels) {
    constexpr std::uint32_t PixelOffset = 14 + 40 + 256 * 4;
    constexpr std::uint32_t PixelBytes = WidthPx * HeightPx;
    std::vector<std::uint8_t> out;
    out.reserve(PixelOffset + PixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, PixelOffset + PixelBytes);  // file size
    Put32(out, 0);                         // reserved
    Put32(out, PixelOffset);
    Put32(out, 40);  // info header size
    Put32(out, WidthPx);
    Put32(out, HeightPx);  // positive: bottom row first
    Put16(out, 1);         // planes
    Put16(out, 8);         // bits per pixel
    Put32(out, 0);         // no compression
    Put32(out, PixelBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 256);  // colours used
    Put32(out, 0);    // all of them important
    for (const Colour& c : palette) {
        out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(c.blue, 0.0, 255.0))));
        out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(c.green, 0.0, 255.0))));
        out.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(c.red, 0.0, 255.0))));
        out.push_back(0);
    }
    for (int y = HeightPx - 1; y >= 0; --y) {
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * WidthPx;
        out.insert(out.end(), row, row + WidthPx);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_logo OUTPUT.bmp\n");
        return 2;
    }
    Canvas canvas;
    DrawWall(canvas);
    DrawFloor(canvas);
    for (const Torch& torch : Torches) DrawTorch(canvas, torch);
    DrawName(canvas);
    const std::vector<std::uint8_t> bytes = BmpBytes(MakePalette(), ToIndices(canvas));

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
