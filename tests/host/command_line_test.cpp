// The host's options and the game's command text.

#include "host/common/program/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::common::ParseCommandLine;

// Host options and game words may come in any mix: "--scale" and its "2" are taken out from
// between two game words, and the rest keep their order in commandText.
TEST(CommandLine, GameWordsAreJoinedWithSingleBlanks) {
    const auto parsed = ParseCommandLine({"/nosound", "--scale", "2", "/LI:levels.li", "x  y"});
    // ASSERT rather than EXPECT, because it leaves the test at once: a refused line must not go on
    // to Value(). The refusal's own text is then the failure message.
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    // The single blank goes between arguments only. "x  y" came in as one argument, so its two
    // inner blanks stay.
    EXPECT_EQ(parsed.Value().commandText, "/nosound /LI:levels.li x  y");
    EXPECT_EQ(parsed.Value().scale, 2);
}

TEST(CommandLine, DefaultsWithoutOptions) {
    const auto parsed = ParseCommandLine({});
    ASSERT_TRUE(parsed.Ok());
    const host::common::CommandLine& o = parsed.Value();
    EXPECT_FALSE(o.headless);
    // Times of day are counted in hundredths of a second, 360000 to the hour, so the default start
    // is noon.
    EXPECT_EQ(o.startHundredths, 12 * 360000);
    EXPECT_EQ(o.scale, 3);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_FALSE(o.squarePixels);
    EXPECT_FALSE(o.userDir);
    EXPECT_TRUE(o.gameDir.empty());
    EXPECT_TRUE(o.wavPath.empty());
    EXPECT_EQ(o.commandText, "");
}

// Both ways of giving a value are used here: as the next word ("--script", "run.txt") and after an
// equals sign ("--scale=5").
TEST(CommandLine, ReadsEveryHostOption) {
    const auto parsed =
        ParseCommandLine({"--headless", "--script", "run.txt", "--clock", "23:59:59.50", "--wav", "out.wav",
                          "--fullscreen", "--square-pixels", "--scale=5", "--game-dir", "levels", "/NOLOGO"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::CommandLine& o = parsed.Value();
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptPath, "run.txt");
    // 23 * 360000 + 59 * 6000 + 59 * 100 + 50 = 8639950.
    EXPECT_EQ(o.startHundredths, 8639950);
    EXPECT_EQ(o.wavPath, "out.wav");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.squarePixels);
    EXPECT_EQ(o.scale, 5);
    EXPECT_EQ(o.gameDir, "levels");
    EXPECT_EQ(o.commandText, "/NOLOGO");
}

// The scale given below is 3, the same as the default, so the number alone could not tell a given
// scale from a missing one. Only scaleGiven does.
TEST(CommandLine, TellsWhetherTheScaleWasGivenAndAsksForTheSettings) {
    // The window's settings file gives the scale unless the command line does.
    EXPECT_FALSE(ParseCommandLine({}).Value().scaleGiven);
    EXPECT_FALSE(ParseCommandLine({}).Value().printConfig);
    const auto parsed = ParseCommandLine({"--print-config", "--scale", "3"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    EXPECT_TRUE(parsed.Value().scaleGiven);
    EXPECT_EQ(parsed.Value().scale, 3);
    EXPECT_TRUE(parsed.Value().printConfig);
}

TEST(CommandLine, TheTerminalAndItsBell) {
    const auto parsed = ParseCommandLine({"--terminal", "--terminal-bell", "/NOLOGO"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    EXPECT_TRUE(parsed.Value().terminal);
    EXPECT_TRUE(parsed.Value().terminalBell);
    EXPECT_EQ(parsed.Value().commandText, "/NOLOGO");
    EXPECT_FALSE(ParseCommandLine({}).Value().terminal);
}

// The file name is optional, so the word after "--edit" decides: a plain word is the target, a
// word starting with "/" stays in the game's command text, and a word starting with "--" is read
// as the next option. In the last two cases the target is empty but edit is still set, so an empty
// editTarget does not mean that editing was not asked for.
TEST(CommandLine, EditTakesAFileWhenOneFollowsButNotAGameSwitch) {
    struct Case {
        std::vector<std::string> args;
        std::string target;
        std::string commandText;
    };
    const Case cases[] = {
        {{"--edit"}, "", ""},
        {{"--edit", "MINE.LI", "--terminal"}, "MINE.LI", ""},
        {{"--edit=CRYPT.LEV"}, "CRYPT.LEV", ""},
        {{"--edit", "/LI:MINE.LI"}, "", "/LI:MINE.LI"},
        {{"--edit", "--headless", "--script", "s"}, "", ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
        EXPECT_TRUE(parsed.Value().edit);
        EXPECT_EQ(parsed.Value().editTarget, c.target);
        EXPECT_EQ(parsed.Value().commandText, c.commandText);
    }
    EXPECT_FALSE(ParseCommandLine({}).Value().edit);
    // The check has its file here, so the refusal comes from the pair of options and not from a
    // missing name.
    EXPECT_FALSE(ParseCommandLine({"--edit", "--check", "A.LI"}).Ok());
}

// Levels count from 1, which leaves 0 free as the value without the option. That is why a given
// "0" has to be refused.
TEST(CommandLine, PracticeTakesALevelNumberFromOneOnAndGoesWithNeitherEditNorCheck) {
    const auto parsed = ParseCommandLine({"--practice", "3", "/LI:MINE.LI", "--terminal"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    EXPECT_EQ(parsed.Value().practiceLevel, 3);
    EXPECT_EQ(parsed.Value().commandText, "/LI:MINE.LI");
    EXPECT_EQ(ParseCommandLine({"--practice=12"}).Value().practiceLevel, 12);
    EXPECT_EQ(ParseCommandLine({}).Value().practiceLevel, 0);
    // The first five lack a usable number: none at all, below 1, trailing letters, or an option in
    // its place. The last three have a good number and are refused for the option beside it, with
    // "--edit" tried both before and after.
    const std::vector<std::vector<std::string>> refused = {
        {"--practice"},
        {"--practice", "0"},
        {"--practice", "-1"},
        {"--practice", "2x"},
        {"--practice", "--edit"},
        {"--practice", "1", "--edit"},
        {"--edit", "--practice", "1"},
        {"--practice", "1", "--check", "A.LI"},
    };
    for (const auto& args : refused) EXPECT_FALSE(ParseCommandLine(args).Ok()) << args.back();
}

// "--solution" ends the list of files and takes "s.txt" as its own value. The list does not start
// again after that, so "/NOSOUND" goes to the game.
TEST(CommandLine, CheckTakesEveryFollowingWordUpToTheNextOption) {
    const auto parsed =
        ParseCommandLine({"--check", "NVLEVELS.LI", "L1.TXT", "--solution", "s.txt", "/NOSOUND"});
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    EXPECT_TRUE(parsed.Value().check);
    EXPECT_EQ(parsed.Value().checkFiles, (std::vector<std::string>{"NVLEVELS.LI", "L1.TXT"}));
    EXPECT_EQ(parsed.Value().solutionPath, "s.txt");
    EXPECT_EQ(parsed.Value().commandText, "/NOSOUND");
}

TEST(CommandLine, HelpAndVersion) {
    EXPECT_TRUE(ParseCommandLine({"--help"}).Value().help);
    EXPECT_TRUE(ParseCommandLine({"--version"}).Value().version);
    // --help wins over a headless run that lacks its script
    EXPECT_TRUE(ParseCommandLine({"--headless", "--help"}).Ok());
}

TEST(CommandLine, RefusesBadOptionsWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the message, not the whole, so the wording around it may change without
        // touching the table.
        std::string errorPart;
    };
    // Some rows mark the edge of a rule. An empty value ("--script=") counts as a missing one. The
    // scale is tried just outside both ends of 1 to 16. "-5" is read as a bad number, not as an
    // option that leaves the value missing. Hundredths need two digits, so "12:00:00.5" is
    // refused, and seconds take plain decimals only, so "1e3" is too.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--"}, "unknown option '--'"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--script"}, "--script needs a file name"},
        {{"--script", "--headless"}, "--script needs a file name"},
        {{"--script="}, "--script needs a file name"},
        {{"--clock"}, "--clock needs"},
        {{"--clock", "25:00:00.00"}, "not a time of day"},
        {{"--clock", "12:60:00"}, "not a time of day"},
        {{"--clock", "12:00:00.5"}, "not a time of day"},
        {{"--clock", "noon"}, "not a time of day"},
        {{"--game-dir"}, "--game-dir needs a directory"},
        {{"--wav"}, "--wav needs a file name"},
        {{"--scale"}, "--scale needs"},
        {{"--scale", "0"}, "not a whole number from 1 to 16"},
        {{"--scale", "17"}, "not a whole number from 1 to 16"},
        {{"--scale", "2x"}, "not a whole number"},
        {{"--check"}, "--check needs at least one file name"},
        {{"--check", "--headless"}, "--check needs at least one file name"},
        {{"--solution"}, "--solution needs a file name"},
        {{"--check-seconds"}, "--check-seconds needs a number of seconds"},
        {{"--check-seconds", "0"}, "not a number of seconds above 0"},
        {{"--check-seconds", "-5"}, "not a number of seconds above 0"},
        {{"--check-seconds=-5"}, "not a number of seconds above 0"},
        {{"--check-seconds", "1e3"}, "not a number of seconds above 0"},
        {{"--terminal=yes"}, "--terminal takes no value"},
        {{"--terminal-bell=1"}, "--terminal-bell takes no value"},
        {{"--terminal", "--headless", "--script", "s"}, "--headless and --terminal cannot be used together"},
        {{"--check-seconds", "ten"}, "not a number of seconds above 0"},
        {{"--check-seconds", "1.2.3"}, "not a number of seconds above 0"},
        {{"--par=yes"}, "--par takes no value"},
        {{"--fix-line-ends", "A.LEV"}, "--fix-line-ends goes with --check"},
        {{"--check", "--fix-line-ends"}, "--check needs at least one file name"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--print-config=all"}, "--print-config takes no value"},
        {{"--game-dir", "a", "--user-dir"}, "cannot be used together"},
        {{"--record"}, "--record needs a file name"},
        {{"--replay"}, "--replay needs a file name"},
        {{"--record", "a", "--replay", "b"}, "cannot be used together"},
        {{"--headless", "--script", "s", "--record", "a"}, "--record is for the window"},
        {{"--headless", "--script", "s", "--replay", "a"}, "--replay is for the window"},
        {{"--terminal", "--record", "a"}, "--record is for the window, not for --terminal"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        ASSERT_FALSE(parsed.Ok()) << c.args.front();
        const std::string error = parsed.Failure().Text();
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.args.front() << " -> " << error;
        // The message has to stay on one line whatever was wrong with the input.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// checkSeconds is an optional: without the option it holds nothing, which a caller can tell from
// any number given.
TEST(CommandLine, ReadsTheChecksTimeAndTable) {
    const auto plain = ParseCommandLine({"--check", "A.LI"});
    ASSERT_TRUE(plain.Ok()) << plain.Failure().Text();
    EXPECT_FALSE(plain.Value().checkSeconds.has_value());
    EXPECT_FALSE(plain.Value().par);
    struct Case {
        const char* seconds;
        double value;
    };
    // These values are exact in binary, so the comparison below can use plain equality. A value
    // such as 0.1 would depend on how the text is rounded.
    for (const Case& c : {Case{"600", 600}, Case{"2.5", 2.5}, Case{"0.25", 0.25}, Case{".5", 0.5}}) {
        const auto parsed = ParseCommandLine({"--check", "A.LI", "--par", "--check-seconds", c.seconds});
        ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
        EXPECT_EQ(parsed.Value().checkSeconds, c.value) << c.seconds;
        EXPECT_TRUE(parsed.Value().par);
        EXPECT_EQ(parsed.Value().checkFiles, std::vector<std::string>{"A.LI"});
    }
}

// The hour may have one digit and the hundredths may be left out: "7:05:09.01" is 7 * 360000 + 5 *
// 6000 + 9 * 100 + 1 = 2550901, and "08:30:00" is 3060000. The largest result is 8639999, one
// below a full day of 8640000.
TEST(ClockTime, ReadsHoursMinutesSecondsAndHundredths) {
    struct Case {
        const char* text;
        std::int32_t hundredths;
    };
    const Case cases[] = {{"00:00:00.00", 0},
                          {"12:00:00.00", 4320000},
                          {"23:59:59.99", 8639999},
                          {"7:05:09.01", 2550901},
                          {"08:30:00", 3060000}};
    for (const Case& c : cases) {
        const auto value = host::common::ParseClockTime(c.text);
        // An empty optional must not be dereferenced below, so a refused text ends the test here.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(*value, c.hundredths) << c.text;
    }
}

// clockGiven is needed beside the time itself, since "--clock 12:00:00" would give the same
// startHundredths as no option at all.
TEST(CommandLine, ReadsRecordAndReplayAndWhetherTheClockWasGiven) {
    const auto recorded = ParseCommandLine({"--record", "game.script", "/NOLOGO"});
    ASSERT_TRUE(recorded.Ok()) << recorded.Failure().Text();
    EXPECT_EQ(recorded.Value().recordPath, "game.script");
    EXPECT_TRUE(recorded.Value().replayPath.empty());
    EXPECT_FALSE(recorded.Value().clockGiven);
    const auto replayed = ParseCommandLine({"--replay=game.script", "--clock", "08:00:00"});
    ASSERT_TRUE(replayed.Ok()) << replayed.Failure().Text();
    EXPECT_EQ(replayed.Value().replayPath, "game.script");
    EXPECT_TRUE(replayed.Value().clockGiven);
    EXPECT_EQ(replayed.Value().startHundredths, 8 * 360000);
}

// This goes from known names to the usage text. The next test goes the other way, from the text to
// the parser, so the two together keep them in step.
TEST(Usage, NamesEveryOption) {
    const std::string usage = host::common::UsageText();
    for (const char* option :
         {"--headless",      "--script", "--clock",        "--game-dir",      "--user-dir",
          "--wav",           "--scale",  "--fullscreen",   "--square-pixels", "--record",
          "--replay",        "--scale",  "--fullscreen",   "--square-pixels", "--terminal",
          "--terminal-bell", "--check",  "--solution",     "--par",           "--check-seconds",
          "--fix-line-ends", "--edit",   "--print-config", "--help",          "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(Usage, EveryOptionItListsIsReadAndTakesAValueAsItsLineSays) {
    // Given each option line of the usage: "  --name ARGUMENT", the help from column 25
    const std::string usage = host::common::UsageText();
    const std::string marker = "host options:\n";
    std::size_t at = usage.find(marker);
    // Without this stop, adding the marker's 14 characters to npos would wrap round to 13, and the
    // loop would start at a meaningless place.
    ASSERT_NE(at, std::string::npos);
    at += marker.size();
    int options = 0;
    // The step to end + 1 also runs on continue, so lines that are not options, such as further
    // help lines, are passed over. Text after the last line break is not read.
    for (std::size_t end; (end = usage.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = usage.substr(at, end - at);
        if (line.rfind("  --", 0) != 0) continue;
        ++options;
        // Makes sure that columns 24 and 25, read next by index, exist.
        ASSERT_GT(line.size(), 24u) << line;
        EXPECT_EQ(line[23], ' ') << line;  // the help starts in column 25
        EXPECT_NE(line[24], ' ') << line;
        // Cuts the option and its argument out of the left column. The search runs back from index
        // 23 to the last character that is not blank, at index p, and p - 1 characters lie from
        // index 2 to p. For "  --scale N" p is 10, which gives the 9 characters "--scale N".
        const std::string head = line.substr(2, line.find_last_not_of(' ', 23) - 1);
        // With no blank in head, find gives npos and the name is the whole head, so takesValue
        // comes out false.
        const std::string name = head.substr(0, head.find(' '));
        const bool takesValue = head.size() > name.size();
        SCOPED_TRACE(name);
        // When it is given with a value in the same word
        const auto parsed = ParseCommandLine({name + "=x.li", "--check-seconds", "1", "--script", "s"});
        // Then the parser knows it, and takes the value only when the line shows one
        const std::string error = parsed.Failure().Text();  // empty when it was taken
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
        // Compares two truths, so it works both ways: an option shown without an argument must
        // refuse the value with exactly this message, and one shown with an argument must not.
        // Another refusal is fine for the second kind: "--scale=x.li" fails because "x.li" is no
        // number, which shows that the value was read.
        EXPECT_EQ(error == name + " takes no value", !takesValue) << error;
    }
    // If the layout changed so that no line began with "  --", the loop would check nothing and
    // still pass. This lower bound catches that.
    EXPECT_GE(options, 22);  // at least those named above
}

}  // namespace
