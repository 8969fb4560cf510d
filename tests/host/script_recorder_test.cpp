// The key script a recorded game writes: its opening comments, its keys and
// screenshots at their moments, and its end.

#include "host/common/script/script_recorder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/common/script/script.h"
#include "support/virtual_display.h"

namespace {

// Records a short session through ScriptRecorder, then reads the file back with ParseScript, so
// writer and parser are checked against each other and not against a fixed text. Times are
// nanoseconds since the start of the recording, while the script holds waits between commands, so
// a moment only comes back right if the waits add up exactly. Finish closes a recording: its flag
// tells whether the game ended by itself, and that moves the quit. Outcome reports whether writing
// worked.
constexpr std::int64_t Ms = 1000000;

// A file that cannot be opened gives an empty string and no error here, so a missing script shows
// up in the checks on its contents.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScriptRecorder, WritesAScriptThatGivesTheKeysAtTheirMoments) {
    testsupport::TemporaryDirectory dir("vormlin-recorder");
    ASSERT_FALSE(dir.path.empty());
    const auto path = dir.path / "game.script";
    {
        // Given a recording started at 16:45:10.63 with /NOLOGO
        host::common::ScriptRecorder recorder(path.string(), "game.script", 6031063, "/NOLOGO");
        // When keys and a screenshot come at their moments and the window is closed
        recorder.Key(7011 * Ms, "s");
        // The braces keep the leading NUL, where a plain literal would stop at it and give an
        // empty key. 'H' is 72, the scan code of the up arrow.
        recorder.Key(7011 * Ms, std::string{'\0', 'H'});
        // This moment is not a whole number of milliseconds, so a wait rounded to 9.028 s would
        // miss it by 418138 ns. The key after it shares the moment, so the order of the two must
        // survive as well.
        recorder.Shot(9028418138, "vormlin-0001.png");
        recorder.Key(9028418138, "");
        recorder.Key(9500 * Ms, "\r");
        recorder.Finish(12 * 1000 * Ms, false);
        EXPECT_TRUE(recorder.Outcome().Ok()) << recorder.Outcome().Text();
    }
    // Then the script names its clock and its replay, and gives each at its moment
    const std::string text = ReadText(path);
    EXPECT_NE(text.find("\n# clock 16:45:10.63\n"), std::string::npos) << text;
    // The search text ends in a line break, so nothing may follow the game's own argument on the
    // command line.
    EXPECT_NE(text.find("vormlin --headless --script game.script --clock 16:45:10.63 /NOLOGO\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("vormlin --replay game.script /NOLOGO\n"), std::string::npos) << text;
    const auto parsed = host::common::ParseScript(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    // The clock counts hundredths of a second since midnight: 16:45:10 is 60310 s, and 60310 * 100
    // + 63 = 6031063.
    EXPECT_EQ(script.recordedClock, 6031063);
    struct Expected {
        host::common::ScriptAction action;
        std::int64_t atNs;
        std::string keyOrPath;
    };
    const std::vector<Expected> expected = {
        {host::common::ScriptAction::Keys, 7011 * Ms, "s"},
        {host::common::ScriptAction::Keys, 7011 * Ms, std::string{'\0', 'H'}},
        {host::common::ScriptAction::Shot, 9028418138, "vormlin-0001.png"},
        {host::common::ScriptAction::Keys, 9028418138, ""},
        {host::common::ScriptAction::Keys, 9500 * Ms, "\r"},
        {host::common::ScriptAction::Quit, 12 * 1000 * Ms, ""},
        {host::common::ScriptAction::End, 12 * 1000 * Ms, ""},
    };
    // Stops the test on a wrong count, as the loop below indexes both lists by the same i.
    ASSERT_EQ(script.commands.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto command = script.commands[i];
        EXPECT_EQ(command.action, expected[i].action) << i;
        EXPECT_EQ(command.atNs, expected[i].atNs) << i;
        if (command.action == host::common::ScriptAction::Keys) {
            // Two keys at one moment stay two commands of one key each, and the empty key still
            // counts as a key.
            ASSERT_EQ(command.keys.size(), 1u);
            EXPECT_EQ(command.keys[0], expected[i].keyOrPath) << i;
        } else if (command.action == host::common::ScriptAction::Shot) {
            EXPECT_EQ(command.path, expected[i].keyOrPath);
        }
    }
}

TEST(ScriptRecorder, WritesThePointerAtItsMomentsAsTheScriptReadsIt) {
    testsupport::TemporaryDirectory dir("vormlin-recorder");
    ASSERT_FALSE(dir.path.empty());
    const auto path = dir.path / "edit.script";
    using console::PointerAction;
    // Row comes before column, and 25, 40 is the last cell of a 25 by 40 screen, so counting from
    // 0 would show.
    const console::PointerEvent events[] = {
        {PointerAction::Press, 4, 3}, {PointerAction::Drag, 4, 20}, {PointerAction::Release, 25, 40}};
    {
        host::common::ScriptRecorder recorder(path.string(), "edit.script", 0, "");
        for (int i = 0; i < 3; ++i) recorder.Pointer((100 + i) * Ms, events[i]);
        recorder.Finish(200 * Ms, false);
        EXPECT_TRUE(recorder.Outcome().Ok()) << recorder.Outcome().Text();
    }
    const auto parsed = host::common::ParseScript(ReadText(path));
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    // Three pointer commands, then the quit and the end.
    ASSERT_EQ(script.commands.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        const auto command = script.commands[static_cast<std::size_t>(i)];
        EXPECT_EQ(command.action, host::common::ScriptAction::Pointer);
        EXPECT_EQ(command.atNs, (100 + i) * Ms);
        EXPECT_EQ(command.pointer, events[i]);
    }
}

TEST(ScriptRecorder, AGameThatEndedByItselfIsLetEndBeforeTheQuit) {
    testsupport::TemporaryDirectory dir("vormlin-recorder");
    ASSERT_FALSE(dir.path.empty());
    const auto path = dir.path / "game.script";
    {
        host::common::ScriptRecorder recorder(path.string(), "game.script", 0, "");
        recorder.Key(2 * 1000 * Ms, "\x1b");
        recorder.Finish(3 * 1000 * Ms, true);
        // Nothing is written after the end.
        recorder.Key(4 * 1000 * Ms, "w");
    }
    const auto parsed = host::common::ParseScript(ReadText(path));
    ASSERT_TRUE(parsed.Ok()) << parsed.Failure().Text();
    const host::common::Script& script = parsed.Value();
    // The key, the quit and the end: the "w" sent after Finish would make a fourth.
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[1].action, host::common::ScriptAction::Quit);
    // With the flag true the quit falls strictly after the 3 s given to Finish, whereas the first
    // test, with false, expects it at exactly the given time.
    EXPECT_GT(script.commands[1].atNs, 3 * 1000 * Ms);
}

TEST(ScriptRecorder, SaysWhenItCannotWriteTheScript) {
    host::common::ScriptRecorder recorder("/nonexistent/vormlin/game.script", "game.script", 0, "");
    // The failure is known straight after construction, before any key arrives.
    EXPECT_FALSE(recorder.Outcome().Ok());
    EXPECT_EQ(recorder.Outcome().Text(), std::string("cannot write the recording: ") + std::strerror(ENOENT));
    // Calls on a failed recorder must do no harm, and must not turn its outcome back into success.
    recorder.Key(Ms, "w");
    recorder.Finish(2 * Ms, false);
    EXPECT_FALSE(recorder.Outcome().Ok());
}

}  // namespace
