// The game's files on the disk: reading whole files, writing the player's own
// output, telling two names of one file apart, and what each failure reports.

#include "host/common/system/posix_game_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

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
    std::unique_ptr<console::FileInput> file;
    std::string bytes;
    EXPECT_EQ(console::OpenGameFile(none, "NVLEVELS.LI", file), console::FileNotFound);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(none.ReadAll("NVLEVELS.LI", 100, bytes), FileResult::NotFound);
    EXPECT_EQ(none.Replace("TOPSCORE.ASC", "x"), FileResult::CannotWrite);
    EXPECT_EQ(none.Write("out.txt", "x"), FileResult::CannotWrite);
}

// The flags of the one descriptor of this process that is open on `path`.
std::optional<long> OpenFlagsOf(const std::string& path) {
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error) != fs::canonical(path)) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        for (std::string key; info >> key;) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                return std::stol(octal, nullptr, 8);
            }
        }
    }
    return std::nullopt;
}

TEST_F(PosixGameFilesTest, FilesAreOpenedSoThatNoReadCanWait) {
    // Given a plain file
    testsupport::WriteFile(Path("level.lev"), "bytes");
    // When it is opened for the game
    std::unique_ptr<console::FileInput> file;
    ASSERT_EQ(files.Open(Path("level.lev"), file), FileResult::Done);
    // Then it is open without waiting reads, and reads as it is
    const std::optional<long> flags = OpenFlagsOf(Path("level.lev"));
    ASSERT_TRUE(flags.has_value());
    EXPECT_NE(*flags & O_NONBLOCK, 0);
    std::string read(16, '\0');
    read.resize(file->Read(read.data(), read.size()));
    EXPECT_EQ(read, "bytes");
}

TEST_F(PosixGameFilesTest, APipeIsNeverOpenedAlsoWithAWriterWaiting) {
    // Given a named pipe, once with nobody at the other end and once with a writer
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    for (const bool writer : {false, true}) {
        const int writerFd = writer ? ::open(Path("pipe").c_str(), O_RDWR | O_NONBLOCK) : -1;
        // When the game opens or reads it, Then it is refused at once
        std::unique_ptr<console::FileInput> file;
        std::string bytes;
        EXPECT_EQ(files.Open(Path("pipe"), file), FileResult::NotPlainFile);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(files.ReadAll(Path("pipe"), 100, bytes), FileResult::NotPlainFile);
        if (writerFd >= 0) ::close(writerFd);
    }
}

TEST_F(PosixGameFilesTest, AFileWhoseReadsFailEndsItsInputFailedWithoutThrowing) {
    // Given a plain file every read of which fails
    const std::string unreadable = "/proc/self/mem";
    // When it is opened and read
    std::unique_ptr<console::FileInput> file;
    ASSERT_EQ(files.Open(unreadable, file), FileResult::Done);
    // Then the read ends as at the file's end, and the input says it failed
    EXPECT_FALSE(file->Failed());
    EXPECT_EQ(file->Peek(), console::FileInput::End);
    EXPECT_TRUE(file->Failed());
    EXPECT_EQ(file->Take(), console::FileInput::End);
    // And reading it whole fails
    std::string bytes = "left over";
    EXPECT_EQ(files.ReadAll(unreadable, 100, bytes), FileResult::CannotOpen);
    EXPECT_EQ(bytes, "");
}

TEST_F(PosixGameFilesTest, AKernelLogThatWouldWaitNeverHoldsTheGameUp) {
    // Given the kernel's message log, a plain file whose reads wait for news
    // (where there is one and it can be opened)
    std::unique_ptr<console::FileInput> file;
    if (files.Open("/proc/kmsg", file) != FileResult::Done) GTEST_SKIP() << "no readable /proc/kmsg here";
    // When it is read, Then the read comes back: with what is there, or failed
    char first[64];
    file->Read(first, sizeof first);
    SUCCEED();
}

TEST_F(PosixGameFilesTest, EachDirectoryIsListedOnceWhileItStaysTheSame) {
    // Given a directory of many files, unchanged for a while
    fs::create_directory(Path("pack"));
    for (int i = 0; i < 200; ++i)
        testsupport::WriteFile(Path("pack/LEVEL" + std::to_string(i) + ".LEV"), "x");
    const auto settle = [&] {
        const struct timespec past[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Path("pack").c_str(), past, 0), 0);
    };
    settle();
    // When a thousand missing names and some names in another case are looked for
    for (int i = 0; i < 1000; ++i) files.Find(Path("pack/missing" + std::to_string(i) + ".lev"));
    EXPECT_EQ(files.Find(Path("pack/level7.lev")), Path("pack/LEVEL7.LEV"));
    // Then the directory was listed once
    EXPECT_EQ(files.DirectoryListings(), 1u);
    // And a file the game itself puts there, or another program does, is found
    EXPECT_EQ(files.Replace(Path("pack/Saved.asc"), "new"), FileResult::Done);
    EXPECT_EQ(files.Find(Path("pack/SAVED.ASC")), Path("pack/Saved.asc"));
    testsupport::WriteFile(Path("pack/Other.lev"), "x");
    EXPECT_EQ(files.Find(Path("pack/OTHER.LEV")), Path("pack/Other.lev"));
    settle();
    const std::uint64_t before = files.DirectoryListings();
    for (int i = 0; i < 100; ++i) files.Find(Path("pack/missing" + std::to_string(i) + ".lev"));
    EXPECT_EQ(files.DirectoryListings(), before + 1);
}

TEST_F(PosixGameFilesTest, TheLockIsHeldByOneGameAtATime) {
    // Given one game holding the lock on a score file
    host::common::PosixGameFiles other;
    std::unique_ptr<console::FileLock> held;
    ASSERT_EQ(other.Lock(Path("TOPSCORE.ASC"), held), FileResult::Done);
    // When another takes it after the first let go, Then it has it
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.reset();
    });
    std::unique_ptr<console::FileLock> mine;
    EXPECT_EQ(files.Lock(Path("TOPSCORE.ASC"), mine), FileResult::Done);
    letGo.join();
    EXPECT_NE(mine, nullptr);
    EXPECT_TRUE(fs::exists(Path("TOPSCORE.ASC.lock")));
}

TEST_F(PosixGameFilesTest, ALockThatCannotBeMadeNamesTheRealCause) {
    // Given directories where no lock file may be made: one without write
    // permission (for a user the system holds to it) and a system directory
    // (/sys: no file may be made there, for root too)
    fs::create_directory(Path("closed"));
    fs::permissions(Path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string& dir : {Path("closed"), std::string("/sys")}) {
        SCOPED_TRACE(dir);
        const std::string lockPath = dir + "/TOPSCORE.ASC.lock";
        const int probe = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const int cause = errno;
        if (probe >= 0) {
            ::close(probe);
            ::unlink(lockPath.c_str());
            continue;  // this user may write there
        }
        // When a save takes the lock there
        std::unique_ptr<console::FileLock> lock;
        EXPECT_EQ(files.Lock(dir + "/TOPSCORE.ASC", lock), FileResult::CannotWrite);
        // Then the message names why, not that the lock file was missing
        EXPECT_NE(files.LastFailure().find(std::strerror(cause)), std::string::npos) << files.LastFailure();
        EXPECT_EQ(files.LastFailure().find("No such file"), std::string::npos) << files.LastFailure();
    }
    fs::permissions(Path("closed"), fs::perms::owner_all);
}

}  // namespace
