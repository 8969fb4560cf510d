// The editor's live verdict, its route and its test play, run as a player
// runs them, headless with key scripts: the verdict the editor's bottom row
// shows is the one `--check` prints of the same file, on every bundled level
// and on random ones; a change made while a check runs drops it; test play
// comes back to the editor as it was; and `--practice` plays each bundled
// level with the checker's own solution script to its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "checker/level_text.h"
#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

const fs::path Data = fs::path(VORMLIN_SOURCE_DIR) / "data";

std::string ArenaName(int number) {
    return std::string("ARENA") + (number < 10 ? "0" : "") + std::to_string(number) + ".LEV";
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class LiveVerdict : public testsupport::RunDirectoryTest {
protected:
    LiveVerdict() : RunDirectoryTest("vormlin-live-") {}

    testsupport::ProcessResult Run(std::vector<std::string> args) {
        testsupport::ProcessOptions run;
        run.program = VORMLIN_BINARY;
        run.args = std::move(args);
        run.workingDir = dir_.string();
        run.timeoutMs = 120000;
        return testsupport::RunProcess(run);
    }
    // The editor on `file`, with `script` (a key script's lines); the screen's
    // rows the script's `cells look.cells` took.
    std::vector<std::string> Edit(const std::string& file, const std::string& script) {
        testsupport::WriteFile(dir_ / "look.script", script);
        const testsupport::ProcessResult result =
            Run({"--headless", "--script", (dir_ / "look.script").string(), "--edit", file});
        EXPECT_EQ(result.exitStatus, 0) << result.Describe();
        return testsupport::Lines(ReadFile(dir_ / "look.cells"));
    }
    // What `--check` says of the level in `file`: "solvable in N moves", or "not solvable: ...".
    std::string CheckSays(const std::string& file) {
        const testsupport::ProcessResult result = Run({"--check", file});
        const std::string marker = "\": ";
        const std::size_t at = result.out.find(marker);
        if (at == std::string::npos) return result.out;
        std::string said = result.out.substr(at + marker.size());
        said = said.substr(0, said.find('\n'));
        return said.substr(0, said.find(" ("));
    }
};

// The editor's row after the check has had time to end: a second of polls.
const std::string LookWhenDone = "wait 1\ncells look.cells\nkey ESC\nwait 0.1\n";

TEST_F(LiveVerdict, SaysOfEveryBundledLevelWhatTheCheckSays) {
    for (int number = 1; number <= 12; ++number) {
        const std::string name = ArenaName(number);
        SCOPED_TRACE(name);
        fs::copy_file(Data / name, dir_ / name, fs::copy_options::overwrite_existing);
        const std::string said = CheckSays(name);
        ASSERT_EQ(said.rfind("solvable in ", 0), 0u) << said;
        // Within 100 ms of opening the level (a poll is a millisecond of the virtual clock)
        const auto rows = Edit(name, "wait 0.1\ncells look.cells\nkey ESC\nwait 0.1\n");
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(Trimmed(rows[24]), said);
        // The bar that turns while the check runs has stopped
        EXPECT_EQ(rows[23].substr(39), " ");
    }
}

// A small random level: walls strewn in a closed room, stars, a key and a
// door, the exit; the enemy shut in a corner, so that neither check meets it.
checkertest::LevelText RandomLevel(std::uint32_t seed) {
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % below;
    };
    checkertest::LevelText level = checkertest::PlainLevel();
    for (int row = 2; row <= 21; ++row) level.Put(row, 2, std::string(38, ' '));
    for (int walls = 0; walls < 420; ++walls)
        level.Put(2 + static_cast<int>(next(20)), 2 + static_cast<int>(next(38)), next(6) == 0 ? "~" : "#");
    level.Put(19, 37, "###");
    level.Put(20, 37, "#&#");
    level.Put(21, 37, "###");
    level.enemyStart = "20,38";
    auto put = [&](const char* tile) {
        for (;;) {
            const int row = 2 + static_cast<int>(next(17));
            const int column = 2 + static_cast<int>(next(34));
            const char at =
                level.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
            if (at == ' ' || at == '#' || at == '~') {
                level.Put(row, column, tile);
                return std::to_string(row) + "," + std::to_string(column);
            }
        }
    };
    level.heroStart = put("@");
    const int stars = 1 + static_cast<int>(next(4));
    for (int star = 0; star < stars; ++star) put("*");
    if (next(2) == 0) {
        put("k");
        put("D");
    }
    put("L");
    level.stars = std::to_string(stars);
    level.name = "Random " + std::to_string(seed);
    return level;
}

TEST_F(LiveVerdict, SaysOfRandomLevelsWhatTheCheckSaysWinnableOrNot) {
    int solvable = 0, notSolvable = 0;
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        testsupport::WriteFile(dir_ / "RANDOM.LEV", RandomLevel(seed).Bytes());
        const std::string said = CheckSays("RANDOM.LEV");
        const auto rows = Edit("RANDOM.LEV", LookWhenDone);
        ASSERT_EQ(rows.size(), 25u);
        const std::string shown = Trimmed(rows[24]);
        const std::string routeOf = "solvable: a route of ";
        if (said.rfind("solvable in ", 0) == 0) {
            ++solvable;
            EXPECT_EQ(shown, said);
        } else if (said.rfind(routeOf, 0) == 0) {
            // A route, the search for the fewest stopped at its bound
            EXPECT_EQ(shown, "route: " + said.substr(routeOf.size()) + ", fewest unknown");
        } else {
            ++notSolvable;
            ASSERT_EQ(said.rfind("not solvable", 0), 0u) << said;
            // The row is cut at its edge
            EXPECT_EQ(said.rfind(shown, 0), 0u) << shown << " / " << said;
        }
    }
    // Both kinds were met
    EXPECT_GT(solvable, 3);
    EXPECT_GT(notSolvable, 3);
}

TEST_F(LiveVerdict, SaysWhatIsKnownBeforeTheEndAndAChangeDropsTheCheckInHand) {
    // An open room of 30 stars and barriers, whose check takes a dozen slices
    fs::copy_file(fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "editor" / "open-room.LEV", dir_ / "ROOM.LEV");
    const std::string before = CheckSays("ROOM.LEV");
    // After the first slices: what is known so far, the bar turning; then
    // one star fewer asked while the check runs, and saved
    const auto soon = Edit("ROOM.LEV",
                           "wait 0.003\ncells soon.cells\nkey -\nwait 0.5\ncells look.cells\n"
                           "key s\nwait 0.01\nkey ESC\nwait 0.1\n");
    const auto partly = testsupport::Lines(ReadFile(dir_ / "soon.cells"));
    ASSERT_EQ(partly.size(), 25u);
    EXPECT_EQ(partly[24].rfind("route: ", 0), 0u) << partly[24];
    EXPECT_NE(partly[24].find(" moves, fewest not proven yet"), std::string::npos) << partly[24];
    EXPECT_NE(partly[23].substr(39), " ");
    // The verdict shown is the changed level's, as --check says of it once saved
    const std::string after = CheckSays("ROOM.LEV");
    ASSERT_NE(after, before);
    const std::string routeOf = "solvable: a route of ";
    ASSERT_EQ(after.rfind(routeOf, 0), 0u) << after;
    ASSERT_EQ(soon.size(), 25u);
    EXPECT_EQ(Trimmed(soon[24]), "route: " + after.substr(routeOf.size()) + ", fewest unknown");
    EXPECT_EQ(soon[23].substr(39), " ");
}

TEST_F(LiveVerdict, TestPlayComesBackToTheEditorAsItWasAndWritesNoScore) {
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    // A star painted beside the hero's start, the cursor moved on, then test
    // play: two steps onto the star, Escape
    const auto rows =
        Edit("ARENA01.LEV",
             "wait 0.2\nkey RIGHT\nwait 0.01\nkey RIGHT\nwait 0.01\nkey *\nwait 0.01\n"
             "key RIGHT\nwait 0.01\nkey g\nwait 9\nkey d\nwait 0.3\nkey d\nwait 0.3\nkey ESC\nwait 1\n"
             "cells play.cells\nkey u\nwait 0.5\ncells look.cells\nkey ESC\nwait 0.1\n");
    const auto back = testsupport::Lines(ReadFile(dir_ / "play.cells"));
    ASSERT_EQ(back.size(), 25u);
    // Back in the editor: the cursor's cell, the level as edited, the play's end
    EXPECT_EQ(back[23].substr(12, 5), "3,7  ") << back[23];
    EXPECT_EQ(back[2].substr(5, 1), "*") << back[2];
    EXPECT_EQ(Trimmed(back[24]), "test play given up: 2 moves");
    // The undo history is intact: U takes the star back
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[2].substr(5, 1), " ") << rows[2];
    EXPECT_FALSE(fs::exists(dir_ / "TOPSCORE.ASC"));
}

TEST_F(LiveVerdict, TheRouteIsPlayedOutInTheGameAndTheEditorComesBack) {
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    // O plays the 76 moves
    Edit("ARENA01.LEV",
         "wait 0.2\nkey o\nwait 8\ncells mid.cells\nwait 20\ncells look.cells\nkey ESC\nwait 0.1\n");
    const auto mid = testsupport::Lines(ReadFile(dir_ / "mid.cells"));
    const auto rows = testsupport::Lines(ReadFile(dir_ / "look.cells"));
    ASSERT_EQ(mid.size(), 25u);
    ASSERT_EQ(rows.size(), 25u);
    // Midway the game's own status lines show, the hero off its start, the enemy left out
    EXPECT_NE(mid[23].find("LIVES:"), std::string::npos) << mid[23];
    EXPECT_EQ(mid[2].substr(3, 1), " ") << mid[2];
    EXPECT_EQ(Trimmed(rows[24]), "the route played: solvable in 76 moves");
    EXPECT_EQ(rows[22].rfind("First Steps", 0), 0u);
}

// The checker's solution script of one level, from its first move on: a
// practice has no title to wait for.
std::string PracticeScript(const std::string& solution) {
    const std::size_t start = solution.find("key S\n");
    return start == std::string::npos ? solution : solution.substr(start + 6);
}

TEST_F(LiveVerdict, PracticePlaysEachBundledLevelWithItsSolutionScriptToItsEnd) {
    for (int number = 1; number <= 12; ++number) {
        const std::string name = ArenaName(number);
        SCOPED_TRACE(name);
        fs::copy_file(Data / name, dir_ / name, fs::copy_options::overwrite_existing);
        testsupport::WriteFile(dir_ / "ONE.LI", "1\r\n" + name + "\r\n");
        const testsupport::ProcessResult check = Run({"--check", name, "--solution", "S.TXT"});
        ASSERT_EQ(check.exitStatus, 0) << check.Describe();
        testsupport::WriteFile(dir_ / "P.TXT", PracticeScript(ReadFile(dir_ / "S.TXT")));
        const testsupport::ProcessResult play =
            Run({"--headless", "--script", "P.TXT", "--practice", "1", "/LI:ONE.LI"});
        EXPECT_EQ(play.exitStatus, 0) << play.Describe();
        const std::string line = Trimmed(testsupport::Lines(play.out).at(0));
        const std::size_t at = check.out.find("the script wins level 1 in ");
        if (at != std::string::npos) {
            // The script wins it in the moves the checker counted, every life kept
            const int moves = std::stoi(check.out.substr(at + 27));
            EXPECT_EQ(line.rfind("level 1 complete: " + std::to_string(moves) + " moves, score ", 0), 0u)
                << line;
            EXPECT_NE(line.find(", 3 lives left"), std::string::npos) << line;
        } else {
            // The checker found the enemy in the way: the script loses the lives, as it said
            ASSERT_NE(check.out.find("the hero runs out of lives"), std::string::npos) << check.out;
            EXPECT_EQ(line.rfind("level 1 lost: ", 0), 0u) << line;
            EXPECT_NE(line.find(", 0 lives left"), std::string::npos) << line;
        }
        EXPECT_FALSE(fs::exists(dir_ / "TOPSCORE.ASC"));
    }
}

TEST_F(LiveVerdict, PracticeEndsWithTheLastLifeAndSaysSoAndNamesALevelNotThere) {
    for (int number = 1; number <= 12; ++number)
        fs::copy_file(Data / ArenaName(number), dir_ / ArenaName(number));
    fs::copy_file(Data / "NVLEVELS.LI", dir_ / "NVLEVELS.LI");
    // Level 3, retried three times: the lives are out
    testsupport::WriteFile(dir_ / "R.TXT", "wait 9\nkey r\nwait 9\nkey r\nwait 9\nkey r\nwait 9\n");
    const auto lost = Run({"--headless", "--script", "R.TXT", "--practice", "3"});
    EXPECT_EQ(lost.exitStatus, 0) << lost.Describe();
    EXPECT_EQ(Trimmed(testsupport::Lines(lost.out).at(0)), "level 3 lost: 0 moves, score 0, 0 lives left");
    const auto none = Run({"--headless", "--script", "R.TXT", "--practice", "13"});
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_EQ(Trimmed(testsupport::Lines(none.out).at(0)), "NO LEVEL 13 IN NVLEVELS.LI");
    EXPECT_FALSE(fs::exists(dir_ / "TOPSCORE.ASC"));
}

}  // namespace
