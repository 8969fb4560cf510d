// The field reader shared by the level index and the level files, the reading
// of both files into the game state, and the case-blind lookup of file names.

#include "play/level_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/game_files.h"
#include "host/common/system/posix_game_files.h"
#include "play/game.h"
#include "support/failing_files.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using play::FieldEnd;
using play::FieldReader;
using play::NumberForm;

// Each test runs in a fresh directory of its own, as the game runs in its
// game directory; tests of several processes never meet.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vormlin-levels-XXXXXX").string();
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
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    fs::path directory_;
    fs::path previous_;
};

// --- The field reader ---

struct Read {
    enum Kind { Text, Number, End } kind = End;
    std::string text;
    float number = 0;
};
Read T(std::string text) { return {Read::Text, std::move(text), 0}; }
Read N(float number) { return {Read::Number, "", number}; }
const Read E{};

struct FieldCase {
    const char* what;
    std::string bytes;
    std::vector<Read> reads;
};

TEST(FieldReader, ReadsFieldsByTheRulesOfTheGamesFiles) {
    using namespace std::string_literals;
    const std::vector<FieldCase> cases = {
        {"a quoted row keeps commas and blanks", "\"  a,b  \"  ,next\r\n", {T("  a,b  "), T("next"), E}},
        {"quoted text runs over line ends", "\"a\r\nb\"\r\nc", {T("a\r\nb"), T("c"), E}},
        {"blanks behind the closing quote go with it", "\"a\"   ,\"b\"  \r\nc", {T("a"), T("b"), T("c")}},
        {"text glued to the closing quote is skipped", "\"a\"xyz,b", {T("a"), T("b"), E}},
        {"an unclosed quote runs to the end", "x\r\n\"abc", {T("x"), T("abc"), E}},
        {"CR LF ends a field", "abc\r\ndef", {T("abc"), T("def"), E}},
        {"a CR alone ends a field too", "abc\rdef", {T("abc"), T("def"), E}},
        {"a lone LF is dropped and the field goes on", "abc\ndef\r\nghi", {T("abcdef"), T("ghi"), E}},
        {"a comma cuts an unquoted row", "##,##\r\n", {T("##"), T("##"), E}},
        {"NUL characters are dropped", "a\0b\0\r\n"s, {T("ab"), E}},
        {"blanks and tabs in front and blanks behind are removed", "  \t  ab c  \r\n", {T("ab c"), E}},
        {"a tab behind the text stays", "ab\t\r\n", {T("ab\t"), E}},
        {"an empty line gives an empty text", "\r\n\r\nx", {T(""), T(""), T("x"), E}},
        {"two commas give an empty text between", "a,,b", {T("a"), T(""), T("b")}},
        {"the last field needs no line end", "a\r\nlast", {T("a"), T("last"), E}},
        {"blanks at the very end are no field", "a\r\n   ", {T("a"), E}},
        {"a number pair with a comma", "5,3\r\n", {N(5), N(3), E}},
        {"a number pair with blanks", "5   3\r\n", {N(5), N(3), E}},
        {"a number pair on two lines", "5\r\n3", {N(5), N(3), E}},
        {"blanks and one comma behind a number go with it", "5  ,  3  \r\nx", {N(5), N(3), T("x"), E}},
        {"only one line end goes with a number", "5\r\n\r\n3", {N(5), N(0), N(3), E}},
        {"a lone LF inside a number is dropped", "2\n0,1", {N(20), N(1), E}},
        {"numbers then text", "7\r\nname, more", {N(7), T("name"), T("more"), E}},
    };
    for (const FieldCase& c : cases) {
        // Given a file of these bytes
        console::TextInput in(c.bytes);
        FieldReader reader(in);
        // When its fields are read in turn, Then each is as the rules say
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const Read& want = c.reads[i];
            if (want.kind == Read::Text) {
                const auto text = reader.ReadText();
                ASSERT_TRUE(text.has_value()) << c.what << ", field " << i + 1;
                EXPECT_EQ(*text, want.text) << c.what << ", field " << i + 1;
            } else if (want.kind == Read::Number) {
                const auto number = reader.ReadNumber();
                ASSERT_TRUE(number.has_value()) << c.what << ", field " << i + 1;
                EXPECT_EQ(*number, want.number) << c.what << ", field " << i + 1;
            } else {
                EXPECT_TRUE(reader.AtEnd()) << c.what;
                EXPECT_FALSE(reader.ReadText().has_value()) << c.what;
                EXPECT_FALSE(reader.ReadNumber().has_value()) << c.what;
            }
        }
    }
}

TEST(FieldReader, ReadsDecimalNumbersAsTheGameDoes) {
    struct Case {
        const char* field;
        float value;
        NumberForm form;
    };
    const Case cases[] = {
        {"5", 5, NumberForm::Number},
        {"-3", -3, NumberForm::Number},
        {"+4", 4, NumberForm::Number},
        {"2.5", 2.5f, NumberForm::Number},
        {".5", 0.5f, NumberForm::Number},
        {"7.", 7, NumberForm::Number},
        {"1e3", 1000, NumberForm::Number},
        {"1E+2", 100, NumberForm::Number},
        {"25e-1", 2.5f, NumberForm::Number},
        {"1D2", 100, NumberForm::Number},
        {"0003", 3, NumberForm::Number},
        {"0.1", 0.1f, NumberForm::Number},
        {"16777217", 16777216, NumberForm::Number},  // single precision, as the game keeps numbers
        {"1e-60", 0, NumberForm::Number},
        {"12abc", 12, NumberForm::TrailingText},
        {"1e", 1, NumberForm::TrailingText},
        {"3.5.1", 3.5f, NumberForm::TrailingText},
        {"abc", 0, NumberForm::NotANumber},
        {"-", 0, NumberForm::NotANumber},
        {".", 0, NumberForm::NotANumber},
        {"nan", 0, NumberForm::NotANumber},
        {"inf", 0, NumberForm::NotANumber},
        {"0x10", 0, NumberForm::TrailingText},
        {"\"5\"", 0, NumberForm::NotANumber},
        {"1e39", 0, NumberForm::OutOfRange},
        {"-1e39", 0, NumberForm::OutOfRange},
        {"1e999999999999", 0, NumberForm::OutOfRange},
        {"", 0, NumberForm::Empty},
    };
    for (const Case& c : cases) {
        // Given a number field holding the text
        console::TextInput in(std::string(c.field) + ",9");
        FieldReader reader(in);
        // When it is read as a number
        const auto field = reader.ReadNumberField();
        // Then it gives the game's value, and the whole field is consumed
        ASSERT_TRUE(field.has_value()) << c.field;
        EXPECT_EQ(field->value, c.value) << c.field;
        EXPECT_EQ(field->form, c.form) << c.field;
        EXPECT_EQ(field->text, c.field);
        EXPECT_EQ(reader.ReadNumber(), 9.0f) << c.field;
    }
}

TEST(FieldReader, CutsAVeryLongFieldAndSkipsTheRestOfIt) {
    // Given a text field of 40,000 characters and a field behind it
    std::string bytes(40000, 'x');
    bytes[32766] = 'y';
    bytes[32767] = 'z';
    console::TextInput in(bytes + "\r\nnext");
    FieldReader reader(in);
    // When both are read
    const auto first = reader.ReadTextField();
    const auto second = reader.ReadText();
    // Then the first is cut after 32,767 characters and the second is whole
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->text.size(), play::MaxFieldLength);
    EXPECT_EQ(first->text.back(), 'y');
    EXPECT_TRUE(first->info.cut);
    EXPECT_EQ(first->info.contentEnd.offset, 40000u);
    EXPECT_EQ(second, "next");
}

TEST(FieldReader, CutsAVeryLongQuotedTextAndANumberToo) {
    // Given a quoted text and a number of 40,000 characters each
    console::TextInput in('"' + std::string(40000, 'q') + "\"," + std::string(40000, '1') + ",4");
    FieldReader reader(in);
    // When they are read
    const auto text = reader.ReadTextField();
    const auto number = reader.ReadNumberField();
    // Then both are cut, the number is out of range, and the field after them is found
    ASSERT_TRUE(text && number);
    EXPECT_EQ(text->text, std::string(play::MaxFieldLength, 'q'));
    EXPECT_TRUE(text->info.cut);
    EXPECT_EQ(number->text.size(), play::MaxFieldLength);
    EXPECT_EQ(number->form, NumberForm::OutOfRange);
    EXPECT_EQ(reader.ReadNumber(), 4.0f);
}

TEST(FieldReader, TellsWhereEachFieldLayAndWhatHappenedToIt) {
    // Given fields of every kind over two lines
    console::TextInput in("  abc ,\"q\" x\r\n 12 ,\t k\nl");
    FieldReader reader(in);
    // When they are read
    const auto text = reader.ReadTextField();
    const auto quoted = reader.ReadTextField();
    const auto number = reader.ReadNumberField();
    const auto last = reader.ReadTextField();
    ASSERT_TRUE(text && quoted && number && last);

    // Then each tells its place in the file and its fate
    EXPECT_EQ(text->info.begin, (play::FilePosition{2, 1, 3}));
    EXPECT_EQ(text->info.contentEnd, (play::FilePosition{6, 1, 7}));
    EXPECT_EQ(text->info.end, (play::FilePosition{7, 1, 8}));
    EXPECT_EQ(text->info.blanksBefore, 2u);
    EXPECT_EQ(text->info.endedBy, FieldEnd::Comma);
    EXPECT_TRUE(text->info.trailingBlanksDropped);
    EXPECT_FALSE(text->info.quoted);

    EXPECT_EQ(quoted->text, "q");
    EXPECT_TRUE(quoted->info.quoted);
    EXPECT_TRUE(quoted->info.textAfterQuote);
    EXPECT_EQ(quoted->info.begin.offset, 7u);
    EXPECT_EQ(quoted->info.contentEnd.offset, 10u);
    EXPECT_EQ(quoted->info.end, (play::FilePosition{14, 2, 1}));
    EXPECT_EQ(quoted->info.endedBy, FieldEnd::LineEnd);

    EXPECT_EQ(number->value, 12);
    EXPECT_EQ(number->form, NumberForm::Number);
    EXPECT_EQ(number->info.begin, (play::FilePosition{15, 2, 2}));
    EXPECT_EQ(number->info.contentEnd, (play::FilePosition{17, 2, 4}));
    EXPECT_EQ(number->info.endedBy, FieldEnd::Comma);

    EXPECT_EQ(last->text, "kl");
    EXPECT_TRUE(last->info.leadingBlanksDropped);
    EXPECT_TRUE(last->info.loneLineFeed);
    EXPECT_EQ(last->info.endedBy, FieldEnd::FileEnd);
    EXPECT_EQ(last->info.end, (play::FilePosition{24, 3, 2}));
    EXPECT_EQ(reader.Position(), last->info.end);
}

TEST(FieldReader, TellsANumberEndedByBlanksFromOneEndedByAComma) {
    // Given two numbers separated by blanks only
    console::TextInput in("5 3\r\n");
    FieldReader reader(in);
    // When they are read
    const auto first = reader.ReadNumberField();
    const auto second = reader.ReadNumberField();
    // Then the first ended at the blanks and the second at the line end
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->info.endedBy, FieldEnd::Blank);
    EXPECT_EQ(second->info.endedBy, FieldEnd::LineEnd);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(FieldReader, FlagsNulsAndAnUnclosedQuote) {
    using namespace std::string_literals;
    console::TextInput in("a\0b,\"open"s);
    FieldReader reader(in);
    const auto nul = reader.ReadTextField();
    const auto open = reader.ReadTextField();
    ASSERT_TRUE(nul && open);
    EXPECT_TRUE(nul->info.nulDropped);
    EXPECT_TRUE(open->info.quoteUnclosed);
    EXPECT_EQ(open->text, "open");
    EXPECT_EQ(open->info.endedBy, FieldEnd::FileEnd);
}

TEST(FieldReader, ReadsAnyGarbageToItsEndWithoutHoldingMoreThanAField) {
    // Given a megabyte of random bytes, few of them separators
    std::mt19937 random(12345);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random() % 256);
    console::TextInput in(bytes);
    FieldReader reader(in);
    // When fields of both kinds are read until none is left
    std::size_t fields = 0;
    for (bool text = true;; text = !text) {
        if (text) {
            const auto field = reader.ReadText();
            if (!field) break;
            EXPECT_LE(field->size(), play::MaxFieldLength);
        } else if (!reader.ReadNumber()) {
            break;
        }
        ASSERT_LT(++fields, bytes.size());
    }
    // Then the reader reached the end of the bytes
    EXPECT_EQ(reader.Position().offset, bytes.size());
    EXPECT_FALSE(reader.ReadFailed());
}

// --- The level index ---

class LevelFiles : public InTemporaryDirectory {
protected:
    LevelFiles() : game(host), console(game.console) {}

    void ReadIndex(const std::string& bytes) {
        console::TextInput in(bytes);
        play::ReadLevelIndex(game, in);
    }

    // A level file as a level maker writes it, CR LF at every line end.
    static std::string LevelText(char fill, const std::string& name, const std::string& numbers) {
        std::string text;
        for (int row = 1; row <= play::MapRows; ++row) {
            text +=
                (row == 1 || row == play::MapRows) ? std::string(40, '#') : "#" + std::string(38, fill) + "#";
            text += "\r\n";
        }
        return text + name + "\r\n" + numbers;
    }

    testsupport::TestHost host;
    play::Game game;
    console::Console& console;
};

TEST_F(LevelFiles, IndexReadsItsCountAndNames) {
    // Given an index of two levels, one with a path and one quoted with a comma
    ReadIndex("2\r\nLEVEL1.LEV\r\n\"dir/a,b.lev\"\r\nNOT-READ.LEV\r\n");
    // Then the count and exactly the two names are kept
    EXPECT_EQ(game.state.levelCount, 2);
    EXPECT_EQ(game.state.levelIndex, (std::vector<std::string>{"LEVEL1.LEV", "dir/a,b.lev"}));
    EXPECT_EQ(console.Trap().fileError, 0);
}

TEST_F(LevelFiles, IndexHoldsOnlyTheNamesThatAreThere) {
    struct Case {
        const char* what;
        std::string bytes;
        float levelCount;
        bool failure;
    };
    const Case cases[] = {
        {"count 0", "0\r\nA.LEV\r\n", 0, false},
        {"count larger than the names", "5\r\nA.LEV\r\nB.LEV\r\n", 2, true},
        {"huge count", "1e30\r\nA.LEV\r\nB.LEV", 2, true},
        {"count beyond the game's numbers", "1e99,A.LEV,B.LEV,C.LEV", 3, true},
        {"negative count", "-3\r\nA.LEV\r\n", 0, false},
        {"negative count beyond the game's numbers", "-1e99\r\nA.LEV\r\n", 0, false},
        {"count that is no number", "many\r\nA.LEV\r\n", 0, false},
        {"a fraction counts whole levels", "2.5\r\nA.LEV\r\nB.LEV\r\nC.LEV", 2, false},
        {"a count below one", "0.7\r\nA.LEV\r\n", 0, false},
        {"empty file", "", 0, true},
        {"count only", "3", 0, true},
        {"an empty name still counts", "3\r\nA.LEV\r\n\r\nC.LEV", 3, false},
    };
    for (const Case& c : cases) {
        // Given an index of this shape, read after one that held other names
        game.state.levelIndex = {"OLD1", "OLD2", "OLD3", "OLD4"};
        game.state.levelCount = 4;
        console.Trap().fileError = 0;
        ReadIndex(c.bytes);
        // Then the count is the number of names read, which the index holds
        EXPECT_EQ(game.state.levelCount, c.levelCount) << c.what;
        EXPECT_EQ(game.state.levelIndex.size(), static_cast<std::size_t>(c.levelCount)) << c.what;
        EXPECT_EQ(console.Trap().fileError != 0, c.failure) << c.what;
        if (!game.state.levelIndex.empty()) {
            EXPECT_EQ(game.state.levelIndex[0], "A.LEV") << c.what;
        }
    }
}

// How many descriptors of this process are open on `path`.
int OpenDescriptorsOn(const fs::path& path) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) == fs::canonical(path)) ++count;
    }
    return count;
}

TEST_F(LevelFiles, IndexClosesTheFileItReads) {
    // Given an index opened as the game opens it
    WriteFile("NVLEVELS.LI", "1\r\nA.LEV\r\n");
    host::common::PosixGameFiles files;
    std::unique_ptr<console::FileInput> file;
    ASSERT_EQ(console::OpenGameFile(files, "NVLEVELS.LI", file), 0);
    ASSERT_EQ(OpenDescriptorsOn("NVLEVELS.LI"), 1);
    // When it is read, Then the file is closed at once, before its input goes
    play::ReadLevelIndex(game, *file);
    EXPECT_EQ(OpenDescriptorsOn("NVLEVELS.LI"), 0);
    EXPECT_EQ(file->Peek(), console::FileInput::End);
    EXPECT_FALSE(file->Failed());
    EXPECT_EQ(game.state.levelIndex, std::vector<std::string>{"A.LEV"});
}

// --- The level files ---

TEST_F(LevelFiles, LevelFileFillsTheMapTheNameTheStartCellsAndTheStars) {
    // Given a level file of our own making
    std::string text = LevelText(' ', "The First Hall", "2,2\r\n20,38\r\n4\r\n");
    text[42 * 1 + 1] = '@';  // row 2, column 2
    WriteFile("HALL.LEV", text);
    game.state.levelIndex = {"HALL.LEV"};
    // When level 1 is read
    play::ReadLevelFile(game, 1);
    // Then every field is in the game state
    EXPECT_EQ(console.Trap().fileError, 0);
    EXPECT_EQ(game.state.levelMap[0], std::string(40, '#'));
    EXPECT_EQ(game.state.levelMap[1], "#@" + std::string(37, ' ') + "#");
    EXPECT_EQ(game.state.levelMap[21], std::string(40, '#'));
    EXPECT_EQ(game.state.levelName, "The First Hall");
    EXPECT_EQ(game.state.heroStartRow, 2);
    EXPECT_EQ(game.state.heroStartColumn, 2);
    EXPECT_EQ(game.state.enemyStartRow, 20);
    EXPECT_EQ(game.state.enemyStartColumn, 38);
    EXPECT_EQ(game.state.starsRequired, 4);
}

TEST_F(LevelFiles, TheBundledFixtureLevelReads) {
    // Given the small index and level kept with the tests
    const fs::path fixtures = fs::path(VORMLIN_TEST_DATA_DIR) / "fixtures" / "levels";
    host::common::PosixGameFiles files;
    std::unique_ptr<console::FileInput> index;
    ASSERT_EQ(files.Open((fixtures / "FIXTURE.LI").string(), index), console::FileResult::Done);
    play::ReadLevelIndex(game, *index);
    ASSERT_EQ(game.state.levelCount, 1);
    game.state.levelIndex[0] = (fixtures / game.state.levelIndex[0]).string();
    // When its level is read
    play::ReadLevelFile(game, 1);
    // Then the quoted row keeps its blanks and comma, the unquoted one loses its blanks
    EXPECT_EQ(console.Trap().fileError, 0);
    EXPECT_EQ(game.state.levelName, "Two Rooms, One Key");
    EXPECT_EQ(game.state.levelMap[2], "#  *   ,   *" + std::string(27, ' ') + "#");
    EXPECT_EQ(game.state.levelMap[3], '#' + std::string(37, ' ') + '#');
    EXPECT_EQ(game.state.heroStartRow, 2);
    EXPECT_EQ(game.state.heroStartColumn, 3);
    EXPECT_EQ(game.state.enemyStartRow, 20);
    EXPECT_EQ(game.state.enemyStartColumn, 37);
    EXPECT_EQ(game.state.starsRequired, 3);
}

TEST_F(LevelFiles, StartCellsReadTheSameInEveryWritingOfAPair) {
    for (const char* numbers :
         {"5,3,5,3,1", "5 3 5 3 1", "5\r\n3\r\n5\r\n3\r\n1", "  5  ,  3\r\n5 ,3\r\n 1 "}) {
        // Given a level whose pairs are written so
        WriteFile("PAIR.LEV", LevelText(' ', "Pairs", numbers));
        game.state.levelIndex = {"PAIR.LEV"};
        game.state.heroStartRow = game.state.heroStartColumn = 0;
        // When it is read
        play::ReadLevelFile(game, 1);
        // Then both start cells are row 5, column 3
        EXPECT_EQ(game.state.heroStartRow, 5) << numbers;
        EXPECT_EQ(game.state.heroStartColumn, 3) << numbers;
        EXPECT_EQ(game.state.enemyStartRow, 5) << numbers;
        EXPECT_EQ(game.state.enemyStartColumn, 3) << numbers;
        EXPECT_EQ(game.state.starsRequired, 1) << numbers;
        EXPECT_EQ(console.Trap().fileError, 0) << numbers;
    }
}

TEST_F(LevelFiles, AMissingLevelFileKeepsTheLastLevelRead) {
    // Given level 1 read, and a second level whose file is not there
    WriteFile("ONE.LEV", LevelText('.', "One", "2,2\r\n20,38\r\n3"));
    game.state.levelIndex = {"ONE.LEV", "TWO.LEV"};
    play::ReadLevelFile(game, 1);
    ASSERT_EQ(console.Trap().fileError, 0);
    const play::GameState before = game.state;
    // When level 2 is read
    play::ReadLevelFile(game, 2);
    // Then the failure is recorded and the first level stays in place
    EXPECT_NE(console.Trap().fileError, 0);
    EXPECT_EQ(game.state.levelMap, before.levelMap);
    EXPECT_EQ(game.state.levelName, "One");
    EXPECT_EQ(game.state.heroStartRow, 2);
    EXPECT_EQ(game.state.starsRequired, 3);
}

TEST_F(LevelFiles, EntriesThatNameNoFileKeepTheLastLevelRead) {
    WriteFile("ONE.LEV", LevelText('.', "One", "2,2\r\n20,38\r\n3"));
    fs::create_directory("ADIR.LEV");
    game.state.levelIndex = {"ONE.LEV", "", "ADIR.LEV"};
    play::ReadLevelFile(game, 1);
    for (float level : {0.0f, -1.0f, 2.0f, 3.0f, 4.0f, 1e30f}) {
        // Given a level number beyond the index, an empty entry, or a directory
        console.Trap().fileError = 0;
        // When it is read
        play::ReadLevelFile(game, level);
        // Then it fails and level 1 stays
        EXPECT_NE(console.Trap().fileError, 0) << level;
        EXPECT_EQ(game.state.levelName, "One") << level;
        EXPECT_EQ(game.state.levelMap[1], "#" + std::string(38, '.') + "#") << level;
    }
}

TEST_F(LevelFiles, AShortLevelFileReplacesOnlyTheFieldsItHolds) {
    // Given a full level read, then a file that ends after its tenth row
    WriteFile("FULL.LEV", LevelText('.', "Full", "2,2\r\n20,38\r\n3"));
    std::string shortText;
    for (int row = 1; row <= 10; ++row) shortText += std::string(40, 'x') + "\r\n";
    WriteFile("SHORT.LEV", shortText);
    game.state.levelIndex = {"FULL.LEV", "SHORT.LEV"};
    play::ReadLevelFile(game, 1);
    // When the short one is read
    play::ReadLevelFile(game, 2);
    // Then rows 1-10 are new, the rest and the numbers are the full level's
    EXPECT_EQ(console.Trap().fileError, console::InputPastEnd);
    EXPECT_EQ(game.state.levelMap[9], std::string(40, 'x'));
    EXPECT_EQ(game.state.levelMap[10], "#" + std::string(38, '.') + "#");
    EXPECT_EQ(game.state.levelName, "Full");
    EXPECT_EQ(game.state.enemyStartColumn, 38);
}

TEST_F(LevelFiles, AFileEndingInsideTheNumbersKeepsTheRest) {
    WriteFile("FULL.LEV", LevelText('.', "Full", "2,2\r\n20,38\r\n3"));
    WriteFile("CUT.LEV", LevelText(' ', "Cut", "7,8\r\n9"));
    game.state.levelIndex = {"FULL.LEV", "CUT.LEV"};
    play::ReadLevelFile(game, 1);
    play::ReadLevelFile(game, 2);
    EXPECT_NE(console.Trap().fileError, 0);
    EXPECT_EQ(game.state.levelName, "Cut");
    EXPECT_EQ(game.state.heroStartRow, 7);
    EXPECT_EQ(game.state.heroStartColumn, 8);
    EXPECT_EQ(game.state.enemyStartRow, 9);
    EXPECT_EQ(game.state.enemyStartColumn, 38);
    EXPECT_EQ(game.state.starsRequired, 3);
}

TEST_F(LevelFiles, ANumberBeyondTheGamesNumbersStopsTheReading) {
    WriteFile("BIG.LEV", LevelText(' ', "Big", "2,1e40,5,6,7"));
    game.state.levelIndex = {"BIG.LEV"};
    play::ReadLevelFile(game, 1);
    EXPECT_EQ(console.Trap().fileError, console::Overflow);
    EXPECT_EQ(game.state.heroStartRow, 2);
    EXPECT_EQ(game.state.heroStartColumn, 0);
    EXPECT_EQ(game.state.starsRequired, 0);
}

TEST_F(LevelFiles, ALevelFileWithLineFeedsOnlyRunsItsRowsTogether) {
    // Given a level file written with LF line ends
    std::string text = LevelText(' ', "Unix", "2,2\r\n20,38\r\n3");
    std::string lfOnly;
    for (char c : text) {
        if (c != '\r') lfOnly += c;
    }
    WriteFile("UNIX.LEV", lfOnly);
    game.state.levelIndex = {"UNIX.LEV"};
    // When it is read
    play::ReadLevelFile(game, 1);
    // Then the first row runs on up to the first comma, the next field to the next
    const std::string rowsAndName = [&] {
        std::string all;
        for (int row = 1; row <= play::MapRows; ++row) {
            all +=
                (row == 1 || row == play::MapRows) ? std::string(40, '#') : "#" + std::string(38, ' ') + "#";
        }
        return all + "Unix2";
    }();
    EXPECT_EQ(game.state.levelMap[0], rowsAndName);
    EXPECT_EQ(game.state.levelMap[1], "220");
    EXPECT_EQ(game.state.levelMap[2], "383");
    EXPECT_EQ(game.state.levelMap[3], "");
    EXPECT_EQ(console.Trap().fileError, console::InputPastEnd);
}

TEST_F(LevelFiles, LevelNamesAreFoundWhateverTheirCaseAndPath) {
    WriteFile("level1.lev", LevelText(' ', "Lower", "1,1,1,1,1"));
    WriteFile("Sets/Deep/Two.Lev", LevelText(' ', "Deep", "2,2,2,2,2"));
    WriteFile("three.lev", LevelText(' ', "Absolute", "3,3,3,3,3"));
    game.state.levelIndex = {"LEVEL1.LEV", "SETS/DEEP/TWO.LEV", (directory_ / "THREE.LEV").string(),
                             "SETS\\DEEP\\TWO.LEV"};
    const char* names[] = {"Lower", "Deep", "Absolute", "Deep"};
    for (int level = 1; level <= 4; ++level) {
        game.state.levelName.clear();
        play::ReadLevelFile(game, static_cast<float>(level));
        EXPECT_EQ(game.state.levelName, names[level - 1]) << level;
        EXPECT_EQ(game.state.starsRequired, level == 4 ? 2 : level) << level;
    }
    EXPECT_EQ(console.Trap().fileError, 0);
}

// --- Finding files ---

class GameFiles : public InTemporaryDirectory {};

TEST_F(GameFiles, LookupPrefersTheExactNameThenIgnoresCase) {
    // Given files whose names differ only in case
    WriteFile("TOPSCORE.ASC", "exact");
    WriteFile("topscore.asc", "lower");
    WriteFile("nvlevels.li", "lower only");
    WriteFile("Levels.li", "b");
    WriteFile("LEVELS.LI2", "not the same name");
    WriteFile("levels.LI", "c");
    WriteFile("Maps/Room.lev", "deep");
    struct Case {
        const char* name;
        const char* found;
    };
    const Case cases[] = {
        {"TOPSCORE.ASC", "TOPSCORE.ASC"},
        {"topscore.asc", "topscore.asc"},
        {"NVLEVELS.LI", "nvlevels.li"},
        {"LEVELS.LI", "Levels.li"},  // of two, the first in byte order
        {"MAPS/ROOM.LEV", "Maps/Room.lev"},
        {"MAPS\\ROOM.LEV", "Maps/Room.lev"},
        {"./NVLEVELS.LI", "./nvlevels.li"},
        {"MISSING.ASC", "MISSING.ASC"},
        {"MAPS/NEW.LEV", "Maps/NEW.LEV"},
        {"NOWHERE/NEW.LEV", "NOWHERE/NEW.LEV"},
        {"", ""},
    };
    host::common::PosixGameFiles files;
    for (const Case& c : cases) EXPECT_EQ(files.Find(c.name), c.found) << c.name;
    // And an absolute name is matched the same way
    EXPECT_EQ(files.Find((directory_ / "MAPS" / "ROOM.LEV").string()),
              (directory_ / "Maps" / "Room.lev").string());
}

TEST_F(GameFiles, OpenTakesOnlyPlainFiles) {
    WriteFile("plain.lev", "x");
    fs::create_directory("folder.lev");
    ASSERT_EQ(::mkfifo("pipe.lev", 0600), 0);
    struct Case {
        const char* name;
        int failure;
    };
    for (const Case c : {Case{"PLAIN.LEV", 0}, Case{"FOLDER.LEV", console::PathFileAccessError},
                         Case{"pipe.lev", console::PathFileAccessError},
                         Case{"MISSING.LEV", console::FileNotFound}, Case{"", console::FileNotFound}}) {
        host::common::PosixGameFiles files;
        std::unique_ptr<console::FileInput> file;
        EXPECT_EQ(console::OpenGameFile(files, c.name, file), c.failure) << c.name;
        EXPECT_EQ(file != nullptr, c.failure == 0) << c.name;
    }
}

}  // namespace

namespace {

// A game whose every file read fails after `failAfterBytes` bytes.
struct FailingReadHost : testsupport::TestHost {
    FailingReadHost(std::size_t failAfterBytes, testsupport::ReadFault fault)
        : failing(failAfterBytes, fault) {}
    console::GameFiles& Files() override { return failing; }
    testsupport::FailingFiles failing;
};

class ReadFailures : public InTemporaryDirectory {
protected:
    static std::string Level(const std::string& name) {
        std::string text;
        for (int row = 1; row <= play::MapRows; ++row) text += "#row " + std::to_string(row) + "#\r\n";
        return text + name + "\r\n2,2\r\n20,38\r\n4\r\n";
    }
    static void SetOldLevel(play::GameState& state) {
        for (std::string& row : state.levelMap) row = "old";
        state.levelName = "Old";
        state.heroStartRow = 9;
        state.starsRequired = 7;
    }
};

TEST_F(ReadFailures, ALevelFileWhoseReadFailsMidwayKeepsTheLastLevelFromTheFieldItCut) {
    // Given a level file whose read fails in the middle of its third row
    WriteFile("HALL.LEV", Level("New"));
    const std::size_t cutInRow3 = Level("New").find("#row 3#") + 3;
    for (const testsupport::ReadFault fault :
         {testsupport::ReadFault::GoesBad, testsupport::ReadFault::Throws}) {
        FailingReadHost failingHost(cutInRow3, fault);
        play::Game failingGame(failingHost);
        console::Console& failingConsole = failingGame.console;
        SetOldLevel(failingGame.state);
        failingGame.state.levelIndex = {"HALL.LEV"};
        // When the level is read, Then the program goes on
        play::ReadLevelFile(failingGame, 1);
        // And the two rows read are new, the cut one and all after it are the last level's
        const play::GameState& state = failingGame.state;
        EXPECT_EQ(failingConsole.Trap().fileError, console::PathFileAccessError);
        EXPECT_EQ(state.levelMap[0], "#row 1#");
        EXPECT_EQ(state.levelMap[1], "#row 2#");
        EXPECT_EQ(state.levelMap[2], "old");
        EXPECT_EQ(state.levelName, "Old");
        EXPECT_EQ(state.heroStartRow, 9);
        EXPECT_EQ(state.starsRequired, 7);
        EXPECT_EQ(failingHost.failing.opened, 1);
    }
}

TEST_F(ReadFailures, AnIndexWhoseReadFailsMidwayHoldsTheNamesReadBeforeIt) {
    const std::string index = "3\r\nA.LEV\r\nB.LEV\r\nC.LEV\r\n";
    WriteFile("NVLEVELS.LI", index);
    for (const testsupport::ReadFault fault :
         {testsupport::ReadFault::GoesBad, testsupport::ReadFault::Throws}) {
        FailingReadHost failingHost(index.find("B.LEV") + 2, fault);
        play::Game failingGame(failingHost);
        console::Console& failingConsole = failingGame.console;
        std::unique_ptr<console::FileInput> file;
        ASSERT_EQ(console::OpenGameFile(failingHost.Files(), "NVLEVELS.LI", file), 0);
        play::ReadLevelIndex(failingGame, *file);
        EXPECT_EQ(failingGame.state.levelIndex, std::vector<std::string>{"A.LEV"});
        EXPECT_EQ(failingGame.state.levelCount, 1);
        EXPECT_EQ(failingConsole.Trap().fileError, console::PathFileAccessError);
    }
}

TEST_F(ReadFailures, ALevelFileThatCannotBeReadAtAllIsAFileThatDoesNotOpen) {
    // Given a name that opens but whose every read fails
    testsupport::TestHost realHost;
    play::Game realGame(realHost);
    console::Console& realConsole = realGame.console;
    SetOldLevel(realGame.state);
    realGame.state.levelIndex = {"/proc/self/mem"};
    // When it is read as a level, Then the game goes on with the last level
    play::ReadLevelFile(realGame, 1);
    EXPECT_EQ(realConsole.Trap().fileError, console::PathFileAccessError);
    EXPECT_EQ(realGame.state.levelMap[0], "old");
    EXPECT_EQ(realGame.state.levelName, "Old");
}

}  // namespace
