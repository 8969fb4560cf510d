// The score table: its places, its file TOPSCORE.ASC as the game writes it,
// and the saves that never leave a damaged file behind.

#include "scores/score_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/error_trap.h"
#include "host/common/system/posix_game_files.h"
#include "support/failing_files.h"

namespace {

namespace fs = std::filesystem;
using scores::ScoreTable;

const std::string EmptyLine = " 0            \r\n";  // a blank, the digit 0, twelve blanks

// Each test runs in a fresh game directory of its own.
class ScoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vormlin-scores-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    static void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string FileBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Every name in the game directory, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ScoreTable ReadBack() {
        ScoreTable table;
        console::ErrorTrap trap;
        scores::ReadScoreTable(table, files, trap);
        return table;
    }
    static ScoreTable TableOf(const std::vector<std::pair<float, std::string>>& entries) {
        ScoreTable table;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            table.entries[i] = scores::ScoreEntry{entries[i].first, entries[i].second};
        }
        return table;
    }

    fs::path directory_;
    fs::path previous_;
    console::ErrorTrap trap;
    host::common::PosixGameFiles files;
};

TEST_F(ScoreFile, FirstRunWithoutAFileGivesTenEmptyEntriesThenSavesBob) {
    // Given no score file
    ScoreTable table;
    scores::ReadScoreTable(table, files, trap);
    for (const auto& entry : table.entries) {
        EXPECT_EQ(entry.entryScore, 0);
        EXPECT_EQ(entry.entryName, "");
    }
    EXPECT_EQ(trap.fileError, console::FileNotFound);

    // When a game of 120 points is entered as BOB and the table saved
    const int place = scores::ScorePlace(table, 120);
    EXPECT_EQ(place, 1);
    scores::InsertScore(table, place, 120, "BOB");
    trap.fileError = 0;
    scores::WriteScoreTable(table, files, trap);

    // Then the file holds BOB's line and nine empty ones, byte for byte
    EXPECT_EQ(trap.fileError, 0);
    std::string expected = " 120          BOB\r\n";
    for (int i = 0; i < 9; ++i) expected += EmptyLine;
    EXPECT_EQ(FileBytes("TOPSCORE.ASC"), expected);
    EXPECT_EQ(Names(), std::vector<std::string>{"TOPSCORE.ASC"});

    // And the next run reads BOB first and nine empty entries
    const ScoreTable next = ReadBack();
    EXPECT_EQ(next.Entry(1).entryScore, 120);
    EXPECT_EQ(next.Entry(1).entryName, "BOB");
    for (int p = 2; p <= 10; ++p) {
        EXPECT_EQ(next.Entry(p).entryScore, 0) << p;
        EXPECT_EQ(next.Entry(p).entryName, "") << p;
    }
}

TEST_F(ScoreFile, ScoresFindTheirPlaceWithTiesGoingToTheNewer) {
    const ScoreTable table = TableOf({{900, "A"},
                                      {800, "B"},
                                      {800, "C"},
                                      {500, "D"},
                                      {400, "E"},
                                      {300, "F"},
                                      {200, "G"},
                                      {100, "H"},
                                      {50, "I"},
                                      {10, "J"}});
    struct Case {
        float score;
        int place;
    };
    for (const Case c : {Case{1000, 1}, Case{900, 1}, Case{899, 2}, Case{800, 2}, Case{799, 4}, Case{10, 10},
                         Case{11, 10}, Case{9, 11}, Case{0, 11}}) {
        EXPECT_EQ(scores::ScorePlace(table, c.score), c.place) << c.score;
    }
    // While entries of 0 remain, every finished game enters, also with 0 points
    EXPECT_EQ(scores::ScorePlace(TableOf({{120, "BOB"}}), 0), 2);
}

TEST_F(ScoreFile, AScoreEqualToTheBestGoesFirstAndTheRestMoveDown) {
    // Given a full table
    ScoreTable table;
    for (int p = 1; p <= 10; ++p)
        table.Entry(p) = {static_cast<float>(1100 - 100 * p), 'P' + std::to_string(p)};
    // When a score equal to the best is inserted where it belongs
    scores::InsertScore(table, scores::ScorePlace(table, 1000), 1000, "NEW");
    // Then it is first, the old best second, and the old tenth is gone
    EXPECT_EQ(table.Entry(1).entryName, "NEW");
    EXPECT_EQ(table.Entry(2).entryName, "P1");
    EXPECT_EQ(table.Entry(10).entryName, "P9");
    EXPECT_EQ(table.Entry(10).entryScore, 200);

    // And at place 10 only the last entry is replaced; places outside the table change nothing
    scores::InsertScore(table, 10, 150, "LAST");
    EXPECT_EQ(table.Entry(9).entryName, "P8");
    EXPECT_EQ(table.Entry(10).entryName, "LAST");
    const ScoreTable before = table;
    for (int place : {0, 11, -5}) scores::InsertScore(table, place, 5, "NOBODY");
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(table.Entry(p).entryName, before.Entry(p).entryName);
}

TEST_F(ScoreFile, LinesPutEveryNameInColumn15) {
    struct Case {
        float score;
        std::string name;
        std::string line;
    };
    const Case cases[] = {
        {0, "", " 0            \r\n"},
        {5, "Ann", " 5            Ann\r\n"},
        {120, "Ann", " 120          Ann\r\n"},
        {9999999, "Seven Digits", " 9999999      Seven Digits\r\n"},
        {12345678, "Eight", " 12345678     Eight\r\n"},
        {1234, "SIXTEEN LETTERS!", " 1234         SIXTEEN LETTERS!\r\n"},
        {77, "  lead and trail  ", " 77             lead and trail  \r\n"},
    };
    for (const Case& c : cases) {
        // Given a table whose first entry is this one
        const ScoreTable table = TableOf({{c.score, c.name}});
        // When it is saved
        scores::WriteScoreTable(table, files, trap);
        // Then the first line is laid out as the game lays it out
        const std::string bytes = FileBytes("TOPSCORE.ASC");
        EXPECT_EQ(bytes.substr(0, c.line.size()), c.line) << c.name;
        EXPECT_EQ(bytes.size(), c.line.size() + 9 * EmptyLine.size()) << c.name;
    }
    EXPECT_EQ(trap.fileError, 0);
}

TEST_F(ScoreFile, NamesComeBackWithInnerBlanksAndWithoutOuterOnes) {
    scores::WriteScoreTable(TableOf({{300, "SIXTEEN LETTERS!"}, {200, "Mary  Ann"}, {100, "  spaced out  "}}),
                            files, trap);
    const ScoreTable back = ReadBack();
    EXPECT_EQ(back.Entry(1).entryName, "SIXTEEN LETTERS!");
    EXPECT_EQ(back.Entry(2).entryName, "Mary  Ann");
    // Deliberately so: reading drops the blanks around a name
    EXPECT_EQ(back.Entry(3).entryName, "spaced out");
    EXPECT_EQ(back.Entry(3).entryScore, 100);
}

TEST_F(ScoreFile, ATableThatDidNotChangeIsStillWrittenAgain) {
    // Given a full, hand-edited file with LF line ends and odd spacing
    std::string handMade;
    for (int i = 10; i >= 1; --i)
        handMade += "   " + std::to_string(i * 100) + "   Zed " + std::to_string(i) + "\n";
    WriteFile("TOPSCORE.ASC", handMade);
    ScoreTable table;
    scores::ReadScoreTable(table, files, trap);
    // When a score lower than all ten finds no place, and the table is saved all the same
    ASSERT_EQ(scores::ScorePlace(table, 99), 11);
    scores::WriteScoreTable(table, files, trap);
    // Then the file is written anew in the game's own layout
    std::string expected;
    for (int i = 10; i >= 1; --i) {
        const std::string number = ' ' + std::to_string(i * 100);
        expected += number + std::string(14 - number.size(), ' ') + "Zed " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(FileBytes("TOPSCORE.ASC"), expected);
    EXPECT_EQ(trap.fileError, 0);
}

TEST_F(ScoreFile, AFileWhoseNameDiffersInCaseIsReadAndReplaced) {
    // Given the score file under a lower-case name
    WriteFile("topscore.asc", " 70           Lower\r\n");
    ScoreTable table;
    scores::ReadScoreTable(table, files, trap);
    EXPECT_EQ(table.Entry(1).entryName, "Lower");
    EXPECT_EQ(trap.fileError, 0);
    // When the table is saved
    scores::InsertScore(table, 1, 80, "New");
    scores::WriteScoreTable(table, files, trap);
    // Then that very file is replaced and no second one appears
    EXPECT_EQ(Names(), std::vector<std::string>{"topscore.asc"});
    EXPECT_EQ(FileBytes("topscore.asc").substr(0, 19), " 80           New\r\n");
}

TEST_F(ScoreFile, ASaveKeepsTheOldFilesPermissions) {
    WriteFile("TOPSCORE.ASC", EmptyLine);
    fs::permissions("TOPSCORE.ASC", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    scores::WriteScoreTable(TableOf({{10, "P"}}), files, trap);
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(fs::status("TOPSCORE.ASC").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ScoreFile, ASaveThroughALinkReplacesTheScoreFileItNames) {
    // Given the score file kept elsewhere, reached through a link
    fs::create_directory("kept");
    WriteFile("kept/topscore.asc", EmptyLine);
    fs::create_symlink("kept/topscore.asc", "TOPSCORE.ASC");
    // When the table is saved
    scores::WriteScoreTable(TableOf({{10, "Linked"}}), files, trap);
    // Then the link stays a link and the file it names holds the new table
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_TRUE(fs::is_symlink("TOPSCORE.ASC"));
    EXPECT_EQ(FileBytes("kept/topscore.asc").substr(0, 22), " 10           Linked\r\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"TOPSCORE.ASC", "kept"}));
}

TEST_F(ScoreFile, ASaveThatCannotBeMadeKeepsTheTableAndLeavesNothingBehind) {
    // Given a table in memory and a score file path that is taken by a directory
    fs::create_directory("TOPSCORE.ASC");
    const ScoreTable table = TableOf({{120, "BOB"}});
    // When it is saved
    scores::WriteScoreTable(table, files, trap);
    // Then the failure is recorded, nothing was written, and the table is as it was
    EXPECT_NE(trap.fileError, 0);
    EXPECT_TRUE(fs::is_directory("TOPSCORE.ASC"));
    EXPECT_TRUE(fs::is_empty("TOPSCORE.ASC"));
    EXPECT_EQ(Names(), std::vector<std::string>{"TOPSCORE.ASC"});
    EXPECT_EQ(table.Entry(1).entryName, "BOB");
}

TEST_F(ScoreFile, ASaveIntoAGameDirectoryThatIsGoneFails) {
    // Given a game directory removed while the game runs (a root user writes
    // anywhere, so a read-only directory would not stop these tests)
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(directory_ / "gone");
    // When the table is saved
    scores::WriteScoreTable(TableOf({{120, "BOB"}}), files, trap);
    // Then the failure is recorded and nothing appears
    EXPECT_NE(trap.fileError, 0);
    fs::current_path(directory_);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ScoreFile, ASaveInterruptedBeforeTheReplaceLeavesTheOldFileWhole) {
    // Given a score file of an earlier game
    scores::WriteScoreTable(TableOf({{500, "Old"}}), files, trap);
    const std::string old = FileBytes("TOPSCORE.ASC");
    // When a save is cut off after writing its new file but before the replace
    host::common::PosixGameFiles interrupted(
        [](host::common::ReplaceStep step) { return step != host::common::ReplaceStep::Rename; });
    const ScoreTable table = TableOf({{900, "New"}, {500, "Old"}});
    scores::WriteScoreTable(table, interrupted, trap);
    // Then the old file is whole, no partial file is left, and the failure is recorded
    EXPECT_EQ(trap.fileError, console::PathFileAccessError);
    EXPECT_EQ(FileBytes("TOPSCORE.ASC"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"TOPSCORE.ASC"});
    EXPECT_EQ(table.Entry(1).entryName, "New");

    // And the next save goes through
    trap.fileError = 0;
    scores::WriteScoreTable(table, files, trap);
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(ReadBack().Entry(1).entryName, "New");
}

TEST_F(ScoreFile, ASaveStoppedAtAnyStepBeforeTheRenameKeepsTheOldFile) {
    using host::common::ReplaceStep;
    scores::WriteScoreTable(TableOf({{500, "Old"}}), files, trap);
    const std::string old = FileBytes("TOPSCORE.ASC");
    for (const ReplaceStep stop :
         {ReplaceStep::CreateTemporary, ReplaceStep::WriteTemporary, ReplaceStep::SyncTemporary,
          ReplaceStep::CloseTemporary, ReplaceStep::Rename}) {
        host::common::PosixGameFiles stopped([stop](ReplaceStep step) { return step != stop; });
        trap.fileError = 0;
        scores::WriteScoreTable(TableOf({{900, "New"}}), stopped, trap);
        EXPECT_EQ(trap.fileError, console::PathFileAccessError) << static_cast<int>(stop);
        EXPECT_EQ(FileBytes("TOPSCORE.ASC"), old) << static_cast<int>(stop);
        EXPECT_EQ(Names(), std::vector<std::string>{"TOPSCORE.ASC"}) << static_cast<int>(stop);
    }
    // A stop after the rename loses nothing but the directory's sync
    host::common::PosixGameFiles late([](ReplaceStep step) { return step != ReplaceStep::SyncDirectory; });
    trap.fileError = 0;
    scores::WriteScoreTable(TableOf({{900, "New"}}), late, trap);
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(ReadBack().Entry(1).entryName, "New");
}

TEST_F(ScoreFile, ALeftoverFileOfACrashedSaveDisturbsNothing) {
    // Given the score file and, beside it, what a save cut off by a crash left
    scores::WriteScoreTable(TableOf({{500, "Old"}}), files, trap);
    WriteFile("TOPSCORE.ASC.tmp-1-0", " 999          Half");
    // When the table is read and saved again
    ScoreTable table = ReadBack();
    EXPECT_EQ(table.Entry(1).entryName, "Old");
    scores::InsertScore(table, 1, 600, "Newer");
    scores::WriteScoreTable(table, files, trap);
    // Then the save went through and the leftover is left alone
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(ReadBack().Entry(1).entryName, "Newer");
    EXPECT_EQ(Names(), (std::vector<std::string>{"TOPSCORE.ASC", "TOPSCORE.ASC.tmp-1-0"}));
}

struct DamagedCase {
    const char* what;
    std::string bytes;
    std::vector<std::pair<float, std::string>> entries;  // the first entries expected
};

TEST_F(ScoreFile, DamagedFilesReadWithoutHarm) {
    using namespace std::string_literals;
    const std::vector<DamagedCase> cases = {
        {"a first word that is no number", "BOB 120\r\nabc\r\n", {{0, "120"}, {0, ""}}},
        {"a number with letters glued on", "120abc BOB\r\n", {{120, "BOB"}}},
        {"numbers as the game reads them",
         "+7 a\r\n2.5 b\r\n1e3 c\r\n-4 d\r\n",
         {{7, "a"}, {2.5f, "b"}, {1000, "c"}, {-4, "d"}}},
        {"a number beyond the game's numbers", "1e39 Huge\r\n5 Next\r\n", {{0, "Huge"}, {5, "Next"}}},
        {"lines with line feeds only", "10 A\n20 B\n30 C", {{10, "A"}, {20, "B"}, {30, "C"}}},
        {"lines with carriage returns only", "10 A\r20 B\r", {{10, "A"}, {20, "B"}, {0, ""}}},
        {"tabs between score and name", "\t15\tTab Name\t\r\n", {{15, "Tab Name"}}},
        {"empty lines", "\r\n\r\n30 C\r\n", {{0, ""}, {0, ""}, {30, "C"}}},
        {"fewer lines than ten", " 30 C\r\n 20 B\r\n", {{30, "C"}, {20, "B"}, {0, ""}}},
        {"binary bytes",
         "\x01\xff\x00 \x80\x90\r\n12 \x00\x1b[\x7f\r\n"s,
         {{0, "\x80\x90"}, {12, "\x00\x1b[\x7f"s}}},
        {"commas and quotes", "5,6 \"Quoted, name\"\r\n", {{5, "\"Quoted, name\""}}},
    };
    for (const DamagedCase& c : cases) {
        // Given a score file damaged so
        WriteFile("TOPSCORE.ASC", c.bytes);
        // When it is read
        const ScoreTable table = ReadBack();
        // Then the entries read are as expected and the rest stay empty
        for (std::size_t i = 0; i < scores::ScoreTableSize; ++i) {
            const auto want = i < c.entries.size() ? c.entries[i] : std::pair<float, std::string>{0, ""};
            EXPECT_EQ(table.entries[i].entryScore, want.first) << c.what << ", entry " << i + 1;
            EXPECT_EQ(table.entries[i].entryName, want.second) << c.what << ", entry " << i + 1;
        }
    }
}

TEST_F(ScoreFile, AHugeLineIsCutAndTheLinesAfterItStillRead) {
    // Given a first line of half a megabyte (within the bound of what the
    // game reads of a file), then an ordinary one
    WriteFile("TOPSCORE.ASC",
              std::string(1 << 18, '9') + " " + std::string(1 << 18, 'n') + "\r\n 40 Next\r\n");
    // When it is read
    const ScoreTable table = ReadBack();
    // Then the first name is cut to 255 characters, and the second line is whole
    EXPECT_EQ(table.Entry(1).entryScore, 0);  // far beyond the game's numbers
    EXPECT_EQ(table.Entry(1).entryName, std::string(255, 'n'));
    EXPECT_EQ(table.Entry(2).entryScore, 40);
    EXPECT_EQ(table.Entry(2).entryName, "Next");
}

TEST_F(ScoreFile, OnlyTheFirstTenLinesAreRead) {
    std::string bytes;
    for (int i = 1; i <= 15; ++i) bytes += ' ' + std::to_string(100 - i) + "  L" + std::to_string(i) + "\r\n";
    WriteFile("TOPSCORE.ASC", bytes);
    const ScoreTable table = ReadBack();
    EXPECT_EQ(table.Entry(10).entryName, "L10");
    EXPECT_EQ(table.Entry(10).entryScore, 90);
}

TEST_F(ScoreFile, EntriesBeyondAShortFileKeepTheirValues) {
    WriteFile("TOPSCORE.ASC", " 30 C\r\n");
    ScoreTable table = TableOf({{1, "a"}, {2, "b"}, {3, "c"}});
    scores::ReadScoreTable(table, files, trap);
    EXPECT_EQ(table.Entry(1).entryName, "C");
    EXPECT_EQ(table.Entry(2).entryName, "b");
    EXPECT_EQ(table.Entry(3).entryScore, 3);
    EXPECT_EQ(trap.fileError, 0);
}

TEST_F(ScoreFile, RandomGarbageNeverBreaksTheReader) {
    std::mt19937 random(4711);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 4096), '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 256);
        WriteFile("TOPSCORE.ASC", bytes);
        const ScoreTable table = ReadBack();
        for (const auto& entry : table.entries) {
            EXPECT_LE(entry.entryName.size(), 255u);
            EXPECT_TRUE(std::isfinite(entry.entryScore));
        }
    }
}

TEST_F(ScoreFile, TheFixtureFileOfAnEarlierRunReads) {
    // Given the score file kept with the tests, as an earlier run wrote it
    fs::copy_file(fs::path(VORMLIN_TEST_DATA_DIR) / "fixtures" / "scores" / "TOPSCORE.ASC", "TOPSCORE.ASC");
    // When it is read and written again unchanged
    ScoreTable table;
    scores::ReadScoreTable(table, files, trap);
    scores::WriteScoreTable(table, files, trap);
    // Then it reads in order and comes back byte for byte
    EXPECT_EQ(table.Entry(1).entryName, "Ada");
    EXPECT_EQ(table.Entry(1).entryScore, 1385);
    EXPECT_EQ(table.Entry(4).entryName, "Two  Blanks");
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(FileBytes("TOPSCORE.ASC"),
              FileBytes(fs::path(VORMLIN_TEST_DATA_DIR) / "fixtures" / "scores" / "TOPSCORE.ASC"));
}

TEST_F(ScoreFile, AScoreFileThatIsNoPlainFileIsNotRead) {
    ASSERT_EQ(::mkfifo("TOPSCORE.ASC", 0600), 0);  // reading it would wait for ever
    ScoreTable table = TableOf({{5, "Kept"}});
    scores::ReadScoreTable(table, files, trap);
    EXPECT_NE(trap.fileError, 0);
    EXPECT_EQ(table.Entry(1).entryName, "Kept");
}

std::string TenLines() {
    std::string bytes;
    for (int i = 1; i <= 10; ++i)
        bytes += ' ' + std::to_string(1000 - i) + "          Ten" + std::to_string(i) + "\r\n";
    return bytes;
}

TEST_F(ScoreFile, AReadThatFailsMidwayLeavesTheTableAsAFileThatCannotBeRead) {
    // Given a whole score file whose read fails at the start, in its first
    // line or in its third
    WriteFile("TOPSCORE.ASC", TenLines());
    for (const testsupport::ReadFault fault :
         {testsupport::ReadFault::GoesBad, testsupport::ReadFault::Throws}) {
        for (const std::size_t failAfter : {std::size_t{0}, std::size_t{5}, TenLines().find("Ten3")}) {
            testsupport::FailingFiles failing(failAfter, fault);
            ScoreTable table = TableOf({{5, "Kept"}});
            trap.fileError = 0;
            // When it is read, Then the program goes on and the table is as it was
            scores::ReadScoreTable(table, failing, trap);
            EXPECT_EQ(trap.fileError, console::PathFileAccessError) << failAfter;
            EXPECT_EQ(table.Entry(1), (scores::ScoreEntry{5, "Kept"})) << failAfter;
            EXPECT_EQ(table.Entry(2), scores::ScoreEntry{}) << failAfter;
        }
    }
}

TEST_F(ScoreFile, AScoreFileThatCannotBeReadAtAllIsNotRead) {
    // Given a score file that opens but whose every read fails
    fs::create_symlink("/proc/self/mem", "TOPSCORE.ASC");
    ScoreTable table = TableOf({{5, "Kept"}});
    // When it is read
    scores::ReadScoreTable(table, files, trap);
    // Then the game goes on with the table as it was
    EXPECT_EQ(trap.fileError, console::PathFileAccessError);
    EXPECT_EQ(table.Entry(1).entryName, "Kept");
}

TEST_F(ScoreFile, AReadOnlyScoreFileIsNotReplaced) {
    // Given a score file nobody may write, in a directory the game may write
    WriteFile("TOPSCORE.ASC", TenLines());
    fs::permissions("TOPSCORE.ASC", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // When a table is saved
    ScoreTable table = ReadBack();
    scores::InsertScore(table, 1, 5000, "New");
    scores::SaveScoreTable(table, files, trap);
    // Then the save fails, says why, and the file and its mode stay; memory keeps the entry
    EXPECT_EQ(trap.fileError, console::PathFileAccessError);
    EXPECT_EQ(FileBytes("TOPSCORE.ASC"), TenLines());
    EXPECT_EQ(fs::status("TOPSCORE.ASC").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(files.LastFailure(), "'TOPSCORE.ASC' is read-only");
    EXPECT_EQ(table.Entry(1).entryName, "New");
}

TEST_F(ScoreFile, ALinkToAFileOfAnotherNameIsLeftAloneAndTheSaveFails) {
    // Given a score file name that is a link to some other file of the player's
    WriteFile("bashrc", "export PATH\n");
    fs::create_symlink("bashrc", "TOPSCORE.ASC");
    std::vector<std::string> told;
    files.OnFailure([&](const std::string& why) { told.push_back(why); });
    // When a game's table is saved
    ScoreTable table = ReadBack();
    scores::InsertScore(table, 1, 10, "Linked");
    scores::SaveScoreTable(table, files, trap);
    // Then that file is untouched, the link stays, and the failure names the link
    EXPECT_EQ(trap.fileError, console::PathFileAccessError);
    EXPECT_EQ(FileBytes("bashrc"), "export PATH\n");
    EXPECT_TRUE(fs::is_symlink("TOPSCORE.ASC"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "'TOPSCORE.ASC' is a link to 'bashrc', a file of another name, which is left alone");
    // (the lock every save takes is beside the link, not beside the file it names)
    EXPECT_EQ(Names(), (std::vector<std::string>{"TOPSCORE.ASC", "TOPSCORE.ASC.lock", "bashrc"}));
}

TEST_F(ScoreFile, ALinkToAScoreFileThatIsNotThereYetCreatesIt) {
    // Given a link to a shared table that no game has saved yet
    fs::create_directory("shared");
    fs::create_symlink("shared/TopScore.asc", "TOPSCORE.ASC");
    // When a table is saved
    scores::WriteScoreTable(TableOf({{10, "Shared"}}), files, trap);
    // Then the shared table is made, and the link stays
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_TRUE(fs::is_symlink("TOPSCORE.ASC"));
    EXPECT_EQ(FileBytes("shared/TopScore.asc").substr(0, 22), " 10           Shared\r\n");
}

TEST_F(ScoreFile, ASaveRemovesWhatKilledSavesOfEndedProcessesLeft) {
    // Given temporary files of a process that has ended, of one still running,
    // and files that only look like them
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = "TOPSCORE.ASC.tmp-" + std::to_string(ended) + "-3";
    for (const std::string& name :
         {dead, std::string("TOPSCORE.ASC.tmp-1-0"), std::string("TOPSCORE.ASC.tmp-x-1"),
          std::string("OTHER.ASC.tmp-") + std::to_string(ended) + "-1"})
        WriteFile(name, " 999          Half");
    // When a table is saved
    scores::WriteScoreTable(TableOf({{10, "P"}}), files, trap);
    // Then only the ended process's leftover is gone
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"OTHER.ASC.tmp-" + std::to_string(ended) + "-1", "TOPSCORE.ASC",
                                        "TOPSCORE.ASC.tmp-1-0", "TOPSCORE.ASC.tmp-x-1"}));
}

TEST_F(ScoreFile, TwoGamesInOneDirectoryKeepEachOthersEntries) {
    // Given two games started on the same table
    WriteFile("TOPSCORE.ASC", TenLines());
    host::common::PosixGameFiles otherFiles;
    ScoreTable first = ReadBack();
    ScoreTable second = ReadBack();
    // When the first saves a new best, then the second saves two entries of its own
    scores::InsertScore(first, 1, 5000, "First");
    scores::SaveScoreTable(first, files, trap);
    scores::InsertScore(second, scores::ScorePlace(second, 995), 995, "Second");
    scores::SaveScoreTable(second, otherFiles, trap);
    scores::InsertScore(second, scores::ScorePlace(second, 4000), 4000, "Again");
    scores::SaveScoreTable(second, otherFiles, trap);
    EXPECT_EQ(trap.fileError, 0);
    // Then the file holds every entry in order, and so does the second game's table
    const ScoreTable saved = ReadBack();
    const std::vector<std::string> names = {"First", "Again",  "Ten1", "Ten2", "Ten3",
                                            "Ten4",  "Second", "Ten5", "Ten6", "Ten7"};
    for (int place = 1; place <= 10; ++place) {
        EXPECT_EQ(saved.Entry(place).entryName, names[static_cast<std::size_t>(place - 1)]) << place;
        EXPECT_EQ(second.Entry(place), saved.Entry(place)) << place;
    }
    // And the first game's next save takes the second's in
    scores::InsertScore(first, scores::ScorePlace(first, 1), 1, "Low");
    scores::SaveScoreTable(first, files, trap);
    EXPECT_EQ(first.Entry(2).entryName, "Again");
    EXPECT_EQ(ReadBack().Entry(2).entryName, "Again");
}

TEST_F(ScoreFile, ASaveWhenNoOtherGameSavedWritesTheTableAsItIs) {
    // Given a table read from its file, with a name typed with a blank behind it
    WriteFile("TOPSCORE.ASC", TenLines());
    ScoreTable table = ReadBack();
    scores::InsertScore(table, 3, 998, "Blank ");
    ScoreTable plain = table;
    // When it is saved twice with nobody else saving between
    scores::SaveScoreTable(table, files, trap);
    const std::string once = FileBytes("TOPSCORE.ASC");
    scores::SaveScoreTable(table, files, trap);
    const std::string twice = FileBytes("TOPSCORE.ASC");
    // Then the file is byte for byte what a plain write of the table gives
    scores::WriteScoreTable(plain, files, trap);
    EXPECT_EQ(trap.fileError, 0);
    EXPECT_EQ(once, FileBytes("TOPSCORE.ASC"));
    EXPECT_EQ(twice, once);
    EXPECT_NE(once.find("Blank \r\n"), std::string::npos);
    EXPECT_EQ(table.Entry(3).entryName, "Blank ");
}

}  // namespace
