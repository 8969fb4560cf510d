// The turn loop's speed, without the program around it: a bundled level
// started as the game starts its first level, then the turn loop's pass run
// again and again, each with a movement key typed into the keyboard and
// polled (right, left, right, ...), on the virtual clock (1 ms at every call,
// as the headless host's, and no waiting). With "poll" instead of "turns",
// the reference: the same loop that only types and polls the keys.
// Prints the passes a second and the heap allocations a pass; ./bench runs it,
// also under callgrind for the instructions a pass costs.
//
//   turn_bench LEVELFILE PASSES [turns|poll]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console/console.h"
#include "console/virtual_clock_host.h"
#include "host/common/system/posix_game_files.h"
#include "play/flow.h"
#include "play/game.h"
#include "play/game_state.h"
#include "play/turn.h"

namespace {

// Every allocation of the program, counted.
std::size_t allocations = 0;

}  // namespace

// The replacements below hand out and take back malloc's blocks, which GCC
// cannot see once it has inlined them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: turn_bench LEVELFILE PASSES [turns|poll]\n");
        return 2;
    }
    const long passes = std::atol(argv[2]);
    const bool turns = argc == 3 || std::strcmp(argv[3], "poll") != 0;
    host::common::PosixGameFiles files;
    console::VirtualClockHost host(files);
    play::Game game(host);
    console::Console& console = game.console;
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
    long polled = 0;
    const std::size_t allocationsBefore = allocations;
    const auto start = std::chrono::steady_clock::now();
    for (long pass = 0; pass < passes; ++pass) {
        console.TypeKey(keys[pass % 2]);
        const std::string key = console.PollKey();
        if (!turns) {
            polled += static_cast<long>(key.size());
        } else if (play::TurnPass(game, key)) {
            ++ended;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perPass = static_cast<double>(allocations - allocationsBefore) / static_cast<double>(passes);
    std::printf(
        "passes %ld seconds %.6f passes_per_second %.0f ns_per_pass %.1f allocations_per_pass %.4f "
        "ended %ld polled %ld\n",
        passes, seconds, static_cast<double>(passes) / seconds, seconds * 1e9 / static_cast<double>(passes),
        perPass, ended, polled);
    return ended == 0 ? 0 : 1;
}
