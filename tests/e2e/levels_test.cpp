// The twelve bundled arenas: each one played to its exit by the real program,
// headless, as the only level of its own index, with a key script that wins it
// and the screen expected while the reward box shows; the hero and the enemy
// in sight before the first move; one whole game through all of them; and the
// files themselves, held to the strict line format the bundled levels are
// written in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

constexpr int BundledLevelCount = 12;
constexpr int MapRows = 22;
constexpr std::size_t MapColumns = 40;
// Map rows, then the name, the hero's start, the enemy's start and the stars required.
constexpr std::size_t LevelFileLines = MapRows + 4;

const fs::path DataDir = fs::path(VORMLIN_SOURCE_DIR) / "data";
const fs::path ScriptDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "levels";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string LevelFileName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "ARENA%02d.LEV", number);
    return name;
}

std::string LevelStem(int number) { return fs::path(LevelFileName(number)).stem().string(); }

// Splits a text into its lines at line feeds; the pieces keep any carriage return.
std::vector<std::string> SplitAtLineFeeds(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines of a file written with CR LF line ends throughout, the last line
// closed too; an empty result when any line end is of another kind.
std::vector<std::string> CrLfLines(const std::string& text) {
    if (text.empty() || text.back() != '\n') return {};
    std::vector<std::string> lines = SplitAtLineFeeds(text);
    for (std::string& line : lines) {
        if (line.empty() || line.back() != '\r') return {};
        line.pop_back();
        if (line.find('\r') != std::string::npos) return {};
    }
    return lines;
}

struct Cell {
    int row = 0;
    int column = 0;
};

// "row,col" with two whole numbers; false for anything else.
bool ParseCell(const std::string& text, Cell& cell) {
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d,%d%n", &cell.row, &cell.column, &consumed) != 2) return false;
    return static_cast<std::size_t>(consumed) == text.size();
}

bool ParseCount(const std::string& text, int& count) {
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%d%n", &count, &consumed) != 1) return false;
    return static_cast<std::size_t>(consumed) == text.size();
}

bool OnMap(const Cell& cell) {
    return cell.row >= 1 && cell.row <= MapRows && cell.column >= 1 &&
           cell.column <= static_cast<int>(MapColumns);
}

char MapAt(const std::vector<std::string>& lines, const Cell& cell) {
    return lines[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
}

// A row-by-row account of where two screen captures differ.
std::string CaptureDifferences(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> want = SplitAtLineFeeds(expected);
    const std::vector<std::string> got = SplitAtLineFeeds(actual);
    std::ostringstream report;
    for (std::size_t row = 0; row < std::max(want.size(), got.size()); ++row) {
        const std::string a = row < want.size() ? want[row] : "(none)";
        const std::string b = row < got.size() ? got[row] : "(none)";
        if (a != b) report << "row " << row + 1 << "\n  expected |" << a << "|\n  actual   |" << b << "|\n";
    }
    return report.str();
}

// A game directory of its own in the temporary directory, removed when the
// test passes and kept for a look when it fails.
fs::path FreshDirectory(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("vormlin-levels-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the program headless in `dir` with a key script, without the logo.
testsupport::ProcessResult RunScript(const fs::path& dir, const fs::path& script) {
    testsupport::ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--headless", "--script", script.string(), "/NOLOGO"};
    options.workingDir = dir.string();
    options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    options.timeoutMs = 120000;
    return testsupport::RunProcess(options);
}

class BundledLevel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { dir_ = FreshDirectory(LevelStem(GetParam())); }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    fs::path dir_;
};

TEST_P(BundledLevel, KeyScriptWinsItAndShowsTheRewardBox) {
    const int number = GetParam();
    const std::string levelFile = LevelFileName(number);
    const std::string stem = LevelStem(number);
    // Given a game directory whose level index names only this arena
    WriteFile(dir_ / "NVLEVELS.LI", "1\r\n" + levelFile + "\r\n");
    fs::copy_file(DataDir / levelFile, dir_ / levelFile);
    const fs::path script = ScriptDir / (stem + ".script");
    const std::string expected = ReadFile(ScriptDir / (stem + ".cells"));
    ASSERT_FALSE(expected.empty()) << "no expected capture for " << stem;

    // When its key script plays it from the title to the exit
    const testsupport::ProcessResult result = RunScript(dir_, script);

    // Then the run ends normally with the script, the level won
    ASSERT_FALSE(result.timedOut) << result.Describe();
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    const std::string actual = ReadFile(dir_ / (stem + ".cells"));
    ASSERT_FALSE(actual.empty()) << "the script wrote no capture\n" << result.Describe();
    EXPECT_NE(actual.find("Level Complete:"), std::string::npos) << actual;
    EXPECT_NE(actual.find("Remaining Keys:"), std::string::npos) << actual;
    // And the screen is the one expected, map, reward box and status lines alike
    EXPECT_EQ(actual, expected) << CaptureDifferences(expected, actual);
}

TEST_P(BundledLevel, FileIsAClosedMapWithTheEnemyOnItsStartAndEnoughStars) {
    const std::string levelFile = LevelFileName(GetParam());
    // Given the bundled level file
    const std::string text = ReadFile(DataDir / levelFile);
    ASSERT_FALSE(text.empty()) << levelFile << " is missing";

    // When it is read line by line
    const std::vector<std::string> lines = CrLfLines(text);

    // Then every line ends in CR LF and the file holds exactly its fields
    ASSERT_EQ(lines.size(), LevelFileLines) << levelFile << ": CR LF lines, one field each";
    // And the map is 22 rows of 40 tiles or blanks, walled all round, with the
    // enemy's glyph on its start cell (the enemy is drawn only when it moves)
    // and no hero glyph (the turn loop draws the hero on its first pass)
    const std::string tiles = "#~D%Lk*$& ";
    int stars = 0;
    int enemyGlyphs = 0;
    for (int row = 1; row <= MapRows; ++row) {
        const std::string& line = lines[static_cast<std::size_t>(row - 1)];
        ASSERT_EQ(line.size(), MapColumns) << levelFile << " row " << row;
        for (std::size_t column = 0; column < MapColumns; ++column) {
            const char tile = line[column];
            EXPECT_NE(tiles.find(tile), std::string::npos)
                << levelFile << " row " << row << " column " << column + 1 << ": '" << tile << "'";
            const bool edge = row == 1 || row == MapRows || column == 0 || column == MapColumns - 1;
            if (edge) {
                EXPECT_EQ(tile, '#') << levelFile << " row " << row << " column " << column + 1;
            }
            if (tile == '*') ++stars;
            if (tile == '&') ++enemyGlyphs;
        }
    }
    EXPECT_EQ(enemyGlyphs, 1) << levelFile << ": one enemy glyph";
    // And the name is a plain text the field reader keeps whole
    const std::string& name = lines[MapRows];
    EXPECT_FALSE(name.empty()) << levelFile;
    EXPECT_EQ(name.find_first_of(",\""), std::string::npos) << levelFile << ": " << name;
    EXPECT_NE(name.front(), ' ') << levelFile;
    EXPECT_NE(name.back(), ' ') << levelFile;
    // And the hero starts on blank floor, the enemy on its glyph
    const std::array<const char*, 2> who = {"hero", "enemy"};
    const std::array<char, 2> shown = {' ', '&'};
    for (std::size_t i = 0; i < who.size(); ++i) {
        Cell start;
        ASSERT_TRUE(ParseCell(lines[MapRows + 1 + i], start)) << levelFile << " " << who[i] << " start";
        ASSERT_TRUE(OnMap(start)) << levelFile << " " << who[i] << " start";
        EXPECT_EQ(MapAt(lines, start), shown[i]) << levelFile << " " << who[i] << " start";
    }
    // And the exit can open: the map holds at least the stars it asks for
    int required = -1;
    ASSERT_TRUE(ParseCount(lines[MapRows + 3], required)) << levelFile;
    EXPECT_GT(required, 0) << levelFile;
    EXPECT_GE(stars, required) << levelFile;
}

TEST_P(BundledLevel, HeroAndEnemyAreInSightBeforeTheFirstMove) {
    const std::string levelFile = LevelFileName(GetParam());
    // Given a game directory whose level index names only this arena
    WriteFile(dir_ / "NVLEVELS.LI", "1\r\n" + levelFile + "\r\n");
    fs::copy_file(DataDir / levelFile, dir_ / levelFile);
    const std::vector<std::string> lines = CrLfLines(ReadFile(DataDir / levelFile));
    ASSERT_EQ(lines.size(), LevelFileLines) << levelFile;
    Cell hero;
    Cell enemy;
    ASSERT_TRUE(ParseCell(lines[MapRows + 1], hero)) << levelFile;
    ASSERT_TRUE(ParseCell(lines[MapRows + 2], enemy)) << levelFile;

    // When the game starts it and the screen is captured before any move
    WriteFile(dir_ / "start.script", "wait 12\nkey S\nwait 10\ncells start.cells\n");
    const testsupport::ProcessResult result = RunScript(dir_, dir_ / "start.script");

    // Then the hero and the enemy both show on their start cells
    ASSERT_FALSE(result.timedOut) << result.Describe();
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    const std::vector<std::string> screen = SplitAtLineFeeds(ReadFile(dir_ / "start.cells"));
    ASSERT_GE(screen.size(), static_cast<std::size_t>(MapRows)) << result.Describe();
    EXPECT_EQ(MapAt(screen, hero), '@') << levelFile << "\n" << ReadFile(dir_ / "start.cells");
    EXPECT_EQ(MapAt(screen, enemy), '&') << levelFile << "\n" << ReadFile(dir_ / "start.cells");
}

std::string LevelTestName(const ::testing::TestParamInfo<int>& info) { return LevelStem(info.param); }

INSTANTIATE_TEST_SUITE_P(Arenas, BundledLevel, ::testing::Range(1, BundledLevelCount + 1), LevelTestName);

TEST(BundledLevelIndex, ListsTheTwelveArenasInOrder) {
    // Given the bundled level index
    const std::string text = ReadFile(DataDir / "NVLEVELS.LI");
    // When it is read line by line
    const std::vector<std::string> lines = CrLfLines(text);
    // Then it holds the count and one name a line, nothing more
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(BundledLevelCount + 1)) << text;
    EXPECT_EQ(lines[0], std::to_string(BundledLevelCount));
    for (int number = 1; number <= BundledLevelCount; ++number) {
        EXPECT_EQ(lines[static_cast<std::size_t>(number)], LevelFileName(number));
        EXPECT_TRUE(fs::is_regular_file(DataDir / LevelFileName(number))) << LevelFileName(number);
    }
}

TEST(BundledLevelIndex, ArenasTogetherUseEveryTileKind) {
    // Given the maps of all bundled arenas
    std::set<char> used;
    for (int number = 1; number <= BundledLevelCount; ++number) {
        const std::vector<std::string> lines = CrLfLines(ReadFile(DataDir / LevelFileName(number)));
        ASSERT_GE(lines.size(), static_cast<std::size_t>(MapRows)) << LevelFileName(number);
        for (std::size_t row = 0; row < static_cast<std::size_t>(MapRows); ++row) {
            used.insert(lines[row].begin(), lines[row].end());
        }
    }
    // Then every kind of tile a level can hold appears somewhere
    for (char tile : std::string("#~D%Lk*$")) EXPECT_EQ(used.count(tile), 1u) << "'" << tile << "' unused";
}

TEST(BundledCampaign, OneGameWinsAllTwelveArenasWithTheExtraLifeAtTheTenth) {
    // Given a game directory holding the bundled index and all its arenas
    const fs::path dir = FreshDirectory("campaign");
    fs::copy_file(DataDir / "NVLEVELS.LI", dir / "NVLEVELS.LI");
    for (int number = 1; number <= BundledLevelCount; ++number) {
        fs::copy_file(DataDir / LevelFileName(number), dir / LevelFileName(number));
    }

    // When one game plays through them all, the enemy's wandering carried over
    // from arena to arena
    const testsupport::ProcessResult result = RunScript(dir, ScriptDir / "CAMPAIGN.script");

    // Then the run ends normally with the script
    ASSERT_FALSE(result.timedOut) << result.Describe();
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    // And entering arena 10 shows the extra life over the ninth arena's reward,
    // and the last arena ends in its reward box with the whole game's score
    for (const char* capture : {"CAMPAIGN10.cells", "CAMPAIGN12.cells"}) {
        const std::string expected = ReadFile(ScriptDir / capture);
        const std::string actual = ReadFile(dir / capture);
        ASSERT_FALSE(expected.empty()) << capture;
        ASSERT_FALSE(actual.empty()) << "the script wrote no " << capture << "\n" << result.Describe();
        EXPECT_EQ(actual, expected) << capture << "\n" << CaptureDifferences(expected, actual);
    }
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
