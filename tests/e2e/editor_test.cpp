// The level editor run as a player runs it, headless with key scripts that
// press keys and the pointer: the level files, indexes and screens it leaves
// are compared with golden files byte for byte. A session ended halfway
// leaves its working copy, which the next --edit offers back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

const fs::path Sessions = fs::path(VORMLIN_TEST_DATA_DIR) / "e2e" / "editor";
const fs::path Data = fs::path(VORMLIN_SOURCE_DIR) / "data";

class EditorSession : public testsupport::RunDirectoryTest {
protected:
    EditorSession() : RunDirectoryTest("vormlin-editor-") {}

    void Edit(const std::string& script, std::vector<std::string> target = {}) {
        testsupport::ProcessOptions run;
        run.program = VORMLIN_BINARY;
        run.args = {"--headless", "--script", (Sessions / script).string(), "--edit"};
        run.args.insert(run.args.end(), target.begin(), target.end());
        run.workingDir = dir_.string();
        const testsupport::ProcessResult result = testsupport::RunProcess(run);
        ASSERT_EQ(result.exitStatus, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
    }
    void ExpectSame(const std::string& made, const std::string& golden) {
        EXPECT_EQ(ReadFile(dir_ / made), ReadFile(Sessions / golden)) << made << " against " << golden;
    }
};

TEST_F(EditorSession, KeysPaintLinesBoxesFillsStartCellsTitleAndStarsOfANewLevel) {
    Edit("keys.script", {"NEW.LEV"});
    ExpectSame("NEW.LEV", "keys.LEV");
    ExpectSame("keys-before-save.cells", "keys-before-save.cells");
    // Saved: nothing is left in the working copy.
    EXPECT_EQ(ReadFile(dir_ / "EDITOR.WRK"), "");
}

TEST_F(EditorSession, ThePointerPaintsStrokesTakesTilesAndAStrokeIsOneStepToUndo) {
    Edit("pointer.script", {"PTR.LEV"});
    ExpectSame("PTR.LEV", "pointer.LEV");
    ExpectSame("pointer-before-save.cells", "pointer-before-save.cells");
}

TEST_F(EditorSession, TheSetViewMakesCopiesMovesAndRemovesLevelsAndShowsMissingAndUnreadableFiles) {
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    fs::copy_file(Data / "ARENA02.LEV", dir_ / "ARENA02.LEV");
    // A listed file that is not there, and one that is no file.
    fs::create_directory(dir_ / "DIR.LEV");
    testsupport::WriteFile(dir_ / "NVLEVELS.LI", "4\r\nARENA01.LEV\r\nARENA02.LEV\r\nGONE.LEV\r\nDIR.LEV\r\n");
    Edit("set.script");
    ExpectSame("NVLEVELS.LI", "set.LI");
    ExpectSame("set.cells", "set.cells");
    // The new level and its copy are walled templates; the removed level's file stays.
    EXPECT_EQ(ReadFile(dir_ / "LEVEL01.LEV"), ReadFile(dir_ / "LEVEL02.LEV"));
    EXPECT_EQ(ReadFile(dir_ / "ARENA02.LEV"), ReadFile(Data / "ARENA02.LEV"));
}

TEST_F(EditorSession, ASessionEndedHalfwayIsOfferedBackByTheNextEdit) {
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    Edit("workcopy-1.script", {"ARENA01.LEV"});
    // The session ended without saving: the level is as it was, its changes in the working copy.
    EXPECT_EQ(ReadFile(dir_ / "ARENA01.LEV"), ReadFile(Data / "ARENA01.LEV"));
    EXPECT_NE(ReadFile(dir_ / "EDITOR.WRK"), "");
    Edit("workcopy-2.script", {"ARENA01.LEV"});
    ExpectSame("workcopy-offer.cells", "workcopy-offer.cells");
    ExpectSame("ARENA01.LEV", "workcopy.LEV");
    EXPECT_EQ(ReadFile(dir_ / "EDITOR.WRK"), "");
}

// Saving over what is not the editor's to overwrite asks; N keeps the file.
TEST_F(EditorSession, SavingOverALevelAnotherIndexListsOrAFileItCouldNotReadAsksFirst) {
    struct Case {
        const char* script;
        std::vector<std::string> target;
        const char* file;
        const char* question;
    };
    const Case cases[] = {
        {"asks-index.script", {}, "ARENA01.LEV", "OTHER.LI lists it too: overwrite? Y/N"},
        {"asks.script", {"BIG.LEV"}, "BIG.LEV", "BIG.LEV unreadable: overwrite? Y/N"},
    };
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    testsupport::WriteFile(dir_ / "NVLEVELS.LI", "1\r\nARENA01.LEV\r\n");
    testsupport::WriteFile(dir_ / "OTHER.LI", "1\r\nARENA01.LEV\r\n");
    // Larger than any level the editor reads.
    testsupport::WriteFile(dir_ / "BIG.LEV", std::string(2 << 20, '#'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string before = ReadFile(dir_ / c.file);
        Edit(c.script, c.target);
        const std::vector<std::string> rows = testsupport::Lines(ReadFile(dir_ / "asks.cells"));
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rows[24].substr(0, rows[24].find_last_not_of(' ') + 1), c.question);
        EXPECT_EQ(ReadFile(dir_ / c.file), before);
    }
}

// A level saved with Unix line ends opens as the game reads it, with a line on what a save changes.
TEST_F(EditorSession, AFileWithUnixLineEndsSaysWhatSavingChanges) {
    std::string unix = ReadFile(Data / "ARENA01.LEV");
    for (std::size_t at; (at = unix.find('\r')) != std::string::npos;) unix.erase(at, 1);
    testsupport::WriteFile(dir_ / "UNIX.LEV", unix);
    testsupport::WriteFile(dir_ / "look.script", "wait 0.1\ncells unix.cells\n");
    Edit((dir_ / "look.script").string(), {"UNIX.LEV"});
    const std::vector<std::string> rows = testsupport::Lines(ReadFile(dir_ / "unix.cells"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[24].substr(0, rows[24].find_last_not_of(' ') + 1), "Unix line ends: saved with CR LF");
    // The game reads the file up to its first comma as the first row, the start column runs on
    // into the enemy's row as the second: so does the editor.
    EXPECT_EQ(rows[0], std::string(40, '#'));
    EXPECT_EQ(rows[1][0], '4') << rows[1];
}

// A kill at any moment of a session: the working copy holds every change
// made before it, whole.
TEST_F(EditorSession, AKillLeavesAWholeWorkingCopy) {
    fs::copy_file(Data / "ARENA01.LEV", dir_ / "ARENA01.LEV");
    std::string script = "wait 0.1\n";
    for (int i = 0; i < 300; ++i) script += std::string("key ") + (i % 2 ? "*" : "RIGHT") + "\nwait 0.01\n";
    script += "wait 3600\n";
    testsupport::WriteFile(dir_ / "long.script", script);
    testsupport::ProcessOptions run;
    run.program = VORMLIN_BINARY;
    run.args = {"--headless", "--script", "long.script", "--edit", "ARENA01.LEV"};
    run.workingDir = dir_.string();
    testsupport::BackgroundProcess running(run);
    // Killed at some moment of the session, then the copy read as the next --edit reads it.
    for (int tries = 0; tries < 2000 && ReadFile(dir_ / "EDITOR.WRK").empty(); ++tries) ::usleep(1000);
    ::kill(-running.Pid(), SIGKILL);
    running.Stop();
    const std::string copy = ReadFile(dir_ / "EDITOR.WRK");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.rfind("VORMLIN EDITOR WORKING COPY\r\nARENA01.LEV\r\n1\r\n", 0), 0u);
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 29) << copy;
}

}  // namespace
