// The score file survives the program being killed at any moment of a save:
// afterwards it holds either the old table or the new one, whole, never a part
// of either. Tried with a helper that does nothing but save, killed 200 times at
// random moments, and with the real game killed around the save at the end of
// a game over.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "reliability/reliability_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::ProcessOptions;

constexpr const char* ScoreFile = "TOPSCORE.ASC";

// Removes what a killed save leaves beside the score file; how many there were.
int RemoveLeftovers(const fs::path& dir) {
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != ScoreFile && name.rfind(std::string(ScoreFile) + ".tmp", 0) == 0) {
            fs::remove(entry.path());
            ++leftovers;
        }
    }
    return leftovers;
}

TEST(ScoreFileCrashSafety, KilledAtAnyMomentOfASaveLeavesOneWholeTable) {
    // Given the bytes of the two tables the helper saves in turn
    reliability::ScratchDirectory dir("crash-save");
    ProcessOptions once;
    once.program = SCORE_SAVE_LOOP;
    once.args = {dir.Path().string(), "--once", "B"};
    ASSERT_EQ(testsupport::RunProcess(once).exitStatus, 0);
    const std::string tableB = reliability::ReadBytes(dir.Path() / ScoreFile);
    once.args.back() = "A";
    ASSERT_EQ(testsupport::RunProcess(once).exitStatus, 0);
    const std::string tableA = reliability::ReadBytes(dir.Path() / ScoreFile);
    ASSERT_NE(tableA, tableB);

    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int foundA = 0;
    int foundB = 0;
    int leftovers = 0;
    for (int kill = 0; kill < 200; ++kill) {
        // When the helper, saving again and again, is killed at a random moment
        ProcessOptions loop;
        loop.program = SCORE_SAVE_LOOP;
        loop.args = {dir.Path().string()};
        BackgroundProcess saver(loop);
        ASSERT_TRUE(saver.Result().started);
        ASSERT_TRUE(reliability::WaitFor(
            [&] { return saver.Out().find("saving") != std::string::npos || !saver.Running(); }, 10000));
        ASSERT_TRUE(saver.Running()) << saver.Result().Describe();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(saver.Pid(), SIGKILL);
        ASSERT_TRUE(saver.Wait(10000));
        ASSERT_EQ(saver.Result().signal, SIGKILL);

        // Then the score file is one of the two tables, whole
        const std::string text = reliability::ReadBytes(dir.Path() / ScoreFile);
        if (text == tableA) {
            ++foundA;
        } else if (text == tableB) {
            ++foundB;
        } else {
            FAIL() << "after kill " << kill << " the score file is neither table:\n" << text;
        }
        leftovers += RemoveLeftovers(dir.Path());
    }
    // And the kills fell at many moments of the saves: both tables were found
    EXPECT_GT(foundA, 0);
    EXPECT_GT(foundB, 0);
    std::printf("200 kills: %d left the first table, %d the second, %d a temporary file beside it\n", foundA,
                foundB, leftovers);
}

TEST(ScoreFileCrashSafety, GameKilledAroundItsSaveLeavesTheOldTableOrTheNewOne) {
    // Given a game directory with a full score table whose last entry scores 0
    reliability::ScratchDirectory dir("crash-game");
    reliability::WriteBytes(dir.Path() / "NVLEVELS.LI", "1\r\nTRAPS.LEV\r\n");
    reliability::WriteBytes(dir.Path() / "TRAPS.LEV", reliability::TrapLevel());
    std::string oldTable;
    for (int place = 1; place <= 9; ++place)
        oldTable += reliability::GameLine(1000 - place, "KEPT " + std::to_string(place));
    const std::string newTable = oldTable + reliability::GameLine(0, "KILLED");
    oldTable += reliability::GameLine(0, "OLD TEN");
    // And a game that walks into the traps and enters the name KILLED for its 0 points
    const fs::path script = dir.Path() / "game-over.script";
    reliability::WriteBytes(script,
                            "wait 4\nkey S\nwait 8\nkey d\nwait 1\nkey s\nwait 1\nkey d\nwait 4\n"
                            "type KILLED\nkey ENTER\nwait 0.5\n");
    ProcessOptions game;
    game.program = VORMLIN_BINARY;
    game.args = {"--headless",        "--script", script.string(), "--game-dir",
                 dir.Path().string(), "/NOLOGO",  "/NOSOUND"};

    // (played once to the end, timing when the new table appears)
    reliability::WriteBytes(dir.Path() / ScoreFile, oldTable);
    BackgroundProcess calibration(game);
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration saveAt{};
    while (calibration.Running()) {
        if (saveAt == std::chrono::steady_clock::duration{} &&
            reliability::ReadBytes(dir.Path() / ScoreFile) == newTable) {
            saveAt = std::chrono::steady_clock::now() - started;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(calibration.Result().exitStatus, 0) << calibration.Result().Describe();
    ASSERT_EQ(reliability::ReadBytes(dir.Path() / ScoreFile), newTable)
        << "the game did not save the new table";
    const double saveAtUs =
        static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(saveAt).count());

    // When it is killed again and again at random moments around that save
    std::mt19937 random(1402);
    std::uniform_real_distribution<double> around(0.7 * saveAtUs, 1.2 * saveAtUs);
    int foundOld = 0;
    int foundNew = 0;
    for (int kill = 0; kill < 20; ++kill) {
        reliability::WriteBytes(dir.Path() / ScoreFile, oldTable);
        BackgroundProcess run(game);
        ASSERT_TRUE(run.Result().started);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(around(random))));
        ::kill(run.Pid(), SIGKILL);
        run.Wait(10000);
        // Then the score file is the old table or the new one, whole
        const std::string text = reliability::ReadBytes(dir.Path() / ScoreFile);
        if (text == oldTable) {
            ++foundOld;
        } else if (text == newTable) {
            ++foundNew;
        } else {
            FAIL() << "after kill " << kill << " the score file is neither table:\n" << text;
        }
        RemoveLeftovers(dir.Path());
    }
    std::printf("20 kills around the save: %d left the old table, %d the new one\n", foundOld, foundNew);
}

}  // namespace
