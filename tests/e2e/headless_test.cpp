// The real program, run headless with key scripts: its command line, its ends,
// and the captures a script writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path FixtureDir = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "fixtures" / "headless";

using testsupport::Lines;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::size_t Utf8Length(const std::string& text) {
    std::size_t length = 0;
    for (unsigned char ch : text) {
        if ((ch & 0xC0) != 0x80) ++length;
    }
    return length;
}

class Headless : public testsupport::RunDirectoryTest {
protected:
    Headless() : RunDirectoryTest("vormlin-e2e-") {}

    // Copies the small level index and its level into `into`.
    void CopyLevels(const fs::path& into) {
        fs::create_directories(into);
        for (const char* name : {"NVLEVELS.LI", "LEVEL1.TXT"}) {
            fs::copy_file(FixtureDir / name, into / name, fs::copy_options::overwrite_existing);
        }
    }

    testsupport::ProcessResult Run(const std::vector<std::string>& args, const fs::path& workingDir = {},
                                   std::vector<std::pair<std::string, std::string>> env = {}) {
        testsupport::ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = args;
        options.workingDir = workingDir.empty() ? dir_.string() : workingDir.string();
        options.env = std::move(env);
        options.env.emplace_back("SDL_VIDEODRIVER", "dummy");
        options.env.emplace_back("SDL_AUDIODRIVER", "dummy");
        options.timeoutMs = 60000;
        return testsupport::RunProcess(options);
    }

    testsupport::ProcessResult RunScript(const std::string& script, std::vector<std::string> extra = {}) {
        WriteFile(dir_ / "run.script", script);
        std::vector<std::string> args{"--headless", "--script", "run.script"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
};

TEST_F(Headless, MissingLevelIndexShowsItsMessageOnStandardOutput) {
    // Given a directory without a level index
    // When the program runs there
    const auto result = RunScript("wait 1\n");
    // Then it ends at once with status 0, its text screen repeated on standard output
    ASSERT_FALSE(result.timedOut) << result.Describe();
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(result.out, "LEVEL INDEX FILE NOT FOUND!\n");
    EXPECT_EQ(result.err, "");
    // And it wrote no file
    EXPECT_FALSE(fs::exists(dir_ / "TOPSCORE.ASC"));
}

TEST_F(Headless, UsageErrorsEndWithStatusTwoBeforeAnythingElse) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--headless"},
        {"--headless", "--script"},
        {"--scale", "big"},
        {"--clock", "24:00:00.00", "--headless", "--script", "x"},
        {"--headless=1", "--script", "x"},
    };
    for (const auto& args : cases) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitStatus, 2) << args.front() << "\n" << result.Describe();
        const auto lines = Lines(result.err);
        ASSERT_GE(lines.size(), 2u) << result.err;
        EXPECT_EQ(lines[0].rfind("vormlin: ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("usage: vormlin", 0), 0u) << lines[1];
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Headless, VersionAndHelpGoToStandardOutput) {
    const auto version = Run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "vormlin 1.3.0\n");
    EXPECT_EQ(version.err, "");
    const auto help = Run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("usage: vormlin", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(Headless, CheckFindsEveryBundledLevelSolvableWithoutWarnings) {
    const auto result = Run({"--check", std::string(VORMLIN_SOURCE_DIR) + "/data/NVLEVELS.LI"});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("warning:"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("error:"), std::string::npos) << result.out;
    std::size_t solvable = 0;
    for (std::size_t at = result.out.find("solvable in "); at != std::string::npos;
         at = result.out.find("solvable in ", at + 1)) {
        ++solvable;
    }
    EXPECT_EQ(solvable, 12u) << result.out;
}

TEST_F(Headless, CheckTakesItsTimeAndItsTableFromTheCommandLine) {
    // Given the bundled index
    const std::string index = std::string(VORMLIN_SOURCE_DIR) + "/data/NVLEVELS.LI";
    // When it is checked with the table, and with no more than a thousandth of a second
    const auto result = Run({"--check", index, "--par", "--check-seconds", "0.001"});
    // Then the table is there, and the levels the time ran out before are named
    EXPECT_NE(result.out.find("| Level | File "), std::string::npos) << result.out;
    EXPECT_NE(
        result.out.find("is not checked: the check's time ran out (0.001 seconds; --check-seconds sets it)"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(" not checked\n"), std::string::npos) << result.out;
}

TEST_F(Headless, CheckWithoutAReadableFileIsUnusable) {
    const auto result = Run({"--check", "NO-SUCH-INDEX.LI"});
    EXPECT_EQ(result.exitStatus, 2) << result.out << result.err;
    EXPECT_NE(result.err, "");
}

TEST_F(Headless, CheckReadsFilesThatNeverEndOnlyToTheBound) {
    // Given an index naming the page map of the process (bytes without end)
    // many times, and a sparse level file of 64 GiB
    std::string index = "41\r\nHUGE.LEV\r\n";
    for (int i = 0; i < 40; ++i) index += "/proc/self/pagemap\r\n";
    WriteFile(dir_ / "NVLEVELS.LI", index);
    WriteFile(dir_ / "HUGE.LEV", "");
    std::error_code error;
    fs::resize_file(dir_ / "HUGE.LEV", std::uintmax_t{64} << 30, error);
    if (error) GTEST_SKIP() << "no sparse file of 64 GiB here: " << error.message();
    // When the checker checks the index within a few seconds
    const auto result = Run({"--check", "NVLEVELS.LI", "--check-seconds", "5"});
    // Then each of them is a file too large to be a level, and the check ends
    ASSERT_FALSE(result.timedOut) << result.Describe();
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    EXPECT_NE(result.out.find("HUGE.LEV:1:1: error: the file is larger than 1 MiB: it is not checked"),
              std::string::npos)
        << result.out;
    std::size_t maps = 0;
    for (std::size_t at = result.out.find("/proc/self/pagemap:1:1: error: the file is larger than 1 MiB");
         at != std::string::npos; at = result.out.find("/proc/self/pagemap:1:1: error", at + 1))
        ++maps;
    EXPECT_EQ(maps, 40u) << result.out;
}

TEST_F(Headless, BadScriptLineStopsTheRunBeforeTheGameStarts) {
    // Given the levels and a script whose third line is not a command
    CopyLevels(dir_);
    // When it is run
    const auto result = RunScript("key S\n# a comment\nkey NOSUCHKEY\nshot x.png\n");
    // Then the run stops with status 2 and the line's number, before anything happens
    EXPECT_EQ(result.exitStatus, 2) << result.Describe();
    EXPECT_EQ(result.err, "vormlin: run.script:3: error: 'NOSUCHKEY' is not a key\n");
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    EXPECT_FALSE(fs::exists(dir_ / "TOPSCORE.ASC"));
}

TEST_F(Headless, MissingScriptIsAnError) {
    const auto result = Run({"--headless", "--script", "nothing.script"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err.rfind("vormlin: nothing.script: error: cannot read the script", 0), 0u)
        << result.err;
}

TEST_F(Headless, AScriptThatIsNoPlainFileIsRefusedWithoutWaiting) {
    // Given a FIFO with a writer that never writes, a device and a directory
    CopyLevels(dir_);
    ASSERT_EQ(::mkfifo((dir_ / "keys.fifo").c_str(), 0600), 0);
    const int writer = ::open((dir_ / "keys.fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    fs::create_directories(dir_ / "folder");
    for (const char* script : {"keys.fifo", "/dev/zero", "/dev/tty", "folder"}) {
        for (const char* option : {"--script", "--replay"}) {
            // When it is given as the key script or the replay
            std::vector<std::string> args{option, script};
            if (std::string(option) == "--script") args.insert(args.begin(), "--headless");
            const auto result = Run(args);
            // Then the run ends at once with a usage error naming it
            EXPECT_EQ(result.exitStatus, 2) << option << " " << script << ": " << result.Describe();
            EXPECT_EQ(result.err, std::string("vormlin: ") + script +
                                      ": error: cannot read the script: it is not a plain file\n");
        }
    }
    ::close(writer);
}

TEST_F(Headless, TitleCapturesArePictureSizedAndTheSameOnEveryRun) {
    // Given the levels and a script that captures the screen after three seconds
    CopyLevels(dir_);
    const std::string script = "wait 3\nshot title.png\ncells title.txt\n";
    // When it runs twice
    const auto first = RunScript(script, {"/NOLOGO"});
    ASSERT_EQ(first.exitStatus, 0) << first.Describe();
    const std::string firstPng = ReadFile(dir_ / "title.png");
    const std::string firstCells = ReadFile(dir_ / "title.txt");
    const auto second = RunScript(script, {"/NOLOGO"});
    ASSERT_EQ(second.exitStatus, 0) << second.Describe();
    // Then the shot is an 8-bit indexed 320x200 picture with a full palette
    const testsupport::PngImage image = testsupport::ReadPng((dir_ / "title.png").string());
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.widthPx, 320);
    EXPECT_EQ(image.heightPx, 200);
    EXPECT_EQ(image.bitDepth, 8);
    EXPECT_TRUE(image.indexed());
    EXPECT_EQ(image.palette.size(), 256u);
    EXPECT_NE(std::count(image.indices.begin(), image.indices.end(), image.indices.front()),
              static_cast<std::ptrdiff_t>(image.indices.size()))
        << "the title is drawn";
    // And the cells are 25 lines of 40 characters
    const auto lines = Lines(firstCells);
    ASSERT_EQ(lines.size(), 25u);
    for (const auto& line : lines) EXPECT_EQ(Utf8Length(line), 40u) << line;
    // And both runs gave the same files, byte for byte
    EXPECT_EQ(ReadFile(dir_ / "title.png"), firstPng);
    EXPECT_EQ(ReadFile(dir_ / "title.txt"), firstCells);
    // And a run ended by its script repeats nothing on standard output
    EXPECT_EQ(first.out, "");
}

TEST_F(Headless, QuitEndsTheRunAtOnce) {
    CopyLevels(dir_);
    const auto result = RunScript("wait 1\nquit\nwait 1\ncells late.txt\n", {"/NOLOGO"});
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_FALSE(fs::exists(dir_ / "late.txt"));
    EXPECT_EQ(result.out, "");
}

TEST_F(Headless, GameDirIsWhereTheGamePlaysAndPathsStayWhereTheyWereTyped) {
    // Given the levels in a directory of their own, and the script beside the test
    CopyLevels(dir_ / "levels");
    WriteFile(dir_ / "run.script", "wait 2\ncells here.txt\n");
    // When the program is started with --game-dir
    const auto result = Run({"--headless", "--script", "run.script", "--game-dir", "levels", "/NOLOGO"});
    // Then it found its levels there (no message) and wrote the capture where it was started
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::exists(dir_ / "here.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "levels" / "here.txt"));
}

TEST_F(Headless, GameDirThatDoesNotExistIsAnError) {
    WriteFile(dir_ / "run.script", "wait 1\n");
    const auto result = Run({"--headless", "--script", "run.script", "--game-dir", "nowhere"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("nowhere"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(Headless, UserDirPlaysInThePlayersOwnDirectory) {
    // Given a player's game directory that already holds levels
    const fs::path dataHome = dir_ / "data";
    CopyLevels(dataHome / "vormlin");
    WriteFile(dir_ / "run.script", "wait 2\ncells here.txt\n");
    // When the program runs with --user-dir
    const auto result = Run({"--headless", "--script", "run.script", "--user-dir", "/NOLOGO"}, dir_,
                            {{"XDG_DATA_HOME", dataHome.string()}});
    // Then it plays there: the levels were found
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(fs::exists(dir_ / "here.txt"));
    EXPECT_EQ(ReadFile(dataHome / "vormlin" / "LEVEL1.TXT"), ReadFile(FixtureDir / "LEVEL1.TXT"));
}

TEST_F(Headless, UserDirIsCreatedOnFirstUse) {
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    WriteFile(dir_ / "run.script", "wait 1\n");
    const auto result = Run({"--headless", "--script", "run.script", "--user-dir"}, dir_,
                            {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}});
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "vormlin"));
}

TEST_F(Headless, WavRecordingIsAValidFile) {
    CopyLevels(dir_);
    const auto result = RunScript("wait 3\nkey S\nwait 3\n", {"--wav", "sound.wav", "/NOLOGO"});
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    const std::string wav = ReadFile(dir_ / "sound.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(wav[at + static_cast<std::size_t>(i)]);
        return v;
    };
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le32(40), wav.size() - 44);
    EXPECT_EQ(le32(4), wav.size() - 8);
}

TEST_F(Headless, UnwritableWavIsAnError) {
    CopyLevels(dir_);
    const auto result = RunScript("wait 1\n", {"--wav", "no/such/dir/sound.wav"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("no/such/dir/sound.wav"), std::string::npos) << result.err;
}

// The sizes a WAV file's header gives: the RIFF chunk's and the data's.
std::pair<std::uint32_t, std::uint32_t> WavSizes(const std::string& wav) {
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(wav[at + static_cast<std::size_t>(i)]);
        return v;
    };
    return {le32(4), le32(40)};
}

TEST_F(Headless, CapturesThatCannotBeWrittenFailTheRunOnceTheScriptIsDone) {
    // Given captures into a directory that does not exist and into a
    // directory the run may not write (unless it runs as root, whom nothing
    // stops), each between captures that can be written
    CopyLevels(dir_);
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const bool locked = ::geteuid() != 0;
    struct Case {
        const char* capture;
        const char* reason;
    };
    std::vector<Case> cases = {{"shot missing/title.png", "No such file or directory"},
                               {"cells missing/title.cells", "No such file or directory"}};
    if (locked) {
        cases.push_back({"shot locked/title.png", "Permission denied"});
        cases.push_back({"cells locked/title.cells", "Permission denied"});
    }
    for (const Case& c : cases) {
        // When the script goes on after the failing capture
        const auto result = RunScript(std::string("wait 1\ncells before.cells\n") + c.capture +
                                      "\nwait 1\ncells after.cells\n");
        // Then the run ends with the status of a failed run, a message naming
        // the file and saying why, and the captures before and after it written
        EXPECT_EQ(result.exitStatus, 1) << c.capture << ": " << result.Describe();
        const std::string file = std::string(c.capture).substr(std::string(c.capture).find(' ') + 1);
        EXPECT_NE(result.err.find("run.script:3: error: cannot write '" + file + "': " + c.reason),
                  std::string::npos)
            << result.err;
        EXPECT_TRUE(fs::exists(dir_ / "before.cells")) << c.capture;
        EXPECT_TRUE(fs::exists(dir_ / "after.cells")) << c.capture;
        fs::remove(dir_ / "before.cells");
        fs::remove(dir_ / "after.cells");
    }
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
}

TEST_F(Headless, CapturesStayInsideTheDirectoryAndOffTheGamesOwnFiles) {
    // Given a shared script whose captures aim outside the directory the run
    // started in, through links out of it, and at the game's own files (in
    // any letter case, through a link), beside captures that are allowed
    CopyLevels(dir_);
    WriteFile(dir_ / "TOPSCORE.ASC", "100 ADA\r\n");
    const fs::path home = dir_.parent_path() / (dir_.filename().string() + "-home");
    fs::create_directories(home);
    WriteFile(home / ".bashrc", "# the player's own\n");
    fs::create_directories(dir_ / "sub");
    fs::create_directory_symlink(home, dir_ / "away");
    fs::create_symlink(home / ".bashrc", dir_ / "rc.cells");
    fs::create_symlink(home / "new.cells", dir_ / "nowhere.cells");
    fs::create_symlink("/dev/full", dir_ / "full.png");
    fs::create_symlink("TOPSCORE.ASC", dir_ / "scores.png");
    struct Case {
        std::string capture;
        const char* why;  // nullptr: written
    };
    const char* outside = "it leads out of the directory the run started in";
    const char* link = "a link leads out of the directory the run started in";
    const char* absolute = "an absolute path; a capture goes inside the directory the run started in";
    const Case cases[] = {
        {"cells " + (home / ".bashrc").string(), absolute},
        {"cells ../" + home.filename().string() + "/.bashrc", outside},
        {"cells sub/../../x.cells", outside},
        {"cells away/.bashrc", link},
        {"cells rc.cells", link},
        {"cells nowhere.cells", link},
        {"shot full.png", link},
        {"cells TOPSCORE.ASC", "it would replace the game's own file 'TOPSCORE.ASC'"},
        {"cells topscore.asc", "it would replace the game's own file 'TOPSCORE.ASC'"},
        {"shot scores.png", "it would replace the game's own file 'TOPSCORE.ASC'"},
        {"cells nvlevels.li", "it would replace the game's own file 'NVLEVELS.LI'"},
        {"cells level1.txt", "it would replace the game's own file 'LEVEL1.TXT'"},
        {"cells sub/../inside.cells", nullptr},
        {"cells sub/inside.cells", nullptr},
    };
    std::string script = "wait 1\n";
    for (const Case& c : cases) script += c.capture + "\n";
    script += "wait 1\ncells after.cells\n";
    // When the script runs to its end
    const auto result = RunScript(script);
    // Then each refused capture is an error naming its line, and the run goes
    // on to its end, which fails
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string file = c.capture.substr(c.capture.find(' ') + 1);
        const std::string line = "vormlin: run.script:" + std::to_string(i + 2) + ": error: the capture '" +
                                 file + "' is not written: ";
        if (c.why != nullptr) {
            EXPECT_NE(result.err.find(line + c.why + "\n"), std::string::npos) << c.capture << "\n"
                                                                               << result.err;
        } else {
            EXPECT_EQ(result.err.find(line), std::string::npos) << result.err;
            EXPECT_TRUE(fs::exists(dir_ / file)) << file;
        }
    }
    EXPECT_TRUE(fs::exists(dir_ / "after.cells"));
    // And nothing outside it or of the game's changed
    EXPECT_EQ(ReadFile(home / ".bashrc"), "# the player's own\n");
    EXPECT_FALSE(fs::exists(home / "new.cells"));
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "x.cells"));
    EXPECT_EQ(ReadFile(dir_ / "TOPSCORE.ASC"), "100 ADA\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "topscore.asc"));
    EXPECT_FALSE(fs::exists(dir_ / "nvlevels.li"));
    fs::remove_all(home);
}

TEST_F(Headless, ACaptureInTheWayOfAFifoFailsWithoutWaiting) {
    // Given FIFOs that nobody reads in the places of a screenshot and a text capture
    CopyLevels(dir_);
    for (const char* name : {"pipe.png", "pipe.cells"}) ASSERT_EQ(::mkfifo((dir_ / name).c_str(), 0600), 0);
    // When a script captures into them
    const auto result = RunScript("wait 1\nshot pipe.png\ncells pipe.cells\nwait 1\ncells after.cells\n");
    // Then each capture fails at once with the system's reason, the run goes
    // on to its end, and the FIFOs stay as they were
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    for (const char* name : {"pipe.png", "pipe.cells"}) {
        EXPECT_NE(result.err.find(std::string("error: cannot write '") + name + "': "), std::string::npos)
            << result.err;
        EXPECT_TRUE(fs::is_fifo(dir_ / name)) << name;
    }
    EXPECT_TRUE(fs::exists(dir_ / "after.cells"));
}

TEST_F(Headless, ThePlayersOutputsNeverReplaceTheGamesOwnFiles) {
    // Given a game directory with its index, levels and score table
    CopyLevels(dir_);
    WriteFile(dir_ / "TOPSCORE.ASC", "100 ADA\r\n");
    fs::create_symlink("LEVEL1.TXT", dir_ / "level.wav");
    const std::string index = ReadFile(dir_ / "NVLEVELS.LI");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--wav", "TOPSCORE.ASC"},
         "the sound recording 'TOPSCORE.ASC' would replace the game's own file 'TOPSCORE.ASC'"},
        {{"--wav", "nvlevels.li"},
         "the sound recording 'nvlevels.li' would replace the game's own file 'NVLEVELS.LI'"},
        {{"--wav", "level.wav"},
         "the sound recording 'level.wav' would replace the game's own file 'LEVEL1.TXT'"},
        {{"--record", "TopScore.asc"},
         "the recording 'TopScore.asc' would replace the game's own file 'TOPSCORE.ASC'"},
        {{"--check", "NVLEVELS.LI", "--solution", "TOPSCORE.ASC"},
         "the solution script 'TOPSCORE.ASC' would replace the game's own file 'TOPSCORE.ASC'"},
        {{"--check", "NVLEVELS.LI", "--solution", "config/vormlin/vormlin.conf"},
         "the solution script 'config/vormlin/vormlin.conf' would replace the game's own file "},
    };
    for (const Case& c : cases) {
        // When a run is asked to write its output over one of them
        WriteFile(dir_ / "run.script", "wait 1\n");
        std::vector<std::string> args = c.args;
        if (args[0] == "--wav") args.insert(args.begin(), {"--headless", "--script", "run.script"});
        const auto result = Run(args, {}, {{"XDG_CONFIG_HOME", (dir_ / "config").string()}});
        // Then it ends with the status of a usage error, saying why, and the files stay
        EXPECT_EQ(result.exitStatus, 2) << result.Describe();
        EXPECT_EQ(result.err.rfind(std::string("vormlin: ") + c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("; name another file\n"), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(dir_ / "TOPSCORE.ASC"), "100 ADA\r\n");
        EXPECT_EQ(ReadFile(dir_ / "NVLEVELS.LI"), index);
    }
    // And an output the player names elsewhere is written, a device too
    testsupport::ProcessOptions toStdout;
    toStdout.program = "/bin/sh";
    toStdout.args = {"-c",
                     std::string("exec \"$0\" --headless --script run.script --wav /dev/stdout > out.wav"),
                     VORMLIN_BINARY};
    toStdout.workingDir = dir_.string();
    const auto result = testsupport::RunProcess(toStdout);
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_EQ(ReadFile(dir_ / "out.wav").substr(0, 4), "RIFF");
}

TEST_F(Headless, NamesFromOutsideShowTheirControlBytesEscaped) {
    // Given a level index naming a level whose name would retitle the
    // terminal, and a script whose capture is named so
    const std::string name = "\x1b]0;PWNED\x07.LEV";
    WriteFile(dir_ / "NVLEVELS.LI", "1\r\n" + name + "\r\n");
    WriteFile(dir_ / name, "");
    // When the checker reads them and a run refuses the capture
    const auto check = Run({"--check", "NVLEVELS.LI"});
    const auto run = RunScript("wait 1\ncells /" + name + "\n");
    // Then the messages name them with the control bytes escaped
    for (const std::string& output : {check.out, check.err, run.err}) {
        EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
        EXPECT_EQ(output.find('\x07'), std::string::npos) << output;
    }
    EXPECT_NE(check.out.find("\\x1b]0;PWNED\\x07.LEV:"), std::string::npos) << check.out;
    EXPECT_NE(run.err.find("the capture '/\\x1b]0;PWNED\\x07.LEV' is not written"), std::string::npos)
        << run.err;
}

TEST_F(Headless, RecordingOntoAFullDiskFailsTheRun) {
    // Given a run whose sound goes to /dev/full, where every write fails
    CopyLevels(dir_);
    const auto result = RunScript("wait 3\nkey S\nwait 3\ncells end.cells\n", {"--wav", "/dev/full"});
    // Then the script runs to its end, and the run fails naming the recording
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    EXPECT_TRUE(fs::exists(dir_ / "end.cells"));
    EXPECT_NE(result.err.find("cannot write the sound recording '/dev/full': No space left on device"),
              std::string::npos)
        << result.err;
}

TEST_F(Headless, RecordingCutShortByAFullDiskKeepsAHeaderThatMatchesIt) {
    // Given a run whose files may not grow beyond 50 KiB (as on a disk that
    // fills up), recording the level's opening (about 88 KiB a second of sound)
    CopyLevels(dir_);
    WriteFile(dir_ / "run.script", "wait 3\nkey S\nwait 15\ncells end.cells\n");
    testsupport::ProcessOptions options;
    options.program = "/bin/sh";
    options.args = {
        "-c",
        "trap '' XFSZ; ulimit -f 100; exec \"$0\" --headless --script run.script --wav sound.wav /NOLOGO",
        VORMLIN_BINARY};
    options.workingDir = dir_.string();
    options.timeoutMs = 60000;
    const auto result = testsupport::RunProcess(options);
    // Then the run fails, saying why
    EXPECT_EQ(result.exitStatus, 1) << result.Describe();
    EXPECT_NE(result.err.find("cannot write the sound recording"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("sound.wav': File too large"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::exists(dir_ / "end.cells"));
    // And the file holds whole samples up to where the disk was full, and its
    // header counts exactly them
    const std::string wav = ReadFile(dir_ / "sound.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_LE(wav.size(), 100u * 1024u);
    EXPECT_EQ(wav.size() % 2, 0u);
    const auto [riffSize, dataSize] = WavSizes(wav);
    EXPECT_EQ(dataSize, wav.size() - 44);
    EXPECT_EQ(riffSize, wav.size() - 8);
}

TEST_F(Headless, PlaysAScriptOfManyMegabytes) {
    // Given a script as the level checker writes for a large index: the start,
    // then 2 MiB of moves a tenth of a second apart (over three hours of play)
    CopyLevels(dir_);
    std::string script = "wait 3\nkey S\nwait 12\n";
    while (script.size() < (2u << 20)) script += "key d\nwait 0.1\nkey a\nwait 0.1\n";
    script += "cells end.cells\n";
    // When it is played
    const auto result = RunScript(script, {"/NOLOGO"});
    // Then the run plays it to its end
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    const std::vector<std::string> end = Lines(ReadFile(dir_ / "end.cells"));
    ASSERT_EQ(end.size(), 25u);
    EXPECT_NE(end[23].find("LIVES"), std::string::npos) << end[23];
}

TEST_F(Headless, ExitFromTheMenuRepeatsTheBannerAsPlainText) {
    // Given the levels and a script that leaves the menu with Escape
    CopyLevels(dir_);
    // When the program ends by itself on its text screen
    const auto result = RunScript("wait 3\nkey ESC\nwait 30\n", {"/NOLOGO"});
    // Then the screen is on standard output without terminal colours
    EXPECT_EQ(result.exitStatus, 0) << result.Describe();
    EXPECT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    for (const auto& line : Lines(result.out)) {
        EXPECT_LE(Utf8Length(line), 80u);
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "'" << line << "'";
    }
}

}  // namespace
