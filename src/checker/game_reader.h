#pragma once
// The game's own readers of the level index and the level files, run without
// a screen: a console on a host that shows nothing, sounds nothing and never
// waits, with one game state that carries over from level to level as in a
// game played from its first level. What they leave in the state is what the
// game will play.

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/game_files.h"
#include "console/host.h"
#include "play/game.h"

namespace checker {

class QuietHost : public console::Host {
public:
    explicit QuietHost(console::GameFiles& files) : files_(files) {}
    std::int64_t NowNs() override { return 0; }
    std::int32_t StartHundredths() override { return 0; }
    void AfterCall(console::Console&, console::HostCall, bool) override {}
    void WaitUntil(console::Console&, std::int64_t, console::WaitEnd) override {}
    void QueueTone(const console::ToneEvent&) override {}
    void StopTones(std::int64_t) override {}
    console::GameFiles& Files() override { return files_; }

private:
    console::GameFiles& files_;
};

class GameReader {
public:
    explicit GameReader(console::GameFiles& files) : host_(files), console_(host_), game_(console_) {}
    GameReader(const GameReader&) = delete;
    GameReader& operator=(const GameReader&) = delete;

    play::Game& Game() { return game_; }
    console::GameFiles& Files() { return host_.Files(); }

    // Reads the level file at `path` as the game reads level `levelNumber`;
    // false when the file did not open (the state then keeps the level before).
    bool ReadLevel(const std::string& path, int levelNumber);

private:
    QuietHost host_;
    console::Console console_;
    play::Game game_;
};

}  // namespace checker
