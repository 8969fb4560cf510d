// The turn loop's speed, without the program around it: a bundled level
// started as the game starts its first level, then the hero's turn pass run in
// a loop with movement keys (right, left, right, ...), on the virtual clock
// (1 ms at every call, as the headless host's, and no waiting).
// Prints the turns a second; ./bench runs it, also under callgrind for the
// instructions a turn costs.
//
//   turn_bench LEVELFILE TURNS

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "play/flow.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/turn.h"
#include "host/common/posix_game_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: turn_bench LEVELFILE TURNS\n");
        return 2;
    }
    const long turns = std::atol(argv[2]);
    host::common::PosixGameFiles files;
    console::VirtualClockHost host(files);
    console::Console console(host);
    play::Game game(console);
    play::GameState& state = game.state;
    play::SetUpPointValues(state);
    play::NewGameReset(state);
    state.soundOn = 1;
    state.pi = 3.14159f;
    state.mapRows = static_cast<float>(play::MapRows);
    state.levelIndex = {argv[1]};
    state.levelCount = 1;
    state.levelNumber = 1;
    console.SetScreenMode(console::ScreenMode::PictureMode);
    console.ClearScreen();
    play::StartLevel(game, play::LevelEntry::Entered);
    if (console.Trap().fileError != 0) {
        std::fprintf(stderr, "turn_bench: cannot read %s\n", argv[1]);
        return 1;
    }

    const std::string keys[] = {"d", "a"};
    long ended = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long turn = 0; turn < turns; ++turn) {
        if (play::TurnPass(game, keys[turn % 2])) ++ended;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("turns %ld seconds %.6f turns_per_second %.0f ns_per_turn %.0f ended %ld\n", turns, seconds,
                static_cast<double>(turns) / seconds, seconds * 1e9 / static_cast<double>(turns), ended);
    return ended == 0 ? 0 : 1;
}
