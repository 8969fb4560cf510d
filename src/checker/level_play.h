#pragma once
// A level played for real, away from the screen: the game's own level start,
// turn, enemy and drawing, on a console whose clock only moves when the game
// reads it or waits. Each level starts as it starts in a game played from the
// first level on, with what the game carries over from the levels before (the
// random generator, the enemy's last wandering direction, lives, score), so
// keys pressed here do exactly what the same keys do in a game of the player's
// own. A place in the play can be kept and taken up again later, which the
// search for a way past the enemy uses to try several moves from one place.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/turn.h"

namespace checker {

// The clock reading at start-up of a headless run without --clock
// (12:00:00.00), the one value the game seeds its random generator with.
constexpr double ScriptStartClockSeconds = console::NoonHundredths / 100.0;

// What a game takes from one level to the next: the whole game state and the
// random generator.
struct Carried {
    play::GameState state;
    std::uint32_t randomState = 0;
};

// What the game carries into its first level, right after the menu's S.
Carried StartOfGame();

// A level as the game reads it from its file (or keeps from the level before),
// and its place in the index.
struct LevelStart : play::LevelData {
    int number = 1;
};

// The cells of the whole 40x25 grid, row by row, as the game reads them back.
constexpr int GridCells = console::ScreenRows * console::PictureColumns;

// Cells of the grid, by their places in it.
struct PressedCells {
    std::array<std::uint16_t, 9 * 5> at{};
    std::size_t count = 0;
};

// A place in a level's play to come back to: what the screen shows, the
// random generator and what the game remembers that changes while a level is
// played.
struct PlayPoint {
    std::array<std::uint8_t, GridCells> cells{};
    // The sum of every cell's share in the fingerprint above the status lines,
    // kept up to date cell by cell as `LevelPlay::Keep` changes `cells`.
    std::uint64_t mapHash = 0;
    std::uint32_t randomState = 0;
    play::LevelProgress progress;
    // Which keeping of a play this point is (copies share it), so that a
    // play taken up at it again right after one press needs to look only at
    // the cells that press printed into; 0 once changed otherwise.
    std::uint64_t serial = 0;

    // A short fingerprint of the whole point, for telling places apart. The
    // status lines are left out: they follow from the progress and the
    // score, and a play may leave them undrawn (`LevelPlay::Press`).
    std::uint64_t Fingerprint() const;
    // Cell `at` (of `cells`) shows `code` now.
    void Change(std::size_t at, std::uint8_t code);
};

class LevelPlay {
public:
    // Enters the level as the game does after the level before (the extra
    // life of every tenth level included) and runs the turn loop's first pass.
    LevelPlay(const LevelStart& level, const Carried& carried);
    // Takes up the play of the same level as `play` at a point kept before:
    // the level's start as it stood, with the cells that have changed since
    // printed anew.
    LevelPlay(const LevelPlay& play, const PlayPoint& point);
    // The same play, on a console and a clock of its own.
    LevelPlay(const LevelPlay& other);
    LevelPlay& operator=(const LevelPlay&) = delete;

    // Takes up a point kept before in a play of the same level, here: the
    // cells that show otherwise than at the point are printed anew. The play
    // goes on from there as it does from a play taken up at the point afresh
    // (above), for the turn places the cursor and picks the colour before
    // each print, and reads nothing but the cells, the random generator and
    // the level's progress. Costs little: the play knows what its grid
    // shows, so only the cells that differ are printed.
    void TakeUp(const PlayPoint& point);

    // One key of the turn loop, as polled; how the level ended, if it did.
    // The status lines are drawn only when the hero or the enemy comes near
    // them: nobody watches this play, and the rules read only the cells next
    // to the two, so until then what the lines show is never read.
    std::optional<play::TurnEnd> Press(char key);

    // Takes the enemy off the level, as the route search leaves it out.
    void LeaveOutEnemy();

    PlayPoint Keep() const;
    // The same, after one press from `before`: a press changes the screen only
    // around the hero and the enemy (and on the status lines), so only those
    // cells are read again, unless one of them lies near the status lines.
    PlayPoint Keep(const PlayPoint& before) const;
    const play::GameState& State() const { return game_.state; }
    // The character a cell shows; a wall outside the grid.
    char Shows(int row, int column);
    // What the game carries into the next level once this one is complete
    // (the level reward counted).
    Carried AfterCompletion() const;

private:
    // The level's start as the first pass of the turn loop left it, shared by
    // every play of the level.
    struct Origin {
        console::VirtualClockHost host;
        play::Game game;
        std::array<std::uint8_t, GridCells> cells{};
    };

    void ReadCells(std::array<std::uint8_t, GridCells>& cells) const;
    // Prints `code` into cell `at` of the grid, and notes what it shows.
    void PrintShown(std::size_t at, std::uint8_t code);

    console::VirtualClockHost host_;
    play::Game game_;
    std::shared_ptr<const Origin> origin_;
    // What the grid shows, kept up to date by each press (it reads the cells
    // it may have printed into again) while `shownKnown_`.
    std::array<std::uint8_t, GridCells> shown_{};
    bool shownKnown_ = false;
    // The cells the last press may have printed into, and where it was made
    // from, until the play is taken up elsewhere.
    std::optional<PressedCells> lastPressed_;
    play::LevelProgress lastPressedFrom_;
    // The point last taken up, and the presses made since: after one press
    // the grid differs from that point only in the cells the press printed
    // into, and the status lines if it drew them.
    std::uint64_t takenUpSerial_ = 0;
    int pressesSinceTakenUp_ = 0;
    bool statusDrawnSinceTakenUp_ = false;
};

}  // namespace checker
