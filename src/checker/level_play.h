#pragma once
// A level played for real, away from the screen: the game's own turn, enemy,
// drawing and level start, on a console whose clock only moves when the game
// reads it or waits. Each level starts as it starts in a game played from the
// first level on, with what the game carries over from the levels before (the
// random generator, the enemy's last wandering direction, lives, score), so
// keys pressed here do exactly what the same keys do in a game of the player's
// own. A position in the play can be kept and taken up again later, which the
// search for a way past the enemy uses to try several moves from one place.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/game_files.h"
#include "console/host.h"
#include "play/game.h"
#include "play/turn.h"

namespace checker {

// The clock reading at start-up of a headless run without --clock
// (12:00:00.00), the one value the game seeds its random generator with.
constexpr double ScriptStartClockSeconds = 43200;

// What a game takes from one level to the next, as far as play depends on it.
struct Carried {
    std::uint32_t randomState = 0;
    float enemyDirection = 0;
    float lives = 0;
    float score = 0;
    float levelBonus = 0;
};

// What the game carries into its first level, right after the menu's S.
Carried StartOfGame();

// A level as the game reads it from its file (or keeps from the level before).
struct LevelStart {
    int number = 1;  // its place in the index
    std::array<std::string, play::MapRows> rows{};
    std::string name;
    float heroStartRow = 0;
    float heroStartColumn = 0;
    float enemyStartRow = 0;
    float enemyStartColumn = 0;
    float starsRequired = 0;
};

// A clock that never waits: each reading and each poll moves it on 1 ms, and
// a wait jumps to its end. Nothing is shown or sounded.
class PlayHost : public console::Host {
public:
    std::int64_t NowNs() override { return nowNs_; }
    std::int32_t StartHundredths() override { return static_cast<std::int32_t>(ScriptStartClockSeconds * 100); }
    void AfterCall(console::Console&, console::HostCall, bool) override { nowNs_ += 1000000; }
    void WaitUntil(console::Console&, std::int64_t ns, console::WaitEnd) override {
        if (ns > nowNs_) nowNs_ = ns;
    }
    void QueueTone(const console::ToneEvent&) override {}
    void StopTones(std::int64_t) override {}
    // A level played here never reads a file.
    console::GameFiles& Files() override { return noFiles_; }

private:
    std::int64_t nowNs_ = 0;
    console::NoGameFiles noFiles_;
};

// The cells of the whole 40x25 grid, row by row, as the game reads them back.
constexpr int GridCells = console::ScreenRows * console::PictureColumns;

// A place in a level's play to come back to: what the screen shows and what
// the game remembers that changes while a level is played.
struct PlayPoint {
    std::array<std::uint8_t, GridCells> cells{};
    std::uint32_t randomState = 0;
    float heroRow = 0;
    float heroColumn = 0;
    float heroPrevRow = 0;
    float heroPrevColumn = 0;
    float enemyRow = 0;
    float enemyColumn = 0;
    float enemyPrevRow = 0;
    float enemyPrevColumn = 0;
    float enemyDirection = 0;
    float enemyAlive = 0;
    float lives = 0;
    float score = 0;
    float starsCollected = 0;
    float keysHeld = 0;
    float levelBonus = 0;

    // A short fingerprint of the whole point, for telling places apart.
    std::uint64_t Fingerprint() const;
};

class LevelPlay {
public:
    // Enters the level as the game does after the level before (the extra
    // life of every tenth level included) and runs the turn loop's first pass.
    LevelPlay(const LevelStart& level, const Carried& carried);
    // Takes up the play at a point kept before, in the same level.
    LevelPlay(const LevelStart& level, const PlayPoint& point);
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    // One key of the turn loop, as polled; how the level ended, if it did.
    std::optional<play::TurnEnd> Press(char key);

    // Takes the enemy off the level, as the route search leaves it out.
    void LeaveOutEnemy();

    PlayPoint Keep() const;
    // The same, after one press from `before`: a press changes the screen only
    // around the hero and the enemy (and on the status lines), so only those
    // cells are read again, unless one of them lies near the status lines.
    PlayPoint Keep(const PlayPoint& before) const;
    const play::GameState& State() const { return game_->state; }
    // The character a cell shows; a wall outside the grid.
    char Shows(int row, int column);
    // What the game carries into the next level once this one is complete
    // (the level reward counted).
    Carried AfterCompletion() const;

private:
    void KeepState(PlayPoint& point) const;
    void SetUpState(const LevelStart& level);

    std::unique_ptr<PlayHost> host_;
    std::unique_ptr<console::Console> console_;
    std::unique_ptr<play::Game> game_;
};

}  // namespace checker
