// Whole screens of the real program, played headless from key scripts: the
// menu's two panels, the information and credits pages, the exit banner, the
// logo, a game over with and without a new best score, and a victory. Each
// run writes `cells` and `shot` captures that are held against expected files
// kept beside the scripts (tests/e2e/screens/), cell by cell, colour by colour
// and, where the picture itself matters, pixel by pixel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path ScreensDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "screens";
const fs::path DataDir = fs::path(VORMLIN_SOURCE_DIR) / "data";
const fs::path GlyphFile = fs::path(VORMLIN_SOURCE_DIR) / "src" / "console" / "data" / "cp437-8x8.bin";

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 40;
constexpr int CellPx = 8;
constexpr int PictureWidthPx = 320;
constexpr int PictureHeightPx = 200;
// The title band covers pixel rows 0-56; the menu and the pages use text rows 9-25.
constexpr int BandBottomPx = 56;
constexpr int FirstPanelRow = 9;

using testsupport::Lines;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Where two captures differ, row by row; empty when they agree. The rows are
// numbered from `firstRow`, as on the screen.
std::string RowDifferences(const std::vector<std::string>& want, const std::vector<std::string>& got,
                           int firstRow = 1) {
    std::ostringstream report;
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string a = i < want.size() ? want[i] : "(none)";
        const std::string b = i < got.size() ? got[i] : "(none)";
        if (a != b) {
            report << "row " << firstRow + static_cast<int>(i) << "\n  expected |" << a << "|\n  actual   |" << b
                   << "|\n";
        }
    }
    return report.str();
}

// One character per text cell for the colours its pixels hold: '.' for a cell
// without ink, the hex digit of a text colour 1-15, 'g' to 'v' for the greys
// 16-31, '?' for one colour above 31 and '+' for a cell of several colours.
std::vector<std::string> CellColours(const testsupport::PngImage& shot, int firstRow, int lastRow) {
    std::vector<std::string> rows;
    for (int row = firstRow; row <= lastRow; ++row) {
        std::string line;
        for (int column = 1; column <= ScreenColumns; ++column) {
            std::set<int> inks;
            for (int y = (row - 1) * CellPx; y < row * CellPx; ++y) {
                for (int x = (column - 1) * CellPx; x < column * CellPx; ++x) {
                    if (shot.At(x, y) != 0) inks.insert(shot.At(x, y));
                }
            }
            if (inks.empty()) {
                line += '.';
            } else if (inks.size() > 1) {
                line += '+';
            } else if (*inks.begin() < 16) {
                line += "0123456789abcdef"[*inks.begin()];
            } else if (*inks.begin() < 32) {
                line += static_cast<char>('g' + *inks.begin() - 16);
            } else {
                line += '?';
            }
        }
        rows.push_back(line);
    }
    return rows;
}

// 6-bit palette levels as a shot stores them.
testsupport::PngColour Scaled(int red, int green, int blue) {
    auto scale = [](int level) { return static_cast<int>(std::lround(level * 255.0 / 63.0)); };
    return {scale(red), scale(green), scale(blue)};
}

// The 16 text colours the menu, the pages and the play are drawn in.
const std::array<testsupport::PngColour, 16> TextColours = {
    Scaled(0, 0, 0),    Scaled(0, 0, 42),   Scaled(0, 42, 0),   Scaled(0, 42, 42),
    Scaled(42, 0, 0),   Scaled(42, 0, 42),  Scaled(42, 21, 0),  Scaled(42, 42, 42),
    Scaled(21, 21, 21), Scaled(21, 21, 63), Scaled(21, 63, 21), Scaled(21, 63, 63),
    Scaled(63, 21, 21), Scaled(63, 21, 63), Scaled(63, 63, 21), Scaled(63, 63, 63),
};

class Screens : public testsupport::RunDirectoryTest {
protected:
    // Kept for a look when the test fails: the captures and the actual colour maps.
    Screens() : RunDirectoryTest("vormlin-screens-") {}

    // A game directory whose index names one level of the fixtures.
    void UseLevel(const std::string& levelFile) {
        WriteFile(dir_ / "NVLEVELS.LI", "1\r\n" + levelFile + "\r\n");
        fs::copy_file(ScreensDir / levelFile, dir_ / levelFile);
    }

    testsupport::ProcessResult Run(const std::string& script, std::vector<std::string> switches = {"/NOLOGO"}) {
        testsupport::ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = {"--headless", "--script", (ScreensDir / script).string()};
        options.args.insert(options.args.end(), switches.begin(), switches.end());
        options.workingDir = dir_.string();
        options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        options.timeoutMs = 120000;
        return testsupport::RunProcess(options);
    }

    std::vector<std::string> Capture(const std::string& name) {
        const std::vector<std::string> lines = Lines(ReadFile(dir_ / name));
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(ScreenRows)) << "capture " << name;
        return lines;
    }

    // The whole capture against its expected file of the same name.
    void ExpectCells(const std::string& name) {
        const std::vector<std::string> want = Lines(ReadFile(ScreensDir / name));
        ASSERT_EQ(want.size(), static_cast<std::size_t>(ScreenRows)) << "expected " << name;
        const std::string differences = RowDifferences(want, Capture(name));
        EXPECT_TRUE(differences.empty()) << name << "\n" << differences;
    }

    // Rows `firstRow` on of a capture against an expected file holding just those rows.
    void ExpectRows(const std::string& expectedName, const std::string& captureName, int firstRow) {
        const std::vector<std::string> want = Lines(ReadFile(ScreensDir / expectedName));
        ASSERT_FALSE(want.empty()) << "expected " << expectedName;
        const std::vector<std::string> all = Capture(captureName);
        ASSERT_GE(all.size(), static_cast<std::size_t>(firstRow - 1) + want.size()) << captureName;
        const std::vector<std::string> got(all.begin() + (firstRow - 1),
                                           all.begin() + (firstRow - 1) + static_cast<std::ptrdiff_t>(want.size()));
        const std::string differences = RowDifferences(want, got, firstRow);
        EXPECT_TRUE(differences.empty()) << captureName << " against " << expectedName << "\n" << differences;
    }

    testsupport::PngImage Shot(const std::string& name) {
        testsupport::PngImage image = testsupport::ReadPng((dir_ / name).string());
        EXPECT_TRUE(image.ok) << image.error;
        if (image.ok) {
            EXPECT_TRUE(image.indexed()) << name;
            EXPECT_EQ(image.widthPx, PictureWidthPx) << name;
            EXPECT_EQ(image.heightPx, PictureHeightPx) << name;
        }
        return image;
    }

    // The colours of text rows 9-25 of a shot against `<stem>.colours`; the
    // actual map is left beside the captures.
    void ExpectPanelColours(const std::string& shotName, const std::string& stem) {
        const testsupport::PngImage shot = Shot(shotName);
        ASSERT_TRUE(shot.ok && shot.widthPx == PictureWidthPx && shot.heightPx == PictureHeightPx);
        const std::vector<std::string> got = CellColours(shot, FirstPanelRow, ScreenRows);
        std::string text;
        for (const std::string& line : got) text += line + "\n";
        WriteFile(dir_ / (stem + ".colours"), text);
        const std::vector<std::string> want = Lines(ReadFile(ScreensDir / (stem + ".colours")));
        ASSERT_EQ(want.size(), got.size()) << "expected " << stem << ".colours";
        const std::string differences = RowDifferences(want, got, FirstPanelRow);
        EXPECT_TRUE(differences.empty()) << stem << " colours\n" << differences;
    }

    // The title as the menu shows it, not the logo: the text colours in the
    // palette, the band drawn in greys, and nothing below it.
    void ExpectTitleNotLogo(const testsupport::PngImage& shot, const std::string& what) {
        ASSERT_TRUE(shot.ok) << what;
        ASSERT_GE(shot.palette.size(), TextColours.size()) << what;
        for (std::size_t i = 0; i < TextColours.size(); ++i) {
            EXPECT_EQ(shot.palette[i], TextColours[i]) << what << ": palette entry " << i;
        }
        EXPECT_GE(shot.At(0, 0), 16) << what;
        EXPECT_LE(shot.At(0, 0), 31) << what;
        int inkBelowBand = 0;
        for (int y = BandBottomPx + 1; y < PictureHeightPx; ++y) {
            for (int x = 0; x < PictureWidthPx; ++x) inkBelowBand += shot.At(x, y) != 0 ? 1 : 0;
        }
        EXPECT_EQ(inkBelowBand, 0) << what << ": pixels drawn below the title band";
    }
};

TEST_F(Screens, MenuShowsTheWelcomePanelThenTheBestScoresThenTheWelcomePanelAgain) {
    // Given the game with no score file
    UseLevel("TRAP.LEV");
    // When the menu is left alone for half a minute
    const auto result = Run("menu.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then the welcome panel shows first, in its colours
    ExpectCells("welcome.cells");
    ExpectPanelColours("welcome.png", "welcome");
    // And after its 12 seconds the best scores, ten empty entries
    ExpectCells("scores.cells");
    ExpectPanelColours("scores.png", "scores");
    // And after 11 more the welcome panel once again
    EXPECT_EQ(ReadFile(dir_ / "welcome-again.cells"), ReadFile(ScreensDir / "welcome.cells"));
}

TEST_F(Screens, InformationPagesTurnWithAAndDAndTheCreditsWaitForSpace) {
    // Given the menu
    UseLevel("TRAP.LEV");
    // When I opens the information, A and D turn its pages, SPACE goes back, C
    // opens the credits, Escape and x are pressed there and SPACE goes back
    const auto result = Run("pages.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then each page shows its lines in its colours
    ExpectCells("info0.cells");
    ExpectPanelColours("info0.png", "info0");
    ExpectCells("info1.cells");
    ExpectPanelColours("info1.png", "info1");
    EXPECT_EQ(ReadFile(dir_ / "info0-again.cells"), ReadFile(ScreensDir / "info0.cells"));
    ExpectCells("credits.cells");
    ExpectPanelColours("credits.png", "credits");
    // And SPACE leads back to the menu, which starts over with the welcome panel
    EXPECT_EQ(ReadFile(dir_ / "menu-after-info.cells"), ReadFile(ScreensDir / "welcome.cells"));
    EXPECT_EQ(ReadFile(dir_ / "menu-after-credits.cells"), ReadFile(ScreensDir / "welcome.cells"));
}

TEST_F(Screens, EscapeOnEitherPanelEndsTheProgramOnTheBanner) {
    UseLevel("TRAP.LEV");
    for (const char* script : {"exit-welcome.script", "exit-scores.script"}) {
        // Given the menu on one of its panels
        // When Escape is pressed
        const auto result = Run(script);
        // Then the program ends by itself with status 0, its text screen, the
        // banner, repeated as plain text on standard output
        ASSERT_FALSE(result.timedOut) << script << "\n" << result.Describe();
        EXPECT_EQ(result.exitStatus, 0) << script << "\n" << result.Describe();
        EXPECT_EQ(result.out, ReadFile(ScreensDir / "banner.txt"))
            << script << "\n" << RowDifferences(Lines(ReadFile(ScreensDir / "banner.txt")), Lines(result.out));
        EXPECT_EQ(result.err, "") << script;
    }
}

TEST_F(Screens, LogoIsHeldOnceAtTheStartAndNotAgainAfterAGame) {
    // Given the game with its logo picture
    UseLevel("TRAP.LEV");
    fs::copy_file(DataDir / "kru-lr.bmp", dir_ / "kru-lr.bmp");
    const std::string bmp = ReadFile(DataDir / "kru-lr.bmp");
    ASSERT_GT(bmp.size(), 1078u);
    auto byte = [&](std::size_t at) { return static_cast<int>(static_cast<unsigned char>(bmp[at])); };
    auto le32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(byte(at)) |
                                         static_cast<std::uint32_t>(byte(at + 1)) << 8 |
                                         static_cast<std::uint32_t>(byte(at + 2)) << 16 |
                                         static_cast<std::uint32_t>(byte(at + 3)) << 24);
    };
    const int widthPx = le32(18);
    const int heightPx = le32(22);
    ASSERT_EQ(widthPx, PictureWidthPx);
    ASSERT_EQ(heightPx, PictureHeightPx);
    ASSERT_EQ(bmp.size(), 1078u + static_cast<std::size_t>(widthPx * heightPx));

    // When the run starts with the logo on, and a game is lost and left to the title
    const auto result = Run("logo.script", {});
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();

    // Then a second into the run the screen is the picture: its palette (blue,
    // green, red, reserved; 8-bit levels taken down to 6 bits), its rows stored
    // bottom row first
    const testsupport::PngImage logo = Shot("logo.png");
    ASSERT_TRUE(logo.ok);
    ASSERT_EQ(logo.palette.size(), 256u);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t entry = 54 + 4 * i;
        EXPECT_EQ(logo.palette[i], Scaled(byte(entry + 2) / 4, byte(entry + 1) / 4, byte(entry) / 4))
            << "palette entry " << i;
    }
    int wrongPixels = 0;
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < widthPx; ++x) {
            const std::size_t at = 1078 + static_cast<std::size_t>((heightPx - 1 - y) * widthPx + x);
            if (logo.At(x, y) != byte(at)) {
                if (wrongPixels == 0) ADD_FAILURE() << "first wrong pixel at x " << x << ", y " << y;
                ++wrongPixels;
            }
        }
    }
    EXPECT_EQ(wrongPixels, 0);
    // And a second after the game has come back to the title there is no logo
    ExpectTitleNotLogo(Shot("title-after-game.png"), "after the game");
}

TEST_F(Screens, NoLogoSwitchShowsTheTitleAtOnce) {
    // Given the game with its logo picture
    UseLevel("TRAP.LEV");
    fs::copy_file(DataDir / "kru-lr.bmp", dir_ / "kru-lr.bmp");
    // When it starts with "/NOLOGO"
    const auto result = Run("nologo.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then a second in, when the logo would be held, the title is being drawn
    ExpectTitleNotLogo(Shot("title.png"), "with /NOLOGO");
}

TEST_F(Screens, GameOverWithABestScoreTakesTheNameAndSavesIt) {
    // Given a level whose hero starts beside a trap, and no score file
    UseLevel("TRAP.LEV");
    // When the hero walks into the trap three times and a name is typed
    const auto result = Run("gameover-best.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then the panel asks for the name over the level, the status lines as the
    // last turn left them
    ExpectCells("name-panel.cells");
    // And only letters, digits and blanks go into the name, Backspace taking
    // the last one away
    ExpectCells("name-typed.cells");
    // And the failure messages end on the prompt, rows 21-25 as expected
    ExpectRows("gameover-best-bottom.cells", "gameover-best-prompt.cells", 21);
    // And the score file holds the name as typed first, the nine empty entries after it
    std::string table = " 0            boB 7\r\n";
    for (int i = 0; i < 9; ++i) table += " 0            \r\n";
    EXPECT_EQ(ReadFile(dir_ / "TOPSCORE.ASC"), table);
    // And back on the menu the best-score panel shows it
    ExpectCells("scores-with-name.cells");
}

TEST_F(Screens, GameOverOutsideTheTableShowsNoPanelAndSavesTheSameFile) {
    // Given a level whose hero starts beside a trap, and ten scores all above 0
    UseLevel("TRAP.LEV");
    fs::copy_file(ScreensDir / "TEN.ASC", dir_ / "TOPSCORE.ASC");
    // When the hero walks into the trap three times
    const auto result = Run("gameover-low.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then no panel is shown, only the status lines with no life left
    ExpectCells("no-panel.cells");
    // And the score file is written again byte for byte as it was
    EXPECT_EQ(ReadFile(dir_ / "TOPSCORE.ASC"), ReadFile(ScreensDir / "TEN.ASC"));
    // And the failure messages pile up on rows 1-20, never beyond, and the
    // prompt stands on row 21 above the untouched rows 22-25
    ExpectRows("gameover-low-bottom.cells", "gameover-low-prompt.cells", 21);
    const std::vector<std::string> prompt = Capture("gameover-low-prompt.cells");
    ASSERT_EQ(prompt.size(), static_cast<std::size_t>(ScreenRows));
    const std::string messageAndLevel = " <>YOU'VEFAILD!#@%&";
    int messageRows = 0;
    for (int row = 1; row <= 20; ++row) {
        const std::string& line = prompt[static_cast<std::size_t>(row - 1)];
        EXPECT_EQ(line.find_first_not_of(messageAndLevel), std::string::npos) << "row " << row << " |" << line << "|";
        messageRows += line.find("FAILED!") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(messageRows, 10);
}

TEST_F(Screens, VictoryAfterTheLastLevelShowsTheBarAndTheMessage) {
    // Given a level whose exit is two steps from the start, one star on the way
    UseLevel("EXIT.LEV");
    // When the hero takes the star and the exit, and Enter gives the default name
    const auto result = Run("victory.script");
    ASSERT_EQ(result.exitStatus, 0) << result.Describe();
    // Then the map is wiped, the bar and the message stand on rows 3-5, and the
    // prompt on row 21 above the level's title line and status lines
    ExpectRows("victory-top.cells", "victory.cells", 1);
    ExpectRows("victory-bottom.cells", "victory.cells", 20);
    // And the picture's top 48 pixel rows are exactly the bar, its black box
    // and the message in yellow
    const testsupport::PngImage shot = Shot("victory.png");
    ASSERT_TRUE(shot.ok && shot.widthPx == PictureWidthPx && shot.heightPx == PictureHeightPx);
    std::vector<int> want(static_cast<std::size_t>(PictureWidthPx * 48), 0);
    auto set = [&](int x, int y, int colour) { want[static_cast<std::size_t>(y * PictureWidthPx + x)] = colour; };
    float colourValue = 32;
    float left = 160;
    for (int right = 160; right <= 220; ++right) {
        left = left - 1;
        const int colour = static_cast<int>(std::nearbyint(colourValue));  // halves to even
        for (int y = 20; y <= 34; ++y) {
            set(right, y, colour);
            set(static_cast<int>(left), y, colour);
        }
        colourValue = colourValue + 0.3f;
    }
    for (int x = 111; x <= 207; ++x) {
        set(x, 23, 0);
        set(x, 31, 0);
    }
    for (int y = 23; y <= 31; ++y) {
        set(111, y, 0);
        set(207, y, 0);
    }
    const std::string glyphs = ReadFile(GlyphFile);
    ASSERT_EQ(glyphs.size(), 2048u);
    const std::string message = "YOU'VE WON!!";
    for (std::size_t i = 0; i < message.size(); ++i) {
        const int code = static_cast<unsigned char>(message[i]);
        const int cellX = (15 - 1 + static_cast<int>(i)) * CellPx;
        for (int gy = 0; gy < CellPx; ++gy) {
            const int bits = static_cast<unsigned char>(glyphs[static_cast<std::size_t>(code * 8 + gy)]);
            for (int gx = 0; gx < CellPx; ++gx) set(cellX + gx, 24 + gy, (bits & (0x80 >> gx)) != 0 ? 14 : 0);
        }
    }
    int wrongPixels = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < PictureWidthPx; ++x) {
            if (shot.At(x, y) != want[static_cast<std::size_t>(y * PictureWidthPx + x)]) {
                if (wrongPixels == 0) {
                    ADD_FAILURE() << "first wrong pixel at x " << x << ", y " << y << ": " << shot.At(x, y)
                                  << " instead of " << want[static_cast<std::size_t>(y * PictureWidthPx + x)];
                }
                ++wrongPixels;
            }
        }
    }
    EXPECT_EQ(wrongPixels, 0);
    // And below them, down to the prompt, only the bursts' pixels: inside the
    // square of one of the three circles, in the colours 32-47
    struct Burst {
        int centreX;
        int centreY;
        int radius;
    };
    constexpr Burst Bursts[] = {{120, 80, 20}, {200, 120, 20}, {160, 100, 50}};
    int burstPixels = 0;
    int strayPixels = 0;
    for (int y = 48; y < 160; ++y) {
        for (int x = 0; x < PictureWidthPx; ++x) {
            const int colour = shot.At(x, y);
            if (colour == 0) continue;
            ++burstPixels;
            const bool inside = std::any_of(std::begin(Bursts), std::end(Bursts), [&](const Burst& b) {
                return x >= b.centreX - b.radius && x <= b.centreX + b.radius - 1 && y >= b.centreY - b.radius &&
                       y <= b.centreY + b.radius - 1;
            });
            if (!inside || colour < 32 || colour > 47) {
                if (strayPixels == 0) ADD_FAILURE() << "stray pixel at x " << x << ", y " << y << ": " << colour;
                ++strayPixels;
            }
        }
    }
    EXPECT_EQ(strayPixels, 0);
    EXPECT_GT(burstPixels, 1000);
    // And the score went into the table under the default name
    std::string table = " 60           Vormlin\r\n";
    for (int i = 0; i < 9; ++i) table += " 0            \r\n";
    EXPECT_EQ(ReadFile(dir_ / "TOPSCORE.ASC"), table);
    // And SPACE leads back to the title and the menu
    ExpectCells("title-after-victory.cells");
}

}  // namespace
