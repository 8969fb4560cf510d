#pragma once
// What every routine of play, the endings and the front end works on: the
// whole game of a run as one value, its console, its GameState, its
// ScoreTable and what the status lines were last drawn from.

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

// A game is a value: a copy (or a move) is the same game in the same state,
// console included, so a tool keeps a whole game where it needs one. A
// copy's console stays on the host of the one it was copied from until
// `console.AttachHost` points it at another: a game played on a host of its
// own is attached to it explicitly.
struct Game {
    // A game on a console of its own, attached to `host`.
    explicit Game(console::Host& host) : console(host) {}
    console::Console console;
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
