// The level checker's script, played by the real program: the routes it
// found, mended where the enemy would catch the hero (waits, a hunting enemy
// led into a trap, running from it in the open), win a whole game of the
// bundled arenas and end on the victory without losing a life. The
// sanitizer build, many times slower, plays the first six. The command on the
// script's first line plays it without writing beside the levels.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path DataDir = fs::path(VORMLIN_SOURCE_DIR) / "data";
#ifdef VORMLIN_SANITIZED
constexpr int ArenasPlayed = 6;
#else
constexpr int ArenasPlayed = 12;
#endif

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path NewDir() {
    std::string pattern = (fs::temp_directory_path() / "vormlin-solution-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

testsupport::ProcessResult RunVormlin(const fs::path& dir, const std::vector<std::string>& args,
                                      const std::string& program = VORMLIN_BINARY) {
    testsupport::ProcessOptions options;
    options.program = program;
    options.args = args;
    options.workingDir = dir.string();
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    options.timeoutMs = 240000;
    return testsupport::RunProcess(options);
}

TEST(SolutionScript, WinsTheBundledArenasWithTheEnemyInPlay) {
    // Given a copy of the bundled arenas, with an index of their own
    const fs::path dir = NewDir();
    ASSERT_FALSE(dir.empty());
    std::string index = std::to_string(ArenasPlayed) + "\r\n";
    for (int number = 1; number <= ArenasPlayed; ++number) {
        const std::string name = (number < 10 ? "ARENA0" : "ARENA") + std::to_string(number) + ".LEV";
        fs::copy_file(DataDir / name, dir / name);
        index += name + "\r\n";
    }
    std::ofstream(dir / "SIX.LI", std::ios::binary) << index;

    // When the checker writes its script and the game plays it
    const auto check = RunVormlin(dir, {"--check", (dir / "SIX.LI").string(), "--solution", (dir / "S.TXT").string()});
    ASSERT_EQ(check.exitStatus, 0) << check.Describe();
    EXPECT_NE(check.out.find("the script wins level 4 in"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("the script wins level " + std::to_string(ArenasPlayed) + " in"), std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("the enemy may interfere"), std::string::npos) << check.out;
    const auto play = RunVormlin(dir, {"--headless", "--script", (dir / "S.TXT").string(), "/NOLOGO", "/LI:SIX.LI"});

    // Then the game ends on the victory with every life: the three it started
    // with, and the extra one of the tenth arena
    ASSERT_FALSE(play.timedOut) << play.Describe();
    EXPECT_EQ(play.exitStatus, 0) << play.Describe();
    const std::string victory = ReadFile(dir / "victory.txt");
    EXPECT_NE(victory.find("YOU'VE WON!!"), std::string::npos) << victory;
    const auto lives = victory.find("LIVES:");
    ASSERT_NE(lives, std::string::npos) << victory;
    EXPECT_EQ(std::stoi(victory.substr(lives + 6, 3)), ArenasPlayed >= 10 ? 4 : 3) << victory;
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

TEST(SolutionScript, ItsFirstLinePlaysACopyOfTheLevelsAndLeavesTheirDirectoryAsItIs) {
    // Given the script the checker writes for a directory of one arena
    const fs::path dir = NewDir();
    ASSERT_FALSE(dir.empty());
    fs::copy_file(DataDir / "ARENA01.LEV", dir / "ARENA01.LEV");
    std::ofstream(dir / "ONE.LI", std::ios::binary) << "1\r\nARENA01.LEV\r\n";
    const fs::path script = dir.parent_path() / (dir.filename().string() + ".txt");
    const auto check = RunVormlin(dir, {"--check", (dir / "ONE.LI").string(), "--solution", script.string()});
    ASSERT_EQ(check.exitStatus, 0) << check.Describe();
    std::string command = ReadFile(script);
    command = command.substr(0, command.find('\n'));
    ASSERT_EQ(command.rfind("# ", 0), 0U) << command;

    // When the command on its first line is run by the shell, from another
    // directory (which also holds its copy of the levels)
    const fs::path elsewhere = NewDir();
    ASSERT_FALSE(elsewhere.empty());
    const std::string path = fs::path(VORMLIN_BINARY).parent_path().string() + ":/usr/bin:/bin";
    const auto play = RunVormlin(
        elsewhere, {"-c", "PATH=" + path + " TMPDIR=" + elsewhere.string() + "; " + command.substr(2)},
        "/bin/sh");

    // Then the game wins the level, and the levels' directory holds what it
    // held, without the run's best scores
    EXPECT_EQ(play.exitStatus, 0) << play.Describe();
    EXPECT_NE(ReadFile(elsewhere / "victory.txt").find("YOU'VE WON!!"), std::string::npos) << play.Describe();
    fs::remove_all(elsewhere);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ARENA01.LEV", "ONE.LI"}));
    fs::remove(script);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
