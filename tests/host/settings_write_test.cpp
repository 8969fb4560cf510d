// Changed settings written back into the player's settings file: the line of
// a setting keeps its place and spelling, a missing one joins its section,
// and everything else of the file stays as it was; the file is replaced at
// once, and one that cannot be read whole is left alone.

#include "host/common/program/settings_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/system/posix_game_files.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using host::common::ChangedSettingsText;
using host::common::SettingChange;

// Every case compares the whole text, so a byte changed anywhere outside the setting's own line
// fails it.
TEST(SettingsWrite, ChangesOnlyTheSettingsChanged) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<SettingChange> changes;
        std::string after;
    };
    // The mixed-case name, the spaces after the 2, the old comment, the zoom line and the blank
    // line are all there to be kept. The trailing spaces go only in the case that rewrites the
    // scale line itself.
    const std::string file =
        "# my settings\n[window]\nScale = 2   \n; old\nzoom = 9\n\n[sound]\nvolume = 50\n[keys]\nUp = w\n";
    // A fourth field of true takes a binding away, but only when its value matches: with Up = w in
    // the file, a change naming w comments the line out, while one naming a leaves the text as it
    // was. A new setting goes in before the blank line that ends its section, and a new section
    // gets a blank line ahead of it unless the file is empty.
    const Case cases[] = {
        {"a value in its line, the name as written",
         file,
         {{"window", "scale", "4"}},
         "# my settings\n[window]\nScale = 4\n; old\nzoom = 9\n\n[sound]\nvolume = 50\n[keys]\nUp = w\n"},
        {"a setting the section lacks, after its last setting",
         file,
         {{"window", "fullscreen", "yes"}},
         "# my settings\n[window]\nScale = 2   \n; old\nzoom = 9\nfullscreen = yes\n\n[sound]\nvolume = "
         "50\n[keys]\nUp = w\n"},
        {"a section the file lacks, at its end",
         file,
         {{"screenshots", "upscaled-copy", "no"}},
         file + "\n[screenshots]\nupscaled-copy = no\n"},
        {"a binding taken away is commented out",
         file,
         {{"keys", "Up", "w", true}},
         "# my settings\n[window]\nScale = 2   \n; old\nzoom = 9\n\n[sound]\nvolume = 50\n[keys]\n# Up = "
         "w\n"},
        {"a binding of another key stays", file, {{"keys", "Up", "a", true}}, file},
        {"an empty file", "", {{"sound", "volume", "30"}}, "[sound]\nvolume = 30\n"},
        {"CR LF line ends are kept",
         "[sound]\r\nvolume = 50\r\n",
         {{"sound", "volume", "60"}, {"window", "scale", "3"}},
         "[sound]\r\nvolume = 60\r\n\r\n[window]\r\nscale = 3\r\n"},
        {"a commented-out setting is a comment",
         "[sound]\n# volume = 10\n",
         {{"sound", "volume", "20"}},
         "[sound]\n# volume = 10\nvolume = 20\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChangedSettingsText(c.before, c.changes), c.after) << c.what;
}

// GoogleTest builds a new fixture for each test, so each one works on the real file system in a
// directory of its own and can count the entries left there.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vormlin-settings-write-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X's, so it needs the string's own writable
        // buffer. On failure the assertion returns before dir_ is set, and TearDown then has only
        // an empty path to remove.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string Read(const fs::path& path) {
        // Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads
        // as an empty string, which matches none of the texts expected here.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
    host::common::PosixGameFiles files_;
};

TEST_F(SettingsFile, IsMadeWithItsDirectoryAndReplacedWholeLeavingNothingBeside) {
    const fs::path path = dir_ / "config" / "vormlin" / "vormlin.conf";
    // Neither config nor vormlin exists yet, so this first write has to make both directories.
    ASSERT_TRUE(host::common::WriteSettingChanges(files_, path.string(), {{"sound", "volume", "40"}}).Ok());
    EXPECT_EQ(Read(path), "[sound]\nvolume = 40\n");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(host::common::WriteSettingChanges(files_, path.string(), {{"sound", "volume", "50"}}).Ok());
    EXPECT_EQ(Read(path), "[sound]\nvolume = 50\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mode was narrowed between the two writes, so the replacement must take it over from the
    // file it replaces instead of getting the mode of a new file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // One entry means that only vormlin.conf is there and no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, ALinkIsFollowedAndTheFileItLeadsToWritten) {
    // (a settings file kept with the player's other ones, linked into place)
    fs::create_directory(dir_ / "dotfiles");
    const fs::path real = dir_ / "dotfiles" / "vormlin.conf";
    testsupport::WriteFile(real, "[sound]\nvolume = 10\n");
    fs::create_symlink(real, dir_ / "vormlin.conf");
    ASSERT_TRUE(
        host::common::WriteSettingChanges(files_, (dir_ / "vormlin.conf").string(), {{"sound", "volume", "20"}})
            .Ok());
    // Both checks are needed: a rename onto the link's own path would put a plain file in its
    // place and leave the linked file at volume 10.
    EXPECT_TRUE(fs::is_symlink(dir_ / "vormlin.conf"));
    EXPECT_EQ(Read(real), "[sound]\nvolume = 20\n");
}

TEST_F(SettingsFile, OneThatCannotBeReadWholeIsLeftAlone) {
    const fs::path large = dir_ / "large.conf";
    // One byte over the limit is the smallest size that must be refused.
    testsupport::WriteFile(large, std::string(host::common::MaxSettingsBytes + 1, '#'));
    const fs::path directory = dir_ / "directory.conf";
    fs::create_directory(directory);
    for (const fs::path& path : {large, directory}) {
        const auto result = host::common::WriteSettingChanges(files_, path.string(), {{"sound", "volume", "20"}});
        EXPECT_FALSE(result.Ok()) << path;
        EXPECT_NE(result.Message().find(path.string()), std::string::npos) << result.Message();
    }
    EXPECT_EQ(fs::file_size(large), host::common::MaxSettingsBytes + 1);
    EXPECT_TRUE(fs::is_directory(directory));
    // The two entries are large.conf and directory.conf themselves, so a refused write leaves no
    // partial file behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

}  // namespace
