#pragma once
// The game's own readers of the level index and the level files, run without
// a screen: a console on a virtual clock that shows nothing and sounds
// nothing, with one game state that carries over from level to level as in a
// game played from its first level. What they leave in the state is what the
// game will play.

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "console/game_files.h"
#include "play/game.h"

namespace checker {

class GameReader {
public:
    explicit GameReader(console::GameFiles& files) : host_(files), game_(host_) {}
    GameReader(const GameReader&) = delete;
    GameReader& operator=(const GameReader&) = delete;

    play::Game& Game() { return game_; }
    console::GameFiles& Files() { return host_.Files(); }

    // Reads the level file at `path` as the game reads level `levelNumber`;
    // false when the file did not open (the state then keeps the level before).
    bool ReadLevel(const std::string& path, int levelNumber);

private:
    console::VirtualClockHost host_;
    play::Game game_;
};

}  // namespace checker
