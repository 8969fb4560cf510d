// The directory the game plays in: --game-dir and the player's own --user-dir.

#include "host/common/system/user_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UserDir : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("vormlin-userdir-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "bundled" / "sub");
        WriteFile(root_ / "bundled" / "NVLEVELS.LI", "1\r\nLEVEL1.TXT\r\n");
        WriteFile(root_ / "bundled" / "LEVEL1.TXT", "bundled level");
        WriteFile(root_ / "bundled" / "kru-lr.bmp", "BM");
        WriteFile(root_ / "bundled" / "sub" / "ignored.txt", "x");
        startDir_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(startDir_);
        fs::remove_all(root_);
    }
    fs::path root_;
    fs::path startDir_;
};

TEST_F(UserDir, PathFollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* path;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data/vormlin"},
        {nullptr, "/home/ann", "/home/ann/.local/share/vormlin"},
        {"", "/home/ann", "/home/ann/.local/share/vormlin"},
        {"relative/dir", "/home/ann", "/home/ann/.local/share/vormlin"},
    };
    for (const Case& c : cases) {
        const auto path = host::common::UserGameDirPath(c.xdg, c.home);
        ASSERT_TRUE(path.Ok()) << path.Failure().Text();
        EXPECT_EQ(path.Value(), c.path);
    }
    EXPECT_FALSE(host::common::UserGameDirPath(nullptr, nullptr).Ok());
    EXPECT_FALSE(host::common::UserGameDirPath("", "").Ok());
}

TEST_F(UserDir, ARelativeHomeIsRefusedRatherThanTakenFromTheCurrentDirectory) {
    for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        const auto path = host::common::UserGameDirPath(xdg, "home/ann");
        ASSERT_FALSE(path.Ok()) << path.Value();
        const host::common::Result& result = path.Failure();
        EXPECT_NE(result.Message().find("HOME is 'home/ann', not an absolute path"), std::string::npos)
            << result.Message();
    }
}

TEST_F(UserDir, ALinkThatLeadsNowhereIsNamedAsWhatIsWrong) {
    // Given the game directory's place taken by a link to a directory that is gone
    fs::create_symlink(root_ / "gone", root_ / "vormlin");
    // When it is prepared, also as a directory below such a link
    for (const fs::path& dir : {root_ / "vormlin", root_ / "vormlin" / "deeper"}) {
        std::vector<std::string> warnings;
        const host::common::Result result =
            host::common::PrepareUserGameDir(dir.string(), (root_ / "bundled").string(), warnings);
        // Then the message names the link and where it leads, not "File exists"
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Message().find('\'' + (root_ / "vormlin").string() + "' is a link to '" +
                                        (root_ / "gone").string() + "', which does not exist"),
                  std::string::npos)
            << result.Message();
        EXPECT_EQ(result.Message().find("File exists"), std::string::npos) << result.Message();
    }
    EXPECT_FALSE(fs::exists(root_ / "gone"));
}

TEST_F(UserDir, FirstUseCreatesTheDirectoryAndCopiesTheBundledFiles) {
    // Given no game directory yet
    const fs::path dir = root_ / "data" / "vormlin";
    // When it is prepared
    std::vector<std::string> warnings;
    const host::common::Result result =
        host::common::PrepareUserGameDir(dir.string(), (root_ / "bundled").string(), warnings);
    // Then it exists, with its parents, and holds every bundled regular file
    ASSERT_TRUE(result.Ok()) << result.Message();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(ReadFile(dir / "NVLEVELS.LI"), "1\r\nLEVEL1.TXT\r\n");
    EXPECT_EQ(ReadFile(dir / "LEVEL1.TXT"), "bundled level");
    EXPECT_TRUE(fs::exists(dir / "kru-lr.bmp"));
    EXPECT_FALSE(fs::exists(dir / "sub"));
}

TEST_F(UserDir, NeverReplacesThePlayersFiles) {
    // Given a directory with a score file and an own level, but no level index
    const fs::path dir = root_ / "mine";
    fs::create_directories(dir);
    WriteFile(dir / "TOPSCORE.ASC", "scores");
    WriteFile(dir / "level1.txt", "my level");
    // When it is prepared
    std::vector<std::string> warnings;
    const host::common::Result result =
        host::common::PrepareUserGameDir(dir.string(), (root_ / "bundled").string(), warnings);
    // Then the missing files come in and the player's stay as they were
    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(fs::exists(dir / "NVLEVELS.LI"));
    EXPECT_EQ(ReadFile(dir / "level1.txt"), "my level");
    EXPECT_FALSE(fs::exists(dir / "LEVEL1.TXT"));  // the game finds "level1.txt" under that name
    EXPECT_EQ(ReadFile(dir / "TOPSCORE.ASC"), "scores");
}

TEST_F(UserDir, ALevelIndexInAnyCaseMeansItIsSetUp) {
    const fs::path dir = root_ / "ready";
    fs::create_directories(dir);
    WriteFile(dir / "nvLevels.li", "0\r\n");
    std::vector<std::string> warnings;
    const host::common::Result result =
        host::common::PrepareUserGameDir(dir.string(), (root_ / "bundled").string(), warnings);
    ASSERT_TRUE(result.Ok());
    EXPECT_FALSE(fs::exists(dir / "LEVEL1.TXT"));
    EXPECT_FALSE(fs::exists(dir / "kru-lr.bmp"));
}

TEST_F(UserDir, ADirectoryThatCannotBeMadeIsAnError) {
    WriteFile(root_ / "plainfile", "x");
    std::vector<std::string> warnings;
    const host::common::Result result = host::common::PrepareUserGameDir(
        (root_ / "plainfile" / "vormlin").string(), (root_ / "bundled").string(), warnings);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.Message().find("cannot create the game directory"), std::string::npos);
}

TEST_F(UserDir, MissingBundledDataIsAWarningOnly) {
    std::vector<std::string> warnings;
    const host::common::Result result = host::common::PrepareUserGameDir(
        (root_ / "fresh").string(), (root_ / "no-bundle").string(), warnings);
    EXPECT_TRUE(result.Ok());
    EXPECT_FALSE(warnings.empty());
}

TEST_F(UserDir, EnterGameDirChangesTheWorkingDirectory) {
    ASSERT_TRUE(host::common::EnterGameDir(root_.string()).Ok());
    EXPECT_EQ(fs::current_path(), fs::canonical(root_));
    const host::common::Result missing = host::common::EnterGameDir((root_ / "missing").string());
    EXPECT_FALSE(missing.Ok());
    EXPECT_NE(missing.Message().find("missing"), std::string::npos);
}

TEST_F(UserDir, BundledDataIsTheInstalledOneOnlyForAnInstalledProgram) {
    // Given an installation <prefix>/bin/vormlin with its data directory
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "vormlin");
    WriteFile(prefix / "bin" / "vormlin", "");
    const std::string installed = (prefix / "share" / "vormlin").string();
    const std::string installedProgram = (prefix / "bin" / "vormlin").string();
    // Then the installed program uses the installed data
    EXPECT_EQ(host::common::BundledDataDir(installedProgram, prefix.string(), installed, "/src/data"),
              installed);
    // And a program elsewhere (a build directory) the source tree's
    EXPECT_EQ(host::common::BundledDataDir((root_ / "build" / "vormlin").string(), prefix.string(), installed,
                                           "/src/data"),
              "/src/data");
    // And so does the installed program when its data directory is missing
    EXPECT_EQ(host::common::BundledDataDir(installedProgram, prefix.string(), (root_ / "gone").string(),
                                           "/src/data"),
              "/src/data");
}

}  // namespace
