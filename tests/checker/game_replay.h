#pragma once
// Playing a route through the game's own turn, on a virtual-clock console:
// the level drawn as the game draws it, the enemy kept out of the way (the
// routes leave it out), and each key press handed to the turn loop. A route
// is right when the last press, and no press before it, ends the level.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "play/draw.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/turn.h"
#include "support/test_host.h"

namespace checkertest {

struct ReplayResult {
    bool completed = false;  // the last key ended the level
    int pressesUsed = 0;     // keys handed over until the level ended
    std::string trouble;     // what went wrong, if anything
};

inline ReplayResult ReplayRoute(const std::array<std::string, play::MapRows>& rows, int heroRow,
                                int heroColumn, float starsRequired, const std::string& keys,
                                std::optional<std::pair<int, int>> enemyStart = std::nullopt) {
    testsupport::TestHost host;
    play::Game game(host);
    console::Console& console = game.console;
    console.SetScreenMode(console::ScreenMode::PictureMode);
    play::SetUpPointValues(game.state);
    play::NewGameReset(game.state);
    game.state.soundOn = 0;
    game.state.levelMap = rows;
    game.state.starsRequired = starsRequired;
    game.state.heroStartRow = static_cast<float>(heroRow);
    game.state.heroStartColumn = static_cast<float>(heroColumn);
    play::DrawLevel(game);
    game.state.heroRow = game.state.heroPrevRow = static_cast<float>(heroRow);
    game.state.heroColumn = game.state.heroPrevColumn = static_cast<float>(heroColumn);
    game.state.starsCollected = 0;
    game.state.keysHeld = 0;
    game.state.lives = 3;
    // The enemy is left out: once it has moved on, its start cell is floor.
    game.state.enemyAlive = 0;
    if (enemyStart) {
        console.SetCursor(static_cast<float>(enemyStart->first), static_cast<float>(enemyStart->second));
        console.PrintText(" ");
    }

    ReplayResult result;
    play::TurnPass(game, "");
    for (const char key : keys) {
        const auto end = play::TurnPass(game, std::string(1, key));
        ++result.pressesUsed;
        if (game.state.lives != 3) {
            result.trouble = "the hero was hurt";
            return result;
        }
        if (end) {
            result.completed =
                *end == play::TurnEnd::LevelComplete && result.pressesUsed == static_cast<int>(keys.size());
            if (!result.completed) result.trouble = "the level ended early";
            return result;
        }
    }
    result.trouble = "the keys ran out before the level ended";
    return result;
}

}  // namespace checkertest
