// What the console knows of each cell of the picture: a cell last painted with
// a character is read back, and repainted with the same character passed over,
// without looking at its pixels. These tests hold that to the rule the game
// plays by: a cell reads as the first glyph its ink pattern matches, and only
// its pixels count, whatever prints, lines, boxes, pixels, scrolls, clears and
// palette changes came before. The reference reading below matches the pixels
// against the font itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/test_host.h"

namespace {

using console::Console;
using console::ScreenMode;

// The character a cell's pixels show: the first code whose glyph has exactly
// the cell's ink pattern (any colour but 0 is ink); 32 for code 0 or no match.
int GlyphReading(const Console& console, int row, int column) {
    std::uint8_t pattern[8] = {};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::size_t at = static_cast<std::size_t>(((row - 1) * 8 + y) * 320 + (column - 1) * 8 + x);
            if (console.Picture()[at] != 0) pattern[y] = static_cast<std::uint8_t>(pattern[y] | (0x80 >> x));
        }
    }
    for (int code = 0; code < 256; ++code) {
        bool same = true;
        for (int y = 0; y < 8 && same; ++y) {
            same = console::Font8x8()[static_cast<std::size_t>(code * 8 + y)] == pattern[y];
        }
        if (same) return code == 0 ? 32 : code;
    }
    return 32;
}

// Every cell of the picture read both ways; the first cell where they differ.
std::string FirstDifference(Console& console) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 40; ++column) {
            const int expected = GlyphReading(console, row, column);
            const int shown = console.CellChar(row, column);
            const auto read = console.ReadCellChar(static_cast<float>(row), static_cast<float>(column));
            if (shown != expected || read != expected) {
                return "cell " + std::to_string(row) + "," + std::to_string(column) + ": pixels show " +
                       std::to_string(expected) + ", CellChar " + std::to_string(shown) + ", ReadCellChar " +
                       (read ? std::to_string(*read) : std::string("nothing"));
            }
        }
    }
    return "";
}

void PrintAt(Console& console, int row, int column, int colour, const std::string& text) {
    console.SetCursor(static_cast<float>(row), static_cast<float>(column));
    console.SetTextColour(static_cast<float>(colour));
    console.PrintText(text);
}

// Plots the ink of a glyph into a cell pixel by pixel, as a picture would.
void PlotGlyph(Console& console, int row, int column, int code, int colour) {
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if ((console::Font8x8()[static_cast<std::size_t>(code * 8 + y)] & (0x80 >> x)) == 0) continue;
            console.PlotPixel(static_cast<float>((column - 1) * 8 + x), static_cast<float>((row - 1) * 8 + y),
                              static_cast<float>(colour));
        }
    }
}

struct MixCase {
    const char* name;
    std::function<void(Console&)> steps;
};

TEST(CellKnowledge, ReadsEveryCellAsItsPixelsAfterPrintsAndPictureDrawing) {
    const MixCase cases[] = {
        {"a print", [](Console& c) { PrintAt(c, 3, 3, 8, "#"); }},
        {"a print in colour 0", [](Console& c) { PrintAt(c, 3, 3, 0, "@&"); }},
        {"the blank glyphs", [](Console& c) { PrintAt(c, 3, 3, 15, std::string("\x00 \xff", 3)); }},
        {"every code in one colour",
         [](Console& c) {
             for (int code = 0; code < 256; ++code) {
                 PrintAt(c, 1 + code / 40, 1 + code % 40, 9, std::string(1, static_cast<char>(code)));
             }
         }},
        {"a pixel more in a printed cell",
         [](Console& c) {
             PrintAt(c, 3, 3, 8, "#");
             c.PlotPixel(16, 16, 15);
         }},
        {"a pixel of the ink in another colour",
         [](Console& c) {
             PrintAt(c, 3, 3, 8, "#");
             for (int x = 16; x < 24; ++x) c.PlotPixel(static_cast<float>(x), 16, 200);
         }},
        {"a pixel put back as it was",
         [](Console& c) {
             PrintAt(c, 3, 3, 8, "#");
             c.PlotPixel(16, 16, 15);
             c.PlotPixel(16, 16, 0);
         }},
        {"a pixel of the ink taken away",
         [](Console& c) {
             PrintAt(c, 5, 5, 14, "k");
             for (int y = 32; y < 40; ++y) {
                 for (int x = 32; x < 40; ++x) {
                     if (c.Picture()[static_cast<std::size_t>(y * 320 + x)] != 0) {
                         c.PlotPixel(static_cast<float>(x), static_cast<float>(y), 0);
                         return;
                     }
                 }
             }
         }},
        {"a glyph plotted pixel by pixel", [](Console& c) { PlotGlyph(c, 4, 7, 'A', 4); }},
        {"a print over a plotted glyph",
         [](Console& c) {
             PlotGlyph(c, 4, 7, 'A', 4);
             PrintAt(c, 4, 7, 4, "A");
             PrintAt(c, 4, 8, 4, "B");
         }},
        {"a filled box over printed cells",
         [](Console& c) {
             PrintAt(c, 2, 1, 7, "STARS");
             c.FillBox(8, 8, 23, 15, 5);
         }},
        {"a box of colour 0 over printed cells",
         [](Console& c) {
             PrintAt(c, 2, 1, 7, "STARS");
             c.FillBox(0, 8, 39, 15, 0);
         }},
        {"a frame across cells, then prints into part of it",
         [](Console& c) {
             PrintAt(c, 10, 10, 2, "SCORE:   120");
             c.DrawBox(70, 70, 130, 85, 14);
             PrintAt(c, 10, 12, 2, "OR");
         }},
        {"lines of the wipe, then the map drawn again",
         [](Console& c) {
             PrintAt(c, 6, 1, 8, "########~~DD%%LLkk**$$@@&&");
             for (int x = 0; x < 320; x += 2)
                 c.DrawLine(static_cast<float>(x), 0, static_cast<float>(x), 175, 0);
             PrintAt(c, 6, 3, 8, "#~D");
         }},
        {"a diagonal line through printed cells",
         [](Console& c) {
             PrintAt(c, 1, 1, 15, "@@@@@@@@");
             c.DrawLine(0, 0, 63, 63, 15);
         }},
        {"a scroll of the text window",
         [](Console& c) {
             PrintAt(c, 10, 4, 6, "$");
             c.PlotPixel(25, 73, 3);
             PrintAt(c, 25, 1, 10, "TOP:");
             PrintAt(c, 24, 1, 12, "row 24");
             c.PrintLine("!");
         }},
        {"a palette change",
         [](Console& c) {
             PrintAt(c, 8, 8, 33, "*");
             c.SetPaletteEntry(33, 0, 0, 0);
             c.SetPaletteEntry(0, 63, 63, 63);
         }},
        {"a clear after drawing",
         [](Console& c) {
             PrintAt(c, 8, 8, 33, "*");
             c.FillBox(0, 0, 100, 100, 9);
             c.ClearScreen();
             PrintAt(c, 9, 9, 3, "L");
         }},
        {"a switch to the text screen and back",
         [](Console& c) {
             c.FillBox(0, 0, 319, 199, 9);
             c.SetScreenMode(ScreenMode::TextMode);
             c.SetScreenMode(ScreenMode::PictureMode);
             PrintAt(c, 1, 1, 3, "D");
         }},
    };
    for (const MixCase& c : cases) {
        // Given the picture
        testsupport::TestHost host;
        Console console(host);
        console.SetScreenMode(ScreenMode::PictureMode);
        // When prints and picture drawing meet on the same cells
        c.steps(console);
        // Then every cell reads as its pixels show, in the console and in a copy of it
        EXPECT_EQ(FirstDifference(console), "") << c.name;
        Console copy = console;
        EXPECT_EQ(FirstDifference(copy), "") << c.name << " (copy)";
    }
}

// A small generator of its own, so that the mix below is the same on every run.
class Steps {
public:
    int Below(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(n));
    }

private:
    std::uint32_t state_ = 20261221u;
};

TEST(CellKnowledge, AMixOfPrintsAndDrawingKeepsReadingsPixelsAndScreenVersions) {
    // Given the picture, and the characters the game's cells show most
    const std::string codes =
        std::string(" #~D%Lk*$@&0123456789:/ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "\x00\xff\xdb";
    const int colours[] = {0, 1, 2, 8, 9, 10, 14, 15, 200, 255};
    testsupport::TestHost host;
    Console console(host);
    console.SetScreenMode(ScreenMode::PictureMode);
    Steps steps;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<std::uint8_t> before = console.Picture();
        const std::uint64_t version = console.ScreenVersion();
        // When a print, a pixel, a line, a box or a scroll lands on the cells of rows 22-25
        const int row = 22 + steps.Below(4);
        const int column = 1 + steps.Below(4);
        const int colour = colours[steps.Below(10)];
        const int kind = steps.Below(10);
        int printed = 0;
        if (kind < 6) {
            std::string text;
            for (int n = 1 + steps.Below(3); n > 0; --n) {
                text += codes[static_cast<std::size_t>(steps.Below(static_cast<int>(codes.size())))];
            }
            PrintAt(console, row, column, colour, text);
            printed = static_cast<unsigned char>(text.back());
        } else if (kind == 6) {
            console.PlotPixel(static_cast<float>(steps.Below(32)), static_cast<float>(168 + steps.Below(32)),
                              static_cast<float>(colour));
        } else if (kind == 7) {
            console.DrawLine(static_cast<float>(steps.Below(32)), static_cast<float>(168 + steps.Below(32)),
                             static_cast<float>(steps.Below(32)), static_cast<float>(168 + steps.Below(32)),
                             static_cast<float>(colour));
        } else if (kind == 8) {
            const int x = steps.Below(32);
            const int y = 168 + steps.Below(32);
            if (steps.Below(2) == 0) {
                console.FillBox(static_cast<float>(x), static_cast<float>(y),
                                static_cast<float>(x + steps.Below(9)),
                                static_cast<float>(y + steps.Below(9)), static_cast<float>(colour));
            } else {
                console.DrawBox(static_cast<float>(x), static_cast<float>(y),
                                static_cast<float>(x + steps.Below(9)),
                                static_cast<float>(y + steps.Below(9)), static_cast<float>(colour));
            }
        } else {
            // A line end on row 24 scrolls the window up a row.
            PrintAt(console, 24, column, colour, "");
            console.PrintLine("");
        }
        // Then the cells read as their pixels show
        ASSERT_EQ(FirstDifference(console), "");
        // and a printed cell holds exactly its glyph's pixels
        if (printed != 0 && console.CursorColumn() >= 2) {
            const int x0 = (console.CursorColumn() - 2) * 8;
            const int y0 = (console.CursorRow() - 1) * 8;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool ink =
                        (console::Font8x8()[static_cast<std::size_t>(printed * 8 + y)] & (0x80 >> x)) != 0;
                    ASSERT_EQ(console.Picture()[static_cast<std::size_t>((y0 + y) * 320 + x0 + x)],
                              ink ? colour : 0);
                }
            }
        }
        // and the screen's version went up exactly when its pixels changed
        ASSERT_EQ(console.ScreenVersion() != version, console.Picture() != before);
    }
}

struct VersionCase {
    const char* name;
    std::function<void(Console&)> before;
    std::function<void(Console&)> step;
    bool changes;
};

TEST(CellKnowledge, ScreenVersionGoesUpOnlyWhenTheCellsShowSomethingElse) {
    const VersionCase cases[] = {
        {"the same text again", [](Console& c) { PrintAt(c, 24, 3, 15, "LIVES:  3"); },
         [](Console& c) { PrintAt(c, 24, 3, 15, "LIVES:  3"); }, false},
        {"a blank on a cleared cell", [](Console&) {}, [](Console& c) { PrintAt(c, 5, 5, 15, " "); }, false},
        {"a blank over a blank of another colour", [](Console& c) { PrintAt(c, 5, 5, 15, " "); },
         [](Console& c) { PrintAt(c, 5, 5, 3, " "); }, false},
        {"a character in colour 0 over a blank", [](Console& c) { PrintAt(c, 5, 5, 15, " "); },
         [](Console& c) { PrintAt(c, 5, 5, 0, "@"); }, false},
        {"the blank glyphs over each other", [](Console& c) { PrintAt(c, 5, 5, 15, std::string(1, '\0')); },
         [](Console& c) { PrintAt(c, 5, 5, 9, "\xff"); }, false},
        {"a character over its own plotted pixels", [](Console& c) { PlotGlyph(c, 4, 7, 'A', 4); },
         [](Console& c) { PrintAt(c, 4, 7, 4, "A"); }, false},
        {"a box of colour 0 on cleared cells", [](Console&) {},
         [](Console& c) { c.FillBox(0, 0, 99, 99, 0); }, false},
        {"the same digit of a status line", [](Console& c) { PrintAt(c, 25, 16, 9, " 0 / 5"); },
         [](Console& c) { PrintAt(c, 25, 16, 9, " 1 / 5"); }, true},
        {"the same text in another colour", [](Console& c) { PrintAt(c, 24, 3, 15, "LIVES:  3"); },
         [](Console& c) { PrintAt(c, 24, 3, 14, "LIVES:  3"); }, true},
        {"a character over a pixel too many",
         [](Console& c) {
             PrintAt(c, 3, 3, 8, "#");
             c.PlotPixel(16, 16, 15);
         },
         [](Console& c) { PrintAt(c, 3, 3, 8, "#"); }, true},
        {"a scroll of a blank window", [](Console& c) { PrintAt(c, 25, 1, 10, "TOP:"); },
         [](Console& c) {
             c.SetCursor(24, 1);
             c.PrintLine("");
         },
         false},
        {"a scroll of a row with something on it", [](Console& c) { PrintAt(c, 20, 1, 10, "~"); },
         [](Console& c) {
             c.SetCursor(24, 1);
             c.PrintLine("");
         },
         true},
        {"a blank over a character", [](Console& c) { PrintAt(c, 3, 3, 8, "#"); },
         [](Console& c) { PrintAt(c, 3, 3, 8, " "); }, true},
    };
    for (const VersionCase& c : cases) {
        // Given what a cell shows
        testsupport::TestHost host;
        Console console(host);
        console.SetScreenMode(ScreenMode::PictureMode);
        c.before(console);
        const std::vector<std::uint8_t> picture = console.Picture();
        const std::uint64_t version = console.ScreenVersion();
        // When it is printed or drawn on
        c.step(console);
        // Then the version goes up just when the pixels have changed
        EXPECT_EQ(console.Picture() != picture, c.changes) << c.name;
        EXPECT_EQ(console.ScreenVersion() != version, c.changes) << c.name;
    }
}

TEST(CellKnowledge, ACopyKnowsItsOwnCells) {
    // Given a console with a pixel drawn over a printed cell, and a copy of it
    testsupport::TestHost host;
    Console console(host);
    console.SetScreenMode(ScreenMode::PictureMode);
    PrintAt(console, 3, 3, 8, "#$");
    console.PlotPixel(16, 16, 15);
    Console copy = console;
    // When each is printed on differently
    PrintAt(console, 3, 3, 8, "#");
    console.PlotPixel(24, 16, 15);
    PrintAt(copy, 3, 4, 8, "k");
    // Then each reads its own cells as its pixels show
    EXPECT_EQ(console.CellChar(3, 3), '#');
    EXPECT_EQ(console.CellChar(3, 4), GlyphReading(console, 3, 4));
    EXPECT_EQ(copy.CellChar(3, 3), ' ');
    EXPECT_EQ(copy.CellChar(3, 4), 'k');
    EXPECT_EQ(FirstDifference(console), "");
    EXPECT_EQ(FirstDifference(copy), "");
}

}  // namespace
