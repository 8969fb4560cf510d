// The editor's level files: what it reads is what the game reads, what it
// writes the game reads back as the same level, and writing again gives the
// same bytes; for every bundled level and for thousands of random ones.

#include "editor/level_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "checker/game_reader.h"
#include "console/game_files.h"
#include "support/test_files.h"

namespace {

using editor::EditLevel;

// Files held in memory, opened as the game opens its files.
class MemoryFiles : public console::GameFiles {
public:
    // Every call looks paths up here by exact spelling, since Find hands a name back unchanged. A
    // file must be stored under the very name the reader will ask for.
    std::map<std::string, std::string> files;
    std::string Find(const std::string& name) override { return name; }
    console::FileResult Open(const std::string& path, std::unique_ptr<console::FileInput>& file) override {
        const auto found = files.find(path);
        if (found == files.end()) return console::FileResult::NotFound;
        file = std::make_unique<console::TextInput>(found->second);
        return console::FileResult::Done;
    }
    // The size argument is ignored, so the whole text comes back whatever the caller passes.
    console::FileResult ReadAll(const std::string& path, std::size_t, std::string& bytes) override {
        const auto found = files.find(path);
        if (found == files.end()) return console::FileResult::NotFound;
        bytes = found->second;
        return console::FileResult::Done;
    }
    console::FileResult Replace(const std::string& path, std::string_view bytes) override {
        files[path] = std::string(bytes);
        return console::FileResult::Done;
    }
    console::FileResult Write(const std::string& path, std::string_view bytes) override { return Replace(path, bytes); }
    bool SameFile(const std::string& a, const std::string& b) override { return a == b; }
};

// What the game itself reads from `bytes`, as level 1.
play::LevelData GameReads(const std::string& bytes) {
    MemoryFiles files;
    files.files["L.LEV"] = bytes;
    checker::GameReader reader(files);
    // EXPECT rather than ASSERT, because a fatal check cannot return from a function that has a
    // result. After a failed read the comparison still runs on whatever level the reader holds.
    EXPECT_TRUE(reader.ReadLevel("L.LEV", 1));
    return reader.Game().state.Level();
}

// The game's level with its rows padded to 40 (a missing cell is floor).
play::LevelData Padded(play::LevelData data) {
    // The resize also cuts a row longer than 40, so characters past the last map column never
    // count in a comparison.
    for (std::string& row : data.levelMap) row.resize(editor::MapColumns, ' ');
    return data;
}

void ExpectSameLevel(const play::LevelData& a, const play::LevelData& b) {
    EXPECT_EQ(a.levelMap, b.levelMap);
    EXPECT_EQ(a.levelName, b.levelName);
    EXPECT_EQ(a.heroStartRow, b.heroStartRow);
    EXPECT_EQ(a.heroStartColumn, b.heroStartColumn);
    EXPECT_EQ(a.enemyStartRow, b.enemyStartRow);
    EXPECT_EQ(a.enemyStartColumn, b.enemyStartColumn);
    EXPECT_EQ(a.starsRequired, b.starsRequired);
}

// Writes, reads back with the editor and with the game, and writes again.
void ExpectRoundTrip(const EditLevel& level) {
    const std::string written = editor::LevelFileText(level);
    const editor::ReadLevel read = editor::ReadLevelText(written);
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(read.differences.empty()) << read.differences.front();
    EXPECT_EQ(read.level.rows, level.rows);
    EXPECT_EQ(read.level.title, level.title);
    EXPECT_EQ(read.level.hero, level.hero);
    EXPECT_EQ(read.level.enemy, level.enemy);
    // The number in force is compared, not starsAsked itself: a file asking for exactly as many
    // stars as the map holds reads back with starsAsked unset.
    EXPECT_EQ(read.level.StarsRequired(), level.StarsRequired());
    EXPECT_EQ(editor::LevelFileText(read.level), written);
    ExpectSameLevel(Padded(GameReads(written)), editor::LevelDataOf(level));
}

TEST(LevelText, EveryBundledLevelReadsAsTheGameReadsItAndWritesBackTheSameLevel) {
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORMLIN_SOURCE_DIR "/data")) {
        if (entry.path().extension() != ".LEV") continue;
        const std::string bytes = testsupport::ReadFile(entry.path());
        const editor::ReadLevel read = editor::ReadLevelText(bytes);
        ExpectSameLevel(editor::LevelDataOf(read.level), Padded(GameReads(bytes)));
        ExpectRoundTrip(read.level);
        ++levels;
    }
    // Without this count the test would pass on a folder holding no levels at all. It has to
    // change whenever a bundled level is added or removed.
    EXPECT_EQ(levels, 12);
}

TEST(LevelText, ThousandsOfRandomLevelsWriteBackTheSameLevel) {
    // The fixed seed gives the same levels on every run, so a failing round can be repeated.
    // Adding or removing one draw changes everything generated after it.
    std::mt19937 random(20270102);
    // Every tile, the floor, and the characters a field treats apart.
    const std::string alphabet = " #~D%Lk*$@&,\"\t;dK9";
    for (int round = 0; round < 3000; ++round) {
        EditLevel level;
        const int blankBias = static_cast<int>(random() % 3);
        for (std::string& row : level.rows) {
            for (char& cell : row) {
                // A bias of 0 forces no blanks, 1 blanks about a quarter of the cells and 2 about
                // half. The alphabet holds a blank too, so some turn up at any bias.
                cell = random() % 4 < static_cast<unsigned>(blankBias) ? ' ' : alphabet[random() % alphabet.size()];
            }
        }
        const std::string titleAlphabet = " abc,\"XYZ\t0";
        level.title.clear();
        // The length is drawn once, from 0 to 24, so empty titles are tried as well.
        for (std::size_t n = random() % 25; n > 0; --n) level.title += titleAlphabet[random() % titleAlphabet.size()];
        level.hero = {static_cast<int>(random() % 22) + 1, static_cast<int>(random() % 40) + 1};
        level.enemy = {static_cast<int>(random() % 22) + 1, static_cast<int>(random() % 40) + 1};
        // About half the rounds leave the number unset, so that it follows the stars on the map.
        // The others ask for 0 to 29, whatever the map holds.
        if (random() % 2) level.starsAsked = static_cast<int>(random() % 30);
        // What cannot stand in a field is what the editor keeps: write it once first.
        const EditLevel kept = editor::ReadLevelText(editor::LevelFileText(level)).level;
        ExpectRoundTrip(kept);
        // Stops at the first bad round instead of repeating the failure thousands of times, and
        // prints the level as generated, before the first write and read altered it.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << ":\n" << editor::LevelFileText(level);
            return;
        }
    }
}

TEST(LevelText, WritesCrLfRowsOfFortyAndQuotesWhatMustBeQuoted) {
    EditLevel level = editor::WalledTemplate();
    level.rows[1] = " a row with a leading blank, and a comma  ";
    // The text is 42 characters long, so this cuts its two last blanks. The row ends in "comma"
    // and needs its quotes for the leading blank and the comma.
    level.rows[1].resize(40, ' ');
    level.title = "Hello, world";
    level.starsAsked = 3;
    const std::string text = editor::LevelFileText(level);
    const auto lines = testsupport::Lines(text);
    ASSERT_EQ(lines.size(), 26u);
    for (const std::string& line : lines) ASSERT_EQ(line.back(), '\r');
    EXPECT_EQ(lines[0], std::string(40, '#') + "\r");
    EXPECT_EQ(lines[1], "\"" + level.rows[1] + "\"\r");
    // Blanks inside a row need no quotes as long as it begins and ends with a wall.
    EXPECT_EQ(lines[2], "#" + std::string(38, ' ') + "#\r");
    EXPECT_EQ(lines[22], "\"Hello, world\"\r");
    EXPECT_EQ(lines[23], "2,2\r");
    // Starts are written row first, counted from 1: row 21, column 39 is the inner corner opposite
    // the hero's 2,2.
    EXPECT_EQ(lines[24], "21,39\r");
    EXPECT_EQ(lines[25], "3\r");
}

// A file that the game reads otherwise than it looks opens as the game reads
// it, with a line on what saving changes.
TEST(LevelText, AFileWithUnixLineEndsOrDamageOpensAsTheGameReadsIt) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* difference;
    };
    std::string unix = editor::LevelFileText(editor::WalledTemplate());
    for (std::size_t at; (at = unix.find('\r')) != std::string::npos;) unix.erase(at, 1);
    // A template row takes 42 bytes with its line end, so 200 bytes hold four whole rows and 32
    // characters of the fifth.
    std::string shortFile = editor::LevelFileText(editor::WalledTemplate()).substr(0, 200);
    std::string offMap = editor::LevelFileText(editor::WalledTemplate());
    offMap.replace(offMap.find("2,2\r\n"), 5, "0,55\r\n");
    std::string comma = editor::LevelFileText(editor::WalledTemplate());
    // Replaces the line end before the hero's start, which puts an unquoted comma into the title
    // line.
    comma.replace(comma.find("\r\n2,2"), 2, "Hi, there\r\n");
    const Case cases[] = {
        {"unix", unix, "Unix line ends"},
        {"short", shortFile, "ends before"},
        {"off the map", offMap, "hero's start 0,55 saved as 1,40"},
        {"comma", comma, "a comma cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const editor::ReadLevel read = editor::ReadLevelText(c.bytes);
        ASSERT_FALSE(read.differences.empty());
        bool named = false;
        // One matching line is enough, as a damaged file may give several differences.
        for (const std::string& line : read.differences) named = named || line.find(c.difference) != std::string::npos;
        EXPECT_TRUE(named) << read.differences.front();
        // Each fits the editor's message row.
        for (const std::string& line : read.differences) EXPECT_LE(line.size(), 39u) << line;
        // What the game reads is what the editor shows, cell for cell.
        // Rows the file does not hold are the new level's in the editor.
        const play::LevelData unpadded = GameReads(c.bytes);
        // The unpadded copy is kept because padding turns a row the game never got into 40 blanks,
        // which could no longer be told from a real blank row.
        const play::LevelData game = Padded(unpadded);
        for (int row = 0; row < editor::MapRows; ++row) {
            const std::string& shown = read.level.rows[static_cast<std::size_t>(row)];
            std::string expected = game.levelMap[static_cast<std::size_t>(row)].substr(0, 40);
            for (char& ch : expected) {
                if (ch == '\r' || ch == '\n' || ch == '\0') ch = editor::UnwritableStandIn;
            }
            if (!unpadded.levelMap[static_cast<std::size_t>(row)].empty()) {
                EXPECT_EQ(shown, expected) << "row " << row + 1;
            }
        }
        // Opening has already settled the damage: the level as opened must now write and read back
        // with no differences.
        ExpectRoundTrip(read.level);
    }
}

TEST(LevelText, TheStarsFollowTheMapUnlessTheFileAsksForOtherThanItHolds) {
    EditLevel level = editor::WalledTemplate();
    level.rows[5][5] = '*';
    level.rows[6][6] = '*';
    EXPECT_EQ(level.StarsRequired(), 2);
    // The file says 2 and the map holds 2, so nothing counts as asked for. The 5 below differs
    // from the map and is kept.
    EXPECT_FALSE(editor::ReadLevelText(editor::LevelFileText(level)).level.starsAsked);
    level.starsAsked = 5;
    EXPECT_EQ(editor::ReadLevelText(editor::LevelFileText(level)).level.starsAsked, 5);
}

TEST(LevelText, AnIndexReadsAndWritesItsNames) {
    const std::vector<std::string> names = {"A.LEV", "B, C.LEV", " D.LEV"};
    const std::string text = editor::IndexFileText(names);
    // The count comes first, then one name to a line, quoted only for a comma or a leading blank.
    EXPECT_EQ(text, "3\r\nA.LEV\r\n\"B, C.LEV\"\r\n\" D.LEV\"\r\n");
    EXPECT_EQ(editor::ReadIndexText(text).names, names);
    EXPECT_TRUE(editor::LooksLikeAnIndex(text));
    EXPECT_FALSE(editor::LooksLikeAnIndex(editor::LevelFileText(editor::WalledTemplate())));
}

}  // namespace
