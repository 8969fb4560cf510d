#pragma once
// What every routine of play, the endings and the front end works on: the one
// console, the one GameState and the one ScoreTable of the run, and what the
// status lines were last drawn from.

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "play/game_state.h"
#include "scores/score_table.h"

namespace play {

// What the status lines were last drawn from, and the rows 24 and 25 that
// drawing left when it painted nothing (draw.cpp): the same values drawn over
// the same rows again would paint nothing either.
struct StatusLinesDrawn {
    static constexpr std::size_t ValueCount = 6;
    static constexpr std::size_t CellCount = 2 * console::PictureColumns;
    bool known = false;
    std::array<std::uint32_t, ValueCount> values{};  // the values' bits
    std::array<std::uint32_t, CellCount> cells{};    // RowCellKeys of rows 24 and 25
    int cursorRow = 0;                               // where the drawing left the cursor
    int cursorColumn = 0;
    int textColour = 0;
};

struct Game {
    explicit Game(console::Console& theConsole) : console(theConsole) {}
    // The same game, state and score table alike, played on another console.
    Game(console::Console& theConsole, const Game& other)
        : console(theConsole), state(other.state), scoreTable(other.scoreTable) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    console::Console& console;
    GameState state;
    scores::ScoreTable scoreTable;
    StatusLinesDrawn statusLinesDrawn;
    // Whether a turn ends by drawing the status lines. A play that nobody
    // watches (the level checker's) may leave them as they stand while
    // nothing the rules read lies there: the rules read only the cells next
    // to the hero and the enemy.
    bool drawsStatusLines = true;
};

}  // namespace play
