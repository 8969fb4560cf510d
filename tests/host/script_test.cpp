#include "host/common/script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using host::common::ParseScript;
using host::common::ScriptAction;

constexpr std::int64_t Ms = 1000000;
constexpr std::int64_t Second = 1000 * Ms;

std::string Ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

TEST(ScriptKeys, NamesGiveTheKeyboardsTexts) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"w", "w"},        {"S", "S"},        {"!", "!"},          {"#", "#"},        {"SPACE", " "},
        {"ENTER", "\r"},   {"ESC", "\x1b"},   {"BACKSPACE", "\b"}, {"TAB", "\t"},     {"UP", Ext(72)},
        {"DOWN", Ext(80)}, {"LEFT", Ext(75)}, {"RIGHT", Ext(77)},  {"HOME", Ext(71)}, {"END", Ext(79)},
        {"PGUP", Ext(73)}, {"PGDN", Ext(81)}, {"INS", Ext(82)},    {"DEL", Ext(83)},  {"F1", Ext(59)},
        {"F5", Ext(63)},   {"F10", Ext(68)},  {"F11", Ext(133)},   {"F12", Ext(134)}, {"enter", "\r"},
        {"Esc", "\x1b"},   {"SHIFT", ""},     {"ü", "\x81"},       {"░", "\xb0"},
    };
    for (const Case& c : cases) {
        // Given a key name, When it is looked up, Then it gives the text the game polls.
        const auto text = host::common::KeyTextForName(c.name);
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
}

TEST(ScriptKeys, UnknownNamesAreNoKeys) {
    for (const char* name : {"F13", "F0", "ENTERR", "CTRL", "ab", "☺", "\x7f", "€"}) {
        EXPECT_FALSE(host::common::KeyTextForName(name).has_value()) << name;
    }
}

TEST(ScriptKeys, EveryKeyTheWindowTypesHasANameThatTypesItAgain) {
    std::vector<std::string> keys = {"", " ", "\r", "\x1b", "\b", "\t", "#", "\xff"};
    for (int code = 33; code <= 126; ++code) keys.emplace_back(1, static_cast<char>(code));
    for (int code = 128; code <= 254; ++code) keys.emplace_back(1, static_cast<char>(code));
    for (int scanCode : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 59, 68, 133, 134})
        keys.push_back(Ext(scanCode));
    for (const std::string& key : keys) {
        // Given a key as the keyboard buffer holds it, When its name is written
        // into a script and read back, Then it types the same key.
        const auto name = host::common::ScriptNameForKey(key);
        ASSERT_TRUE(name.has_value()) << static_cast<int>(key.empty() ? -1 : key[0]);
        const auto parsed = ParseScript("key " + *name + "\n");
        ASSERT_TRUE(parsed.Ok()) << *name << ": " << parsed.Failure().Text();
        const host::common::Script& script = parsed.Value();
        ASSERT_EQ(script.commands[0].keys.size(), 1u);
        EXPECT_EQ(script.commands[0].keys[0], key) << *name;
    }
    for (const std::string& key : {std::string("\x01"), std::string("\x7f"), Ext(1), std::string("ab")}) {
        EXPECT_FALSE(host::common::ScriptNameForKey(key).has_value());
    }
}

TEST(ScriptParser, WaitsWrittenToTheNanosecondAreReadToTheNanosecond) {
    for (std::int64_t ns : {std::int64_t{1}, 250 * Ms, Second, 7 * Second + 28418138, 86400 * Second}) {
        const std::string seconds = host::common::ScriptSeconds(ns);
        EXPECT_EQ(seconds.find_first_of("e-"), std::string::npos) << seconds;
        const auto parsed = ParseScript("wait " + seconds + "\n");
        ASSERT_TRUE(parsed.Ok()) << seconds << ": " << parsed.Failure().Text();
        const host::common::Script& script = parsed.Value();
        EXPECT_EQ(script.commands.back().atNs, ns) << seconds;
    }
    EXPECT_EQ(host::common::ScriptSeconds(1500 * Ms), "1.5");
    EXPECT_EQ(host::common::ScriptSeconds(3 * Second), "3");
}

TEST(ScriptParser, TheFirstClockCommentNamesTheRecordedClock) {
    EXPECT_EQ(host::common::ClockTimeText(0), "00:00:00.00");
    EXPECT_EQ(host::common::ClockTimeText(8639999), "23:59:59.99");
    const auto parsed = ParseScript("# a comment\n# clock 16:45:10.63\nkey w\n# clock 01:00:00.00\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& recorded = parsed.Value();
    EXPECT_EQ(recorded.recordedClock, ((16 * 60 + 45) * 60 + 10) * 100 + 63);
    EXPECT_EQ(recorded.commands.size(), 2u);
    EXPECT_FALSE(ParseScript("key w\n").Value().recordedClock.has_value());
    EXPECT_FALSE(ParseScript("# clock noon\n").Value().recordedClock.has_value());
}

TEST(ScriptParser, CarriesEveryCommandAtItsCursorTime) {
    // Given a script with waits between commands
    const auto parsed = ParseScript(
        "# the title, then a game\n"
        "\n"
        "key w\n"
        "wait 1.5\n"
        "type Ab c\n"
        "  wait .25  \n"
        "key SHIFT\n"
        "shot title.png\n"
        "cells title.txt\n"
        "wait 2\n"
        "quit\n");
    // When it is parsed, Then each command stands at the sum of the waits before it
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    ASSERT_EQ(script.commands.size(), 7u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].action, ScriptAction::Keys);
    EXPECT_EQ(c[0].atNs, 0);
    EXPECT_EQ(c[0].keys, std::vector<std::string>{"w"});
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[1].atNs, 1500 * Ms);
    EXPECT_EQ(c[1].keys, (std::vector<std::string>{"A", "b", " ", "c"}));
    EXPECT_EQ(c[2].atNs, 1750 * Ms);
    EXPECT_EQ(c[2].keys, std::vector<std::string>{""});
    EXPECT_EQ(c[3].action, ScriptAction::Shot);
    EXPECT_EQ(c[3].path, "title.png");
    EXPECT_EQ(c[4].action, ScriptAction::Cells);
    EXPECT_EQ(c[4].path, "title.txt");
    EXPECT_EQ(c[5].action, ScriptAction::Quit);
    EXPECT_EQ(c[5].atNs, 3750 * Ms);
    EXPECT_EQ(c[5].line, 11);
    // And the script's end follows its last line
    EXPECT_EQ(c[6].action, ScriptAction::End);
    EXPECT_EQ(c[6].atNs, 3750 * Ms);
}

TEST(ScriptParser, PointerCommandsCarryTheirActionAndCell) {
    const auto parsed =
        ParseScript("pointer press 1 1\nwait 0.5\nPOINTER Drag 25 40\npointer release  7\t9\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    ASSERT_EQ(script.commands.size(), 4u);
    using console::PointerAction;
    EXPECT_EQ(script.commands[0].action, ScriptAction::Pointer);
    EXPECT_EQ(script.commands[0].pointer, (console::PointerEvent{PointerAction::Press, 1, 1}));
    EXPECT_EQ(script.commands[1].pointer, (console::PointerEvent{PointerAction::Drag, 25, 40}));
    EXPECT_EQ(script.commands[1].atNs, 500000000);
    EXPECT_EQ(script.commands[2].pointer, (console::PointerEvent{PointerAction::Release, 7, 9}));
    EXPECT_EQ(script.commands[2].line, 4);
}

TEST(ScriptParser, EndsAfterATrailingWait) {
    const auto parsed = ParseScript("key ESC\nwait 3\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[1].action, ScriptAction::End);
    EXPECT_EQ(script.commands[1].atNs, 3 * Second);
}

TEST(ScriptParser, TypesTheRestOfTheLineAfterOneBlank) {
    const auto parsed = ParseScript("type  two  \r\nTYPE x\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    EXPECT_EQ(script.commands[0].keys, (std::vector<std::string>{" ", "t", "w", "o", " ", " "}));
    EXPECT_EQ(script.commands[1].keys, std::vector<std::string>{"x"});
}

TEST(ScriptParser, KeysReadStraightFromThePackedScriptAreTheCommandsKeys) {
    // Given commands of no key, one key, a press, keys without a character and a long text
    const std::string longText(300, 'q');
    const auto parsed =
        ParseScript("key SHIFT\nkey a\ntype " + longText + "\nkey F12\nshot x.png\ntype a\tb c\nkey UP\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        SCOPED_TRACE(i);
        // When a command's keys are read one at a time from the packed bytes
        const auto command = script.commands[i];
        EXPECT_EQ(script.commands.ActionAt(i), command.action);
        if (command.action != ScriptAction::Keys) continue;
        auto reader = script.commands.KeysAt(i);
        std::vector<std::string> keys;
        std::string_view key;
        while (reader.Next(key)) keys.emplace_back(key);
        // Then they are the command's keys, in order
        EXPECT_EQ(keys, command.keys);
    }
}

TEST(ScriptParser, EmptyScriptEndsAtTheStart) {
    const auto parsed = ParseScript("# nothing\n\n   \n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    ASSERT_EQ(script.commands.size(), 1u);
    EXPECT_EQ(script.commands[0].action, ScriptAction::End);
    EXPECT_EQ(script.commands[0].atNs, 0);
}

TEST(ScriptParser, ReportsTheLineThatCannotBeUnderstood) {
    struct Case {
        std::string text;
        int line;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {"key w\njump\n", 2, "unknown command 'jump'"},
        {"key\n", 1, "key needs a key"},
        {"key   \n", 1, "key needs a key"},
        {"key F13\n", 1, "'F13' is not a key"},
        {"key a b\n", 1, "'a b' is not a key"},
        {"\n\ntype\n", 3, "type needs a text"},
        {"type \n", 1, "type needs a text"},
        {"type caf\xe9\n", 1, "cannot be typed"},
        {"type €uro\n", 1, "cannot be typed"},
        {"wait\n", 1, "wait needs a number"},
        {"wait -1\n", 1, "not a number of seconds"},
        {"wait 1e3\n", 1, "not a number of seconds"},
        {"wait 1.2.3\n", 1, "not a number of seconds"},
        {"wait .\n", 1, "not a number of seconds"},
        {"wait 86401\n", 1, "not a number of seconds"},
        {"wait 99999999999999999999\n", 1, "not a number of seconds"},
        {"shot\n", 1, "shot needs a file name ending in .png"},
        {"shot title.bmp\n", 1, "shot needs a file name ending in .png"},
        {"cells\n", 1, "cells needs a file name"},
        {"quit now\n", 1, "quit takes nothing"},
        {"pointer\n", 1, "pointer needs press, drag or release"},
        {"pointer click 3 4\n", 1, "pointer needs press, drag or release"},
        {"pointer press 3\n", 1, "pointer needs press, drag or release"},
        {"pointer press 3 4 5\n", 1, "pointer needs press, drag or release"},
        {"pointer press 3 x\n", 1, "pointer needs press, drag or release"},
        {"pointer press 26 4\n", 1, "is not on the screen"},
        {"pointer drag 3 0\n", 1, "is not on the screen"},
        {"pointer release 99999999999999 4\n", 1, "pointer needs press, drag or release"},
        {"key w\n" + std::string(5000, 'x') + "\n", 2, "longer than 4096"},
        {std::string("key w\nkey \0\n", 12), 2, "NUL"},
    };
    for (const Case& c : cases) {
        // Given a script with one bad line, When it is parsed,
        const auto script = ParseScript(c.text);
        // Then it is refused with that line's number and what is wrong
        ASSERT_FALSE(script.Ok()) << c.text;
        const host::common::Result& failure = script.Failure();
        EXPECT_EQ(failure.Line(), c.line) << c.text;
        EXPECT_NE(failure.Message().find(c.errorPart), std::string::npos)
            << c.text << " -> " << failure.Message();
    }
}

TEST(ScriptParser, RefusesAScriptThatRunsLongerThanItsLimit) {
    std::string text;
    for (int i = 0; i < 101; ++i) text += "wait 86400\n";
    const auto script = ParseScript(text);
    ASSERT_FALSE(script.Ok());
    EXPECT_EQ(script.Failure().Line(), 101);
}

TEST(ScriptParser, AFailureIsToldWithTheScriptsNameAndItsLine) {
    struct Case {
        host::common::Result failure;
        int line;
        std::string told;
    };
    const std::vector<Case> cases = {
        {host::common::Result::FailedAtLine(3, "unknown command 'jump'"), 3,
         "run.script:3: error: unknown command 'jump'"},
        {host::common::Result::Failed("the script is larger than 1 GiB"), 0,
         "run.script: error: the script is larger than 1 GiB"},
        {host::common::Result::Failed("cannot write 'a.png'", ENOSPC), 7,
         "run.script:7: error: cannot write 'a.png': " + std::string(std::strerror(ENOSPC))},
    };
    for (const Case& c : cases) {
        const host::common::Result told = host::common::ScriptFailure("run.script", c.line, c.failure);
        EXPECT_FALSE(told.Ok());
        EXPECT_EQ(told.Text(), c.told);
        EXPECT_EQ(told.SystemError(), c.failure.SystemError());
    }
}

class ScriptFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("vormlin-script-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove(path_); }
    void Write(const std::string& text) {
        std::ofstream out(path_, std::ios::binary);
        out << text;
    }
    std::filesystem::path path_;
};

// A script of keys as the level checker writes one for a large index: a few
// keys, a short wait, over and over, with names, blanks and line ends of both kinds.
std::string ManyKeys(std::size_t bytes) {
    const char* lines[] = {"key d\n",    "wait 0.016\n", "key UP\r\n", "type wasd\n", "  key SPACE  \n",
                           "# a note\n", "wait .25\n",   "key F12\n",  "\n"};
    std::string text;
    while (text.size() < bytes) {
        for (const char* line : lines) text += line;
    }
    return text;
}

TEST_F(ScriptFile, ReadsAScriptOfManyMegabytesInLittleMemory) {
    // Given a script of 6 MiB of keys and waits
    const std::string text = ManyKeys(6 << 20);
    Write(text);
    // When it is loaded line by line
    const auto loaded = host::common::LoadScript(path_.string());
    // Then it is the same script as parsed from the whole text at once
    ASSERT_TRUE(loaded.Ok()) << loaded.Failure().Text();
    const host::common::Script& script = loaded.Value();
    const host::common::Script whole = ParseScript(text).Value();
    ASSERT_EQ(script.commands.size(), whole.commands.size());
    for (std::size_t i = 0; i < script.commands.size(); i += 997) {
        EXPECT_EQ(script.commands[i].atNs, whole.commands[i].atNs);
        EXPECT_EQ(script.commands[i].keys, whole.commands[i].keys);
        EXPECT_EQ(script.commands[i].line, whole.commands[i].line);
    }
    // And every line's command is there, the last at its time
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(script.commands.size(), lines / 9 * 5 + 1);
    EXPECT_EQ(script.commands[script.commands.size() - 2].keys, std::vector<std::string>{Ext(134)});
    EXPECT_EQ(script.commands.back().action, ScriptAction::End);
    EXPECT_EQ(script.commands.back().atNs, static_cast<std::int64_t>(lines / 9) * 266 * Ms);
    // And it is held in little more memory than its own text: 16 bytes a
    // command and a few a key
    EXPECT_LT(script.commands.MemoryBytes(), text.size() * 3 / 2);
}

TEST_F(ScriptFile, HoldsAMegabyteOfSingleKeysInAFewMegabytes) {
    // Given 1 MiB of single keys, each on a line of its own, at one moment
    std::string text;
    while (text.size() < (1 << 20)) text += "key d\n";
    // When it is read
    const auto parsed = ParseScript(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    EXPECT_EQ(script.commands.size(), text.size() / 6 + 1);
    // Then its commands take at most 4 MiB
    EXPECT_LE(script.commands.MemoryBytes(), 4u << 20);
}

TEST(ScriptCommands, CopiesAndMovesHoldTheSameCommands) {
    // Given a parsed script with keys, a shot and a wait between them
    const auto parsed = ParseScript("type ab\nwait 1\nshot a.png\nkey ENTER\n");
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    using Commands = host::common::ScriptCommands;
    const Commands& original = parsed.Value().commands;
    const auto same = [&](const Commands& commands) {
        if (commands.size() != original.size()) return false;
        for (std::size_t i = 0; i < original.size(); ++i) {
            const auto a = commands[i];
            const auto b = original[i];
            if (a.action != b.action || a.atNs != b.atNs || a.keys != b.keys || a.path != b.path ||
                a.line != b.line)
                return false;
        }
        return true;
    };
    // When they are copied, assigned, moved and assigned by a move
    Commands copy(original);
    Commands assigned;
    assigned.push_back(original[0]);
    assigned = original;
    Commands moved(std::move(copy));
    Commands moveAssigned;
    moveAssigned = std::move(assigned);
    // Then each holds the same commands, and the emptied ones hold none
    EXPECT_TRUE(same(moved));
    EXPECT_TRUE(same(moveAssigned));
    Commands again(moved);
    EXPECT_TRUE(same(again));
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(assigned.empty());
    // And emptied and given back its room, a copy takes no memory
    again.clear();
    again.shrink_to_fit();
    EXPECT_EQ(again.MemoryBytes(), 0u);
}

TEST_F(ScriptFile, RefusesAFileLargerThanTheLimitAsAWhole) {
    // Given a script file of 300 bytes of comment lines
    std::string text;
    while (text.size() < 300) text += "# " + std::string(18, '-') + "\n";
    Write(text);
    // When it is loaded with a limit of 256 bytes, Then it is refused as a whole
    const auto script = host::common::LoadScript(path_.string(), 256);
    ASSERT_FALSE(script.Ok());
    EXPECT_EQ(script.Failure().Line(), 0);
    EXPECT_NE(script.Failure().Message().find("larger than 256 bytes"), std::string::npos)
        << script.Failure().Message();
    // And within the program's own limit it is read
    EXPECT_TRUE(host::common::LoadScript(path_.string()).Ok());
}

TEST_F(ScriptFile, ALongLineIsFoundWhereverTheFileIsCut) {
    // Given a line too long, behind lines that fill most of the first block read
    std::string text;
    while (text.size() < 65000) text += "wait 0\n";
    const int longLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    text += "type " + std::string(5000, 'x') + "\nkey a\n";
    Write(text);
    // When it is loaded, Then the long line is the one named
    const auto script = host::common::LoadScript(path_.string());
    ASSERT_FALSE(script.Ok());
    EXPECT_EQ(script.Failure().Line(), longLine);
    EXPECT_NE(script.Failure().Message().find("longer than 4096"), std::string::npos);
}

TEST(ScriptLoading, ReportsAMissingFile) {
    const auto script = host::common::LoadScript("/nonexistent/vormlin/script.txt");
    ASSERT_FALSE(script.Ok());
    EXPECT_EQ(script.Failure().Line(), 0);
    EXPECT_EQ(script.Failure().Text(), std::string("cannot read the script: ") + std::strerror(ENOENT));
}

}  // namespace
