#pragma once
// What the play tests share: a console in the picture mode on a virtual-clock
// host that can watch the game as it runs, a game with its point values set as
// at start-up, small maps printed straight into the cells, and a way to know
// the enemy's next wandering rolls in advance.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "play/game.h"
#include "play/game_state.h"
#include "support/test_host.h"

namespace playtest {

// The test host, plus a look at the console after every clock reading and
// keyboard poll and at every tone as it is queued.
class WatchingHost : public testsupport::TestHost {
public:
    std::function<void(console::Console&)> afterCall;
    std::function<void(const console::ToneEvent&)> onTone;

    void AfterCall(console::Console& console, console::HostCall call, bool idle) override {
        TestHost::AfterCall(console, call, idle);
        if (afterCall) afterCall(console);
    }
    void QueueTone(const console::ToneEvent& tone) override {
        TestHost::QueueTone(tone);
        if (onTone) onTone(tone);
    }
};

// A console, a game and a host, as the game has them between start-up and the menu.
struct PlayBench {
    PlayBench() : game(host), console(game.console) {
        console.SetScreenMode(console::ScreenMode::PictureMode);
        play::SetUpPointValues(game.state);
        play::NewGameReset(game.state);
        game.state.soundOn = 1;
        game.state.logoOn = 0;
    }

    // Prints the rows of a map into the cells, row `firstRow` on.
    void PrintMap(const std::vector<std::string>& rows, int firstRow = 1, float colour = 7) {
        console.SetTextColour(colour);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            console.SetCursor(static_cast<float>(firstRow + static_cast<int>(i)), 1);
            console.PrintText(rows[i]);
        }
    }
    void PrintAt(int row, int column, const std::string& text, float colour = 7) {
        Print(game, row, column, text, colour);
    }
    static void Print(play::Game& game, int row, int column, const std::string& text, float colour) {
        game.console.SetTextColour(colour);
        game.console.SetCursor(static_cast<float>(row), static_cast<float>(column));
        game.console.PrintText(text);
    }

    char Cell(int row, int column) const { return static_cast<char>(console.CellChar(row, column)); }
    std::string RowText(int row, int first = 1, int last = 40) const {
        std::string text;
        for (int c = first; c <= last; ++c) text += Cell(row, c);
        return text;
    }
    // The colour of a cell's ink (its first lit pixel), 0 for a blank cell.
    int InkColour(int row, int column) const {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int p = Pixel((column - 1) * 8 + x, (row - 1) * 8 + y);
                if (p != 0) return p;
            }
        }
        return 0;
    }
    int Pixel(int x, int y) const { return console.Picture()[static_cast<std::size_t>(y * 320 + x)]; }

    std::vector<int> ToneFrequencies() const {
        std::vector<int> frequencies;
        for (const auto& tone : host.tones) frequencies.push_back(tone.frequencyHz);
        return frequencies;
    }

    // Seeds the generator so that the next wandering rolls, floor(RandomUnit x 4),
    // come out as `codes`. Seeding sets bits 8-23 of the generator's state from a
    // number's bits; the low byte stays.
    void ArrangeRolls(std::initializer_list<int> codes) {
        const std::uint32_t low = console.RandomState() & 0xFF;
        for (std::uint32_t high = 0; high < 0x10000; ++high) {
            std::uint32_t s = (high << 8) | low;
            bool matches = true;
            for (int code : codes) {
                s = static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * 16598013u + 12820163u) &
                                               0xFFFFFFu);
                if (static_cast<int>(s >> 22) != code) {
                    matches = false;
                    break;
                }
            }
            if (!matches) continue;
            // A number between 1 and 2 whose upper words XOR to `high`.
            const std::uint64_t bits = (std::uint64_t{0x3FF0} << 48) | (std::uint64_t{high ^ 0x3FF0u} << 32);
            console.SeedRandom(std::bit_cast<double>(bits));
            ASSERT_EQ(console.RandomState(), (high << 8) | low);
            return;
        }
        FAIL() << "no seed gives those rolls";
    }

    WatchingHost host;
    play::Game game;
    console::Console& console;
};

class PlayTest : public ::testing::Test, public PlayBench {};

// A level of 22 rows: walls all round, blanks inside, with rows replaced where given.
inline std::vector<std::string> WalledMap() {
    std::vector<std::string> rows(22, "#" + std::string(38, ' ') + "#");
    rows.front() = std::string(40, '#');
    rows.back() = std::string(40, '#');
    return rows;
}

}  // namespace playtest
