// The whole check's time: the levels it runs out before are named, each with a
// note, and neither looked for nor read; a level whose search the time cuts
// short says so. Below that guard nothing reads the clock: a check says the
// same on a busy machine as on an idle one. No test here waits on the clock:
// the allowances are none at all, or far shorter than the levels need.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checker_test_support.h"
#include "large_levels.h"

namespace {

using checkertest::PlainLevel;
using checkertest::TempDir;

const std::string TimeUp = "the check's time ran out (0 seconds; --check-seconds sets it)";

checker::CheckOptions WithSeconds(double seconds) {
    checker::CheckOptions options;
    options.seconds = seconds;
    return options;
}

TEST(CheckTime, WithoutTimeEveryLevelOfAnIndexIsNamedAndNotLookedFor) {
    // Given an index of many names, none of which has a file
    TempDir dir;
    constexpr int Names = 2000;
    std::string index = std::to_string(Names) + "\r\n";
    for (int i = 1; i <= Names; ++i) index += "GONE" + std::to_string(i) + ".LEV\r\n";
    const std::string path = dir.Write("MANY.LI", index);
    // When it is checked with no time at all
    const auto run = checkertest::Check({path}, WithSeconds(0));
    // Then every level is named at its line of the index as not checked, and none is looked for
    EXPECT_EQ(run.Count(" is not checked: " + TimeUp), Names) << run.out;
    EXPECT_TRUE(run.Has(path, "2:1: note: level 1 (\"GONE1.LEV\") is not checked: " + TimeUp)) << run.out;
    EXPECT_TRUE(run.Has(path, "2001:1: note: level 2000 (\"GONE2000.LEV\") is not checked: " + TimeUp));
    EXPECT_EQ(run.Count("there is no file"), 0);
    EXPECT_EQ(run.LastLine(), "1 file checked: 0 errors, 0 warnings; 0 levels solvable, 2000 not checked");
}

TEST(CheckTime, WithoutTimeALevelFileIsReadButNotPlayedThrough) {
    // Given a level file with a slip of form
    TempDir dir;
    checkertest::LevelText level = PlainLevel();
    level.Put(5, 10, "\xff");
    const std::string path = dir.Write("ONE.LEV", level.Bytes());
    // When it is checked with no time at all
    const auto run = checkertest::Check({path}, WithSeconds(0));
    // Then its form is checked as ever, and the note says why it is not played through
    EXPECT_TRUE(run.Has(path, "5:10: warning: character code 255 looks like a blank")) << run.out;
    EXPECT_TRUE(run.Has(path, "1:1: note: the level \"Test\": not played through: " + TimeUp)) << run.out;
    EXPECT_EQ(run.LastLine(), "1 file checked: 0 errors, 1 warning; 0 levels solvable, 1 not checked");
    EXPECT_EQ(run.status, checker::CheckClean);
}

TEST(CheckTime, ATimeThatRunsOutPartWayLeavesEveryLevelAfterUnchecked) {
    // Given an index of eight crowded levels, whose searches each need far
    // more than the check may take, and two plain ones. The first crowded
    // level's search runs until the check's guard stops it, so no time is
    // left for the levels after it.
    TempDir dir;
    dir.Write("CROWDED.LEV", checkertest::CrowdedLevel().Bytes());
    dir.Write("PLAIN.LEV", PlainLevel().Bytes());
    constexpr int Crowded = 8;
    constexpr int Levels = Crowded + 2;
    std::string index = std::to_string(Levels) + "\r\n";
    for (int level = 1; level <= Levels; ++level)
        index += level <= Crowded ? "CROWDED.LEV\r\n" : "PLAIN.LEV\r\n";
    const std::string path = dir.Write("SET.LI", index);
    // When it is checked with half a second for the whole check
    const auto started = std::chrono::steady_clock::now();
    const auto run = checkertest::Check({path}, WithSeconds(0.5));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    // Then the first level's search says that the check's time stopped it
    std::string first;
    for (const std::string& line : run.lines) {
        if (line.rfind(dir.Path("CROWDED.LEV") + ":1:1: ", 0) == 0 &&
            line.find("level 1 \"Crowded\"") != std::string::npos)
            first = line;
    }
    EXPECT_NE(first.find("stopped when the check's time ran out (0.5 seconds; --check-seconds sets it)"),
              std::string::npos)
        << run.out;
    // And each level is either proved or named as not checked, the unchecked ones last
    int unchecked = 0;
    for (int level = 1; level <= Levels; ++level) {
        const std::string number = std::to_string(level);
        const bool named =
            run.Has(path, std::to_string(level + 1) + ":1: note: level " + number + " (\"" +
                              (level <= Crowded ? "CROWDED" : "PLAIN") + ".LEV\") is not checked");
        const bool proved =
            run.Count("level " + number + " \"" + (level <= Crowded ? "Crowded" : "Test") + "\": ") == 1;
        EXPECT_NE(named, proved) << "level " << level << "\n" << run.out;
        if (named) {
            ++unchecked;
        } else {
            EXPECT_EQ(unchecked, 0) << "level " << level << " checked after an unchecked one\n" << run.out;
        }
    }
    EXPECT_GE(unchecked, 2) << run.out;
    EXPECT_NE(run.LastLine().find(", " + std::to_string(unchecked) + " not checked"), std::string::npos)
        << run.LastLine();
    // And the whole check ends soon after its time, where the searches alone would take minutes
    EXPECT_LT(took.count(), 30.0);
}

TEST(CheckTime, ABusyMachineChecksTheSameAsAnIdleOne) {
    // Given a level whose search for the fewest moves stops at its bound of
    // situations, and a bundled level whose route is mended past the enemy
    TempDir dir;
    dir.Write("STARRY.LEV", checkertest::StarryLevel().Bytes());
    const std::string arena = std::string(VORMLIN_SOURCE_DIR) + "/data/ARENA06.LEV";
    std::ifstream probe(arena, std::ios::binary);
    if (!probe) GTEST_SKIP() << "no bundled levels in this tree";
    std::ostringstream bytes;
    bytes << probe.rdbuf();
    dir.Write("ARENA06.LEV", bytes.str());
    const std::string index = dir.Write("SET.LI", "2\r\nSTARRY.LEV\r\nARENA06.LEV\r\n");
    checker::CheckOptions options;
    options.par = true;
    options.solutionPath = dir.Path("solution.txt");
    auto script = [&dir] {
        std::ifstream in(dir.Path("solution.txt"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // When it is checked on an idle machine, and again while every processor is kept busy
    const auto idle = checkertest::Check({index}, options);
    const std::string idleScript = script();
    std::atomic<bool> stop = false;
    std::vector<std::thread> busy;
    const unsigned processors = std::max(2U, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < processors; ++i) {
        busy.emplace_back([&stop] {
            volatile std::uint64_t spin = 0;
            while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
        });
    }
    const auto loaded = checkertest::Check({index}, options);
    stop = true;
    for (std::thread& thread : busy) thread.join();
    // Then both say the same, line for line, and write the same script
    EXPECT_EQ(idle.out, loaded.out);
    EXPECT_NE(idle.out.find("stopped at 400000 situations"), std::string::npos) << idle.out;
    EXPECT_FALSE(idleScript.empty());
    EXPECT_TRUE(idleScript == script()) << "the scripts differ";
}

TEST(CheckTime, AStarWalledOffIsAVerdictBeforeAnySearchHoweverManyStarsTheRoomHolds) {
    for (const int stars : {2, 17, 100, 400, 700}) {
        SCOPED_TRACE(std::to_string(stars) + " stars");
        // Given an open room of stars, every one required, one of them walled off
        TempDir dir;
        const std::string path = dir.Write("WALLED.LEV", checkertest::WalledOffLevel(stars).Bytes());
        // When it is checked
        const auto run = checkertest::Check({path}, WithSeconds(checker::DefaultCheckSeconds));
        // Then it is not solvable, and the star to mend is named
        EXPECT_TRUE(
            run.Has(path, "1:1: error: the level \"Walled Off\": not solvable: only " +
                              std::to_string(stars - 1) + " of the " + std::to_string(stars) +
                              " required stars can be reached: 1 more is walled off, at row 2, column 39"))
            << run.out;
    }
}

}  // namespace
