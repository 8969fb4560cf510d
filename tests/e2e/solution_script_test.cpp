// The level checker's script, played by the real program: the routes it
// found, mended where the enemy would catch the hero (waits, a hunting enemy
// led into a trap, running from it in the open), win a whole game of the
// bundled arenas and end on the victory without losing a life. The
// sanitizer build, many times slower, plays the first six.

#include <gtest/gtest.h>
#include <stdlib.h>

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

testsupport::ProcessResult RunVormlin(const fs::path& dir, const std::vector<std::string>& args) {
    testsupport::ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = args;
    options.workingDir = dir.string();
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    options.timeoutMs = 240000;
    return testsupport::RunProcess(options);
}

TEST(SolutionScript, WinsTheBundledArenasWithTheEnemyInPlay) {
    // Given a copy of the bundled arenas, with an index of their own
    std::string pattern = (fs::temp_directory_path() / "vormlin-solution-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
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

}  // namespace
