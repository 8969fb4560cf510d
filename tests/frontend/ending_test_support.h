#pragma once
// What the high-score and ending tests share: a game on a test console showing
// the picture, run in a directory of its own (the score file is written there),
// a host that can look at the screen at every keyboard poll, and small readers
// of the screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "play/game.h"
#include "support/test_host.h"

namespace endingtest {

inline const std::string Enter = "\r";
inline const std::string Backspace = "\b";
inline const std::string Escape = "\x1b";
inline const std::string Space = " ";
inline const std::string UpArrow = std::string("\0\x48", 2);

// Calls `onPoll` at every keyboard poll, before the test host moves time on.
class ScreenWatchingHost : public testsupport::TestHost {
public:
    std::function<void(console::Console&)> onPoll;
    void AfterCall(console::Console& console, console::HostCall call, bool idle) override {
        if (call == console::HostCall::KeyPoll && onPoll) onPoll(console);
        TestHost::AfterCall(console, call, idle);
    }
};

inline std::string CellText(const console::Console& console, int row, int first, int length) {
    std::string text;
    for (int column = first; column < first + length; ++column) {
        text += static_cast<char>(console.CellChar(row, column));
    }
    return text;
}

inline int Pixel(const console::Console& console, int xPx, int yPx) {
    return console.Picture()[static_cast<std::size_t>(yPx * console::PictureWidthPx + xPx)];
}

// The one colour of a cell's ink; 0 without ink, -1 for ink of several colours.
inline int InkColour(const console::Console& console, int row, int column) {
    int colour = 0;
    for (int y = 0; y < console::CellSizePx; ++y) {
        for (int x = 0; x < console::CellSizePx; ++x) {
            const int value = Pixel(console, (column - 1) * 8 + x, (row - 1) * 8 + y);
            if (value == 0) continue;
            if (colour != 0 && value != colour) return -1;
            colour = value;
        }
    }
    return colour;
}

class EndingTest : public ::testing::Test {
protected:
    EndingTest() : game(host), console(game.console) {}

    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vormlin-endings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        std::filesystem::current_path(directory_);
        console.SetScreenMode(console::ScreenMode::PictureMode);
        play::SetUpPointValues(game.state);
        game.state.pi = 3.14159f;
        game.state.soundOn = 1;
        play::NewGameReset(game.state);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(directory_);
    }

    // Ten scores, best first, with the names S1 to S10.
    void SetScores(std::initializer_list<float> scores) {
        int place = 1;
        for (const float s : scores) {
            game.scoreTable.Entry(place).entryScore = s;
            game.scoreTable.Entry(place).entryName = 'S' + std::to_string(place);
            ++place;
        }
    }

    // Types the keys one after the other, 10 ms apart, from `fromSeconds` on.
    void TypeKeys(double fromSeconds, const std::vector<std::string>& keys) {
        double at = fromSeconds;
        for (const auto& key : keys) {
            host.TypeAt(at, key);
            at += 0.01;
        }
    }

    double NowSeconds() const { return static_cast<double>(host.nowNs) / 1e9; }

    static std::string FileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScreenWatchingHost host;
    play::Game game;
    console::Console& console;

private:
    std::filesystem::path previous_;
    std::filesystem::path directory_;
};

}  // namespace endingtest
