// A level file as players write it, damaged any way: it is read as the game
// reads a level (twice, as a retry does), drawn, and played for a few dozen
// turns, so that whatever the file puts into the map and the start cells (rows
// of any length, cells off the grid, numbers of any size) meets the drawing,
// the hero's steps and the enemy.

#include <string>

#include "fuzz/fuzz_support.h"
#include "play/flow.h"
#include "play/game_state.h"
#include "play/level_files.h"
#include "play/turn.h"
#include "support/test_host.h"

namespace fuzz {

namespace {

// Walks a square in both directions, then bumps into everything once more.
constexpr const char* Keys[] = {"d", "d", "d", "s", "s", "s", "a", "a", "a", "w", "w", "w",
                                "a", "s", "d", "w", "",  "S", "D", "W", "A", "d", "d", "d",
                                "d", "s", "s", "s", "s", "a", "a", "a", "a", "w", "w", "w"};

}  // namespace

int LevelFileInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchDir() + "/LEVEL.LEV";
    if (!WriteFileBytes(path, AsText(data, size))) return 0;

    testsupport::TestHost host;
    play::Game game(host);
    console::Console& console = game.console;
    play::GameState& state = game.state;
    play::SetUpPointValues(state);
    play::NewGameReset(state);
    state.pi = 3.14159f;
    state.mapRows = static_cast<float>(play::MapRows);
    state.levelIndex = {path};
    state.levelCount = 1;
    state.levelNumber = 1;
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.ClearScreen();

    play::ReadLevelFile(game, 1);
    std::size_t textBytes = state.levelName.size();
    for (const std::string& row : state.levelMap) {
        FUZZ_CHECK(row.size() <= play::MaxFieldLength);
        textBytes += row.size();
    }
    FUZZ_CHECK(state.levelName.size() <= play::MaxFieldLength);
    FUZZ_CHECK(textBytes <= size);

    // A retry reads the same file again and must come to the same level.
    const play::GameState first = state;
    play::ReadLevelFile(game, 1);
    FUZZ_CHECK(state.levelMap == first.levelMap);
    FUZZ_CHECK(state.levelName == first.levelName);
    FUZZ_CHECK(state.heroStartRow == first.heroStartRow && state.heroStartColumn == first.heroStartColumn);
    FUZZ_CHECK(state.enemyStartRow == first.enemyStartRow &&
               state.enemyStartColumn == first.enemyStartColumn);
    FUZZ_CHECK(state.starsRequired == first.starsRequired);

    play::StartLevel(game, play::LevelEntry::Entered);
    for (const char* key : Keys) {
        const auto end = play::TurnPass(game, key);
        if (!end) continue;
        // The hero lost a life or reached the exit: the level starts again, as
        // the game would start it on a retry or at the next level.
        if (*end == play::TurnEnd::OutOfLives) break;
        play::StartLevel(game, play::LevelEntry::Retried);
    }
    FUZZ_CHECK(console.Mode() == console::ScreenMode::PictureMode);
    FUZZ_CHECK(state.lives <= 3);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::LevelFileInput)
