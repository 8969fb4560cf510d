// Games that share a game directory, and game files that fight back: runs
// saving one score table at the same moment lose no entry, a save that
// cannot be made is said once on standard error, and files whose reads fail
// never stop the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reliability/reliability_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BackgroundProcess;
using testsupport::ProcessOptions;

constexpr const char* ScoreFile = "TOPSCORE.ASC";

TEST(SharedScores, RunsSavingOneTableAtOnceLoseNoEntry) {
    // Given four runs that each play 150 games in one directory, every game
    // scoring more than the run's last, the runs' scores interleaved
    reliability::ScratchDirectory dir("shared-save");
    constexpr int Runs = 4;
    constexpr int Games = 150;
    std::vector<std::unique_ptr<BackgroundProcess>> runs;
    for (int run = 0; run < Runs; ++run) {
        ProcessOptions options;
        options.program = SCORE_SAVE_LOOP;
        options.args = {dir.Path().string(), "--games", std::to_string(run + 1), std::to_string(Games),
                        std::to_string(Runs)};
        runs.push_back(std::make_unique<BackgroundProcess>(options));
        ASSERT_TRUE(runs.back()->Result().started);
    }
    // When they have all ended
    for (auto& run : runs) {
        ASSERT_TRUE(run->Wait(120000));
        EXPECT_EQ(run->Result().exitStatus, 0) << run->Result().Describe();
    }
    // Then the file holds the ten best of all games, whole and in order
    std::string problem;
    const auto table =
        reliability::ParseGameScoreFile(reliability::ReadBytes(dir.Path() / ScoreFile), problem);
    ASSERT_TRUE(table.has_value()) << problem;
    int lost = 0;
    for (int place = 0; place < reliability::TableSize; ++place) {
        const std::int64_t best = static_cast<std::int64_t>(Runs) * Games - place;
        if ((*table)[static_cast<std::size_t>(place)].score != best) ++lost;
    }
    EXPECT_EQ(lost, 0) << reliability::Describe(*table);
    std::printf("%d runs of %d games saving at once: %d of the ten best lost\n", Runs, Games, lost);
}

// Two games, each lost on the traps and entered as ANN, back to the title after each.
constexpr const char* TwoGamesOver =
    "wait 4\n"
    "key S\nwait 8\nkey d\nwait 1\nkey s\nwait 1\nkey d\nwait 4\ntype ANN\nkey ENTER\nwait 10\nkey "
    "SPACE\nwait 5\n"
    "key S\nwait 8\nkey d\nwait 1\nkey s\nwait 1\nkey d\nwait 4\ntype ANN\nkey ENTER\nwait 10\nkey "
    "SPACE\nwait 5\n";

ProcessOptions Game(const reliability::ScratchDirectory& dir, const fs::path& script) {
    ProcessOptions game;
    game.program = VORMLIN_BINARY;
    game.args = {"--headless",        "--script", script.string(), "--game-dir",
                 dir.Path().string(), "/NOLOGO",  "/NOSOUND"};
    return game;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(SharedScores, ASaveThatCannotBeMadeIsSaidOnceAndTheFileStays) {
    // Given a game directory whose score file nobody may write, and the same
    // one writable (where the two games of the script each save ANN)
    reliability::ScratchDirectory dir("read-only-scores");
    reliability::WriteBytes(dir.Path() / "NVLEVELS.LI", "1\r\nTRAPS.LEV\r\n");
    reliability::WriteBytes(dir.Path() / "TRAPS.LEV", reliability::TrapLevel());
    const fs::path script = dir.Path() / "two-games.script";
    reliability::WriteBytes(script, TwoGamesOver);
    const auto writable = testsupport::RunProcess(Game(dir, script));
    ASSERT_EQ(writable.exitStatus, 0) << writable.Describe();
    ASSERT_EQ(Count(reliability::ReadBytes(dir.Path() / ScoreFile), "ANN"), 2u);
    EXPECT_EQ(writable.err, "");
    std::string old;
    for (int place = 1; place <= 10; ++place) old += reliability::GameLine(0, "OLD");
    reliability::WriteBytes(dir.Path() / ScoreFile, old);
    fs::permissions(dir.Path() / ScoreFile, fs::perms::owner_read | fs::perms::group_read);
    // When two games end in one run
    const auto result = testsupport::RunProcess(Game(dir, script));
    // Then the run ends well, the file is as it was, and standard error says why, once
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(reliability::ReadBytes(dir.Path() / ScoreFile), old);
    EXPECT_EQ(Count(result.err, "vormlin: the scores could not be saved: 'TOPSCORE.ASC' is read-only"), 1u)
        << result.err;
}

TEST(SharedScores, ASaveFailureNamingALinkShowsItsControlBytesEscaped) {
    // Given a score file that is a link to a file whose name would retitle
    // the terminal the message is shown in
    reliability::ScratchDirectory dir("escaped-link");
    reliability::WriteBytes(dir.Path() / "NVLEVELS.LI", "1\r\nTRAPS.LEV\r\n");
    reliability::WriteBytes(dir.Path() / "TRAPS.LEV", reliability::TrapLevel());
    reliability::WriteBytes(dir.Path() / "\x1b]0;PWNED\x07", "");
    fs::create_symlink("\x1b]0;PWNED\x07", dir.Path() / ScoreFile);
    const fs::path script = dir.Path() / "two-games.script";
    reliability::WriteBytes(script, TwoGamesOver);
    // When a game's save fails on it
    const auto result = testsupport::RunProcess(Game(dir, script));
    // Then the message names the link's target with its control bytes escaped
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(Count(result.err, "'TOPSCORE.ASC' is a link to '\\x1b]0;PWNED\\x07', a file of another name"),
              1u)
        << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x07'), std::string::npos) << result.err;
}

TEST(SharedScores, FilesWhoseReadsFailNeverStopTheGame) {
    // Given a first level and a score file that open but whose every read fails
    reliability::ScratchDirectory dir("unreadable");
    reliability::WriteBytes(dir.Path() / "NVLEVELS.LI", "1\r\n/proc/self/mem\r\n");
    fs::create_symlink("/proc/self/mem", dir.Path() / ScoreFile);
    const fs::path script = dir.Path() / "start.script";
    reliability::WriteBytes(script, "wait 4\nkey S\nwait 8\nkey ESC\nwait 5\ncells title.cells\n");
    // When a game is started on them and left, Then the run ends as it should
    ProcessOptions game = Game(dir, script);
    game.workingDir = dir.Path().string();
    const auto result = testsupport::RunProcess(game);
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(result.err.find("terminate"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(dir.Path() / "title.cells")) << result.err;
}

TEST(SharedScores, FilesThatNeverEndAreReadOnlyToTheBound) {
    // Given game files of the sizes of a disk (sparse files holding nothing),
    // a system file whose bytes never end, and files whose extra bytes behind
    // what the game reads run on for gigabytes
    const fs::path data = fs::path(VORMLIN_SOURCE_DIR) / "tests";
    const std::string level = reliability::ReadBytes(data / "e2e" / "screens" / "EXIT.LEV");
    const std::string scores = reliability::ReadBytes(data / "fixtures" / "scores" / ScoreFile);
    const std::string index = "1\r\nEXIT.LEV\r\n";
    struct Case {
        const char* name;
        const char* file;     // the game file that is made so
        std::string start;    // its bytes, before the sparse rest
        std::uintmax_t size;  // 0: a link to /proc/self/pagemap instead
        bool scoresRead;      // a level shows the table's best score
        bool levelPlays;      // the level shows as with the plain files
    };
    constexpr std::uintmax_t GiB = std::uintmax_t{1} << 30;
    const Case cases[] = {
        {"the plain files", ScoreFile, scores, scores.size(), true, true},
        {"an empty score file of 64 GiB", ScoreFile, "", 64 * GiB, false, true},
        {"a score file with 64 GiB behind it", ScoreFile, scores, 64 * GiB, true, true},
        {"a level of a terabyte", "EXIT.LEV", "", 1024 * GiB, true, false},
        {"a level with 64 GiB behind it", "EXIT.LEV", level, 64 * GiB, true, true},
        {"an index of a terabyte", "NVLEVELS.LI", "", 1024 * GiB, false, false},
        {"the page map as the index", "NVLEVELS.LI", "", 0, false, false},
        {"the page map as the score file", ScoreFile, "", 0, false, true},
    };
    std::string plainLevel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reliability::ScratchDirectory dir("endless");
        reliability::WriteBytes(dir.Path() / "NVLEVELS.LI", index);
        reliability::WriteBytes(dir.Path() / "EXIT.LEV", level);
        reliability::WriteBytes(dir.Path() / ScoreFile, scores);
        const fs::path file = dir.Path() / c.file;
        fs::remove(file);
        if (c.size == 0) {
            fs::create_symlink("/proc/self/pagemap", file);
        } else {
            reliability::WriteBytes(file, c.start);
            std::error_code error;
            fs::resize_file(file, c.size, error);
            if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
        }
        const fs::path script = dir.Path() / "start.script";
        reliability::WriteBytes(script, "wait 4\ncells title.cells\nkey S\nwait 8\ncells level.cells\n");
        // When a game starts on them and a level is begun
        ProcessOptions game = Game(dir, script);
        game.workingDir = dir.Path().string();
        const auto result = testsupport::RunProcess(game);
        // Then the run ends as it should, each file read to its bound at most
        EXPECT_EQ(result.exitStatus, 0) << result.Describe();
        const std::string title = reliability::ReadBytes(dir.Path() / "title.cells");
        EXPECT_NE(title, "") << result.err;
        // The map, its name and the player's lines, and the best score.
        const std::string shown = reliability::ReadBytes(dir.Path() / "level.cells");
        const std::size_t top = shown.find("TOP:");
        if (plainLevel.empty()) plainLevel = shown;
        if (c.levelPlays) {
            EXPECT_EQ(shown.substr(0, top), plainLevel.substr(0, top));
        }
        EXPECT_EQ(shown.find("1385") != std::string::npos, c.scoresRead) << shown;
    }
}

}  // namespace
