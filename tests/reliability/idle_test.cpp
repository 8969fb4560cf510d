// While the player thinks, the game sleeps: in a window on a virtual X server,
// left alone on the menu, the program uses only a small part of one core and
// is seldom woken. A coarse guard against a busy waiting loop and against
// waking for every buffer of silence; ./bench measures it finely.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "reliability/reliability_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::ProcessOptions;

constexpr double MeasuredSeconds = 3;
constexpr double MostCoreShare = 0.20;
// Well above the clock's 18 steps a second, well below a sound buffer's 86.
constexpr double MostWakeUpsASecond = 40;

TEST(WindowIdle, MenuLeftAloneUsesLittleProcessorTime) {
    if (!reliability::InstalledInPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";

    // Given the game in a window on a virtual X server, on the bundled levels
    reliability::VirtualDisplay display;
    ASSERT_FALSE(display.Display().empty()) << "the X server did not start: " << display.Errors();
    reliability::ScratchDirectory dir("idle");
    for (const auto& entry : fs::directory_iterator(fs::path(VORMLIN_SOURCE_DIR) / "data")) {
        fs::copy_file(entry.path(), dir.Path() / entry.path().filename());
    }
    ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--scale", "2", "/NOLOGO", "/NOSOUND"};
    options.workingDir = dir.Path().string();
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    options.env = {{"DISPLAY", display.Display()},
                   {"SDL_AUDIODRIVER", "dummy"},
                   // The X and OpenGL libraries keep a few allocations to the end.
                   {"ASAN_OPTIONS",
                    std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0"}};
    options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
    BackgroundProcess game(options);
    ASSERT_TRUE(game.Result().started) << game.Result().err;

    // When it is left alone on the menu, once the title has been drawn
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    ASSERT_TRUE(game.Running()) << game.Result().Describe();
    const auto before = reliability::ProcessorSeconds(game.Pid());
    const auto wakeUpsBefore = reliability::WakeUps(game.Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(MeasuredSeconds));
    const auto after = reliability::ProcessorSeconds(game.Pid());
    const auto wakeUpsAfter = reliability::WakeUps(game.Pid());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(before && after && wakeUpsBefore && wakeUpsAfter);

    // Then it used less than a fifth of one core, and was woken seldom
    const double share = (*after - *before) / elapsed;
    const double wakeUps = (*wakeUpsAfter - *wakeUpsBefore) / elapsed;
    std::printf("idle on the menu: %.1f%% of one core, %.1f wake-ups a second\n", share * 100, wakeUps);
    EXPECT_LT(share, MostCoreShare);
    EXPECT_LT(wakeUps, MostWakeUpsASecond);
    EXPECT_TRUE(game.Running()) << game.Result().Describe();
}

}  // namespace
