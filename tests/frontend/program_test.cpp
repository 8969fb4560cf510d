// The program's start-up: the level index it needs, the switches it applies,
// and the two ends of the program.

#include "frontend/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "screen_probe.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh empty directory of its own.
class Program : public ::testing::Test {
protected:
    Program() : game(host), console(game.console) {
        std::string pattern = (fs::temp_directory_path() / "vormlin-frontend-XXXXXX").string();
        directory = mkdtemp(pattern.data());
        previous = fs::current_path();
        fs::current_path(directory);
    }
    ~Program() override {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    static void WriteFile(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }

    std::vector<std::string> FilesHere() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        return names;
    }

    void ExpectNotFoundMessage() {
        EXPECT_EQ(console.Mode(), console::ScreenMode::TextMode);
        const std::string message = "LEVEL INDEX FILE NOT FOUND!";
        for (int row = 1; row <= console::ScreenRows; ++row) {
            for (int column = 1; column <= console::TextColumns; ++column) {
                const bool inMessage = row == 1 && column <= static_cast<int>(message.size());
                const char expected = inMessage ? message[static_cast<std::size_t>(column - 1)] : ' ';
                ASSERT_EQ(console.CellChar(row, column), expected) << row << "," << column;
                if (inMessage) {
                    ASSERT_EQ(probe::TextCellAt(console, row, column).colour, 7) << column;
                }
            }
        }
        EXPECT_EQ(console.CursorRow(), 2);
        EXPECT_EQ(console.CursorColumn(), 1);
    }

    // The program run as main runs it: a fresh game on the host.
    int Run(const std::string& commandText) {
        game = play::Game(host);
        return frontend::RunProgram(game, commandText);
    }

    probe::WatchingHost host;
    play::Game game;
    console::Console& console;  // the game's, where the program left it
    fs::path directory;
    fs::path previous;
};

TEST_F(Program, EndsWithTheMessageWhenTheLevelIndexIsMissing) {
    // Given an empty directory
    // When the program starts
    const int status = Run("");
    // Then it ends at once with the message alone on the text screen, and writes nothing
    EXPECT_EQ(status, 0);
    ExpectNotFoundMessage();
    EXPECT_TRUE(FilesHere().empty());
    EXPECT_LT(host.nowNs, 100'000'000);
}

TEST_F(Program, EndsWithTheMessageWhenTheNamedIndexCannotBeOpened) {
    struct Case {
        const char* commandText;
        const char* why;
    };
    for (const Case c :
         {Case{"/LI:", "an empty name at the end"},
          Case{"/LI: NVLEVELS.LI", "a blank right behind the switch"},
          Case{"/li:other.li", "a name that is not there"}, Case{"/LI:SUBDIR", "a directory"}}) {
        // Given the default index and a directory, but not the named index
        WriteFile("NVLEVELS.LI", "1\r\nONE.LVL\r\n");
        fs::create_directory("SUBDIR");
        // When the program starts
        const int status = Run(c.commandText);
        // Then it ends with the message
        EXPECT_EQ(status, 0) << c.why;
        ExpectNotFoundMessage();
    }
}

TEST_F(Program, SeedsTheRandomGeneratorFromTheClockAtStart) {
    for (const std::int32_t startHundredths : {12 * 360000, 1234567}) {
        // Given a run started at a chosen time of day, and a console seeded by hand with that time
        testsupport::TestHost otherHost;
        console::Console seeded(otherHost);
        otherHost.startHundredths = startHundredths;
        seeded.SeedRandom(seeded.ClockSeconds());
        host.startHundredths = startHundredths;
        host.nowNs = 0;
        // When the program starts (and ends for want of a level index)
        Run("");
        // Then its random generator was seeded with the first clock reading
        EXPECT_EQ(console.RandomState(), seeded.RandomState()) << startHundredths;
    }
}

TEST_F(Program, FindsTheIndexWhateverTheCaseOfItsNameAndEndsWithTheBanner) {
    struct Case {
        const char* fileName;
        const char* commandText;
    };
    for (const Case c : {Case{"nvlevels.li", "/nologo /nosound"}, Case{"My.Li", "  /nologo /li:my.li"}}) {
        // Given a level index whose name on disk differs in case
        WriteFile(c.fileName, "1\r\nONE.LVL\r\n");
        // When the program starts and Escape is pressed on the menu
        const double start = static_cast<double>(host.nowNs) / 1e9;
        host.TypeAt(start + 5, "\x1b");
        const int status = Run(c.commandText);
        // Then the program ended through the banner
        EXPECT_EQ(status, 0) << c.fileName;
        EXPECT_EQ(console.Mode(), console::ScreenMode::TextMode);
        EXPECT_EQ(probe::CellText(console, 2, 4, 12), "Nyxa Vormlin") << c.fileName;
        EXPECT_EQ(console.CursorRow(), 6);
        EXPECT_EQ(console.TextColour(), 7);
        fs::remove(c.fileName);
    }
}

TEST_F(Program, ShowsTheTitleAtOnceWithoutTheLogo) {
    // Given a level index, and the logo switched off
    WriteFile("NVLEVELS.LI", "1\r\nONE.LVL\r\n");
    std::string title;
    int welcomeColour = -1;
    host.LookAt(3, [&](console::Console& seen) {
        title = probe::CellText(seen, 4, 15, 12);
        welcomeColour = probe::InkColour(seen, 9, 2);
    });
    host.TypeAt(4, "\x1b");
    // When the program starts
    Run("/NOLOGO");
    // Then the title and the menu stand after three seconds
    EXPECT_EQ(title, "Nyxa/Vormlin");
    EXPECT_EQ(welcomeColour, 10);
}

// A walled hall with the hero in one corner and the enemy in the other.
std::string HallLevel() {
    std::string level = std::string(40, '#') + "\r\n";
    for (int row = 2; row <= 21; ++row) level += "#" + std::string(38, ' ') + "#\r\n";
    level += std::string(40, '#') + "\r\n";
    level += "The Hall\r\n2,2\r\n20,38\r\n0\r\n";
    return level;
}

TEST_F(Program, ShowsTheLogoOnceAndComesBackToTheTitleAfterAGame) {
    // Given a level, the logo on (its picture missing), S once the menu shows,
    // Escape during the game, and Escape on the menu that follows
    WriteFile("NVLEVELS.LI", "1\r\nHALL.LVL\r\n");
    WriteFile("HALL.LVL", HallLevel());
    std::string titleAt3;
    std::string titleAt13;
    std::string gameAt25;
    std::string titleAt35;
    std::string welcomeAt35;
    host.LookAt(3, [&](console::Console& seen) { titleAt3 = probe::CellText(seen, 4, 15, 12); });
    host.LookAt(13, [&](console::Console& seen) { titleAt13 = probe::CellText(seen, 4, 15, 12); });
    host.TypeAt(14, "S");
    host.LookAt(25, [&](console::Console& seen) { gameAt25 = probe::CellText(seen, 23, 1, 40); });
    host.TypeAt(26, "\x1b");
    host.LookAt(35, [&](console::Console& seen) {
        titleAt35 = probe::CellText(seen, 4, 15, 12);
        welcomeAt35 = probe::CellText(seen, 9, 2, 7);
    });
    host.TypeAt(36, "\x1b");
    // When the program runs
    const int status = Run("");
    // Then the logo's time kept the title away at first, the game ran, and the
    // title came back at once after it, without the logo
    EXPECT_NE(titleAt3, "Nyxa/Vormlin");
    EXPECT_EQ(titleAt13, "Nyxa/Vormlin");
    EXPECT_NE(gameAt25.find("Level 1: The Hall"), std::string::npos) << gameAt25;
    EXPECT_EQ(titleAt35, "Nyxa/Vormlin");
    EXPECT_EQ(welcomeAt35, "Welcome");
    EXPECT_EQ(host.LooksTaken(), 4u);
    // And the program ended through the banner, with no score saved for the abandoned game
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe::CellText(console, 2, 4, 12), "Nyxa Vormlin");
    EXPECT_FALSE(fs::exists("TOPSCORE.ASC"));
}

TEST_F(Program, ListsTheScoresReadAtStart) {
    // Given a level index and a score file with two entries
    WriteFile("NVLEVELS.LI", "1\r\nONE.LVL\r\n");
    WriteFile("TOPSCORE.ASC", " 120          BOB\r\n 45           Ann Lee\r\n");
    std::vector<std::string> rows;
    // When the program runs on until the best scores show
    host.LookAt(16, [&](console::Console& seen) {
        for (int row = 11; row <= 13; ++row) rows.push_back(probe::CellText(seen, row, 8, 20));
    });
    host.TypeAt(17, "\x1b");
    Run("/NOLOGO");
    // Then they are listed, and the entries not in the file are empty
    EXPECT_EQ(rows, (std::vector<std::string>{" 1.  120   BOB      ", " 2.   45   Ann Lee  ",
                                              " 3.    0            "}));
}

}  // namespace
