// The game's files on the disk: reading whole files, writing the player's own
// output, telling two names of one file apart, and what each failure reports.

#include "host/common/posix_game_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/error_trap.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using console::FileResult;

class PosixGameFilesTest : public testsupport::RunDirectoryTest {
protected:
    PosixGameFilesTest() : RunDirectoryTest("vormlin-files-") {}
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    host::common::PosixGameFiles files;
};

TEST_F(PosixGameFilesTest, ReadsWholePlainFilesAndSaysWhyOthersCannotBeRead) {
    testsupport::WriteFile(Path("level.lev"), "twelve bytes");
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::size_t maxBytes;
        FileResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {Path("level.lev"), 12, FileResult::Done, "twelve bytes"},
        {Path("level.lev"), 11, FileResult::TooLarge, ""},
        {Path("missing.lev"), 100, FileResult::NotFound, ""},
        {Path("folder"), 100, FileResult::NotPlainFile, ""},
        {Path("pipe"), 100, FileResult::NotPlainFile, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(files.ReadAll(c.path, c.maxBytes, bytes), c.result) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}

TEST_F(PosixGameFilesTest, FailuresGiveTheTrapsCodes) {
    EXPECT_EQ(console::FailureCode(FileResult::Done), 0);
    EXPECT_EQ(console::FailureCode(FileResult::NotFound), console::FileNotFound);
    for (const FileResult result :
         {FileResult::NotPlainFile, FileResult::CannotOpen, FileResult::TooLarge, FileResult::CannotWrite})
        EXPECT_EQ(console::FailureCode(result), console::PathFileAccessError);
}

TEST_F(PosixGameFilesTest, WriteEmptiesAndFillsTheFileAsNamed) {
    testsupport::WriteFile(Path("out.txt"), "a much longer old text");
    EXPECT_EQ(files.Write(Path("out.txt"), "new"), FileResult::Done);
    EXPECT_EQ(testsupport::ReadFile(Path("out.txt")), "new");
    EXPECT_EQ(files.Write(Path("nowhere/out.txt"), "new"), FileResult::CannotWrite);
}

TEST_F(PosixGameFilesTest, ReplaceAndWriteLeaveADirectoryAlone) {
    fs::create_directory(Path("TOPSCORE.ASC"));
    EXPECT_EQ(files.Replace(Path("TOPSCORE.ASC"), "x"), FileResult::NotPlainFile);
    EXPECT_TRUE(fs::is_directory(Path("TOPSCORE.ASC")));
}

TEST_F(PosixGameFilesTest, SameFileSeesThroughLinksAndOtherSpellings) {
    testsupport::WriteFile(Path("a.li"), "1");
    testsupport::WriteFile(Path("b.li"), "1");
    fs::create_symlink(Path("a.li"), Path("link.li"));
    EXPECT_TRUE(files.SameFile(Path("a.li"), Path("link.li")));
    EXPECT_TRUE(files.SameFile(Path("a.li"), Path("./a.li")));
    EXPECT_FALSE(files.SameFile(Path("a.li"), Path("b.li")));
    EXPECT_FALSE(files.SameFile(Path("a.li"), Path("missing.li")));
}

TEST(NoGameFiles, HoldsNothingAndTakesNothing) {
    console::NoGameFiles none;
    std::unique_ptr<std::istream> file;
    std::string bytes;
    EXPECT_EQ(console::OpenGameFile(none, "NVLEVELS.LI", file), console::FileNotFound);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(none.ReadAll("NVLEVELS.LI", 100, bytes), FileResult::NotFound);
    EXPECT_EQ(none.Replace("TOPSCORE.ASC", "x"), FileResult::CannotWrite);
    EXPECT_EQ(none.Write("out.txt", "x"), FileResult::CannotWrite);
}

}  // namespace
