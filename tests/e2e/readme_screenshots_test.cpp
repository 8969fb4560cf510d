// The README's screenshots are the game's own: each docs/screenshots/NAME.png is
// the picture that docs/screenshots/NAME.script takes in a headless run on the
// bundled levels, doubled. When the game or its levels change, these tests say
// which picture is out of date (docs/make-screenshots remakes them all).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = VORMLIN_SOURCE_DIR;
const fs::path ScreenshotDir = SourceDir / "docs" / "screenshots";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ScreenshotDir, error)) {
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct TemporaryDirectory {
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "vormlin-screenshot-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    fs::path path;
};

TEST(ReadmeScreenshots, EveryPictureTheReadmeShowsHasItsScript) {
    // Given the README
    const std::string readme = ReadFile(SourceDir / "README.md");
    // A picture is shown as ](docs/screenshots/NAME.png)
    const std::string prefix = "](docs/screenshots/";
    const std::string suffix = ".png)";
    int shown = 0;
    // Then each picture it shows is made by a script of the same name
    for (std::size_t at = readme.find(prefix); at != std::string::npos; at = readme.find(prefix, at + 1)) {
        const std::size_t nameStart = at + prefix.size();
        const std::size_t nameEnd = readme.find(suffix, nameStart);
        if (nameEnd == std::string::npos) break;
        const std::string name = readme.substr(nameStart, nameEnd - nameStart);
        if (name.empty() ||
            name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
                std::string::npos) {
            continue;
        }
        ++shown;
        EXPECT_TRUE(fs::exists(ScreenshotDir / (name + ".script")))
            << name << ".png has no " << name << ".script";
        EXPECT_TRUE(fs::exists(ScreenshotDir / (name + ".png"))) << name << ".png is missing";
    }
    EXPECT_GE(shown, 3);
}

TEST(ReadmeScreenshots, EachPictureIsWhatItsScriptShowsNow) {
    const auto names = ScriptNames();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Given a fresh copy of the bundled levels (and the script's own level index, if any)
        TemporaryDirectory dir;
        ASSERT_FALSE(dir.path.empty());
        for (const auto& entry : fs::directory_iterator(SourceDir / "data")) {
            fs::copy_file(entry.path(), dir.path / entry.path().filename());
        }
        std::vector<std::string> args = {"--headless", "--script",
                                         (ScreenshotDir / (name + ".script")).string()};
        if (fs::exists(ScreenshotDir / (name + ".li"))) {
            fs::copy_file(ScreenshotDir / (name + ".li"), dir.path / (name + ".li"));
            args.push_back("/LI:" + name + ".li");
        }
        // And the words of its NAME.args, such as --edit
        if (fs::exists(ScreenshotDir / (name + ".args"))) {
            std::istringstream words(ReadFile(ScreenshotDir / (name + ".args")));
            for (std::string word; words >> word;) args.push_back(word);
        }
        // When the script is played headless
        testsupport::ProcessOptions options;
        options.program = VORMLIN_BINARY;
        options.args = args;
        options.workingDir = dir.path.string();
        options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        options.timeoutMs = 60000;
        const auto run = testsupport::RunProcess(options);
        ASSERT_EQ(run.exitStatus, 0) << run.Describe();

        // Then the README's picture is its picture, every pixel doubled, in the same colours
        const auto shot = testsupport::ReadPng((dir.path / (name + ".png")).string());
        ASSERT_TRUE(shot.ok) << shot.error;
        const auto kept = testsupport::ReadPng((ScreenshotDir / (name + ".png")).string());
        ASSERT_TRUE(kept.ok) << kept.error;
        ASSERT_TRUE(kept.indexed());
        ASSERT_EQ(kept.widthPx, 2 * shot.widthPx);
        ASSERT_EQ(kept.heightPx, 2 * shot.heightPx);
        EXPECT_EQ(kept.palette, shot.palette) << "run docs/make-screenshots";
        int differing = 0;
        for (int y = 0; y < kept.heightPx; ++y) {
            for (int x = 0; x < kept.widthPx; ++x)
                differing += kept.At(x, y) != shot.At(x / 2, y / 2) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "docs/screenshots/" << name
                                << ".png no longer shows the game: run docs/make-screenshots";
    }
}

}  // namespace
