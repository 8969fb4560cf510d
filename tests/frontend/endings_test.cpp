// The two endings of a game: the random points of the victory's bursts, the
// failure messages, the colour bar and panel of the victory, and the closing
// prompt that only SPACE ends.

#include "frontend/endings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ending_test_support.h"
#include "scores/score_table.h"
#include "support/random_state.h"

namespace {

using endingtest::CellText;
using endingtest::Enter;
using endingtest::InkColour;
using endingtest::Pixel;
using endingtest::Space;

constexpr const char* Prompt = "Press SPACE to go back to the title...";

// ---- RandomCirclePoint

struct Circle {
    float cx, cy, r;
};
constexpr Circle BurstCircles[] = {{120, 80, 20}, {200, 120, 20}, {160, 100, 50}};

class RandomCirclePointTest : public endingtest::EndingTest {};

TEST_F(RandomCirclePointTest, PointsFillTheSquareFromCentreMinusRadiusToCentrePlusRadiusLessOne) {
    for (const Circle c : BurstCircles) {
        float lowX = 1e9f, highX = -1e9f, lowY = 1e9f, highY = -1e9f;
        for (int i = 0; i < 40000; ++i) {
            const frontend::CirclePoint p = frontend::RandomCirclePoint(game, c.cx, c.cy, c.r);
            ASSERT_EQ(p.x, std::floor(p.x));
            ASSERT_EQ(p.y, std::floor(p.y));
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        EXPECT_EQ(lowX, c.cx - c.r);
        EXPECT_EQ(highX, c.cx + c.r - 1);
        EXPECT_EQ(lowY, c.cy - c.r);
        EXPECT_EQ(highY, c.cy + c.r - 1);
    }
}

TEST_F(RandomCirclePointTest, PointsCrowdTowardTheCentre) {
    // A distance drawn evenly from 0 to r puts half the points within r/2 (an
    // even spread over the disc would put a quarter there).
    int inner = 0;
    constexpr int Count = 20000;
    for (int i = 0; i < Count; ++i) {
        const frontend::CirclePoint p = frontend::RandomCirclePoint(game, 160, 100, 50);
        const float dx = p.x + 0.5f - 160, dy = p.y + 0.5f - 100;
        if (dx * dx + dy * dy <= 25.0f * 25.0f) ++inner;
    }
    EXPECT_GT(inner, Count * 45 / 100);
    EXPECT_LT(inner, Count * 55 / 100);
}

TEST_F(RandomCirclePointTest, DrawsTheAngleFirstAndTheDistanceSecondWithTheGamesOwnPi) {
    // Given a pi of 0 in the game state, every angle is 0
    game.state.pi = 0;
    testsupport::TestHost twinHost;
    console::Console twin(twinHost);  // the same generator, untouched
    for (int i = 0; i < 50; ++i) {
        // When a point is drawn
        const frontend::CirclePoint p = frontend::RandomCirclePoint(game, 100, 60, 20);
        // Then it lies on the line to the right of the centre, at the second draw
        twin.RandomUnit();
        const float distance = twin.RandomUnit() * 20.0f;
        EXPECT_EQ(p.y, 60);
        EXPECT_EQ(p.x, std::floor(static_cast<double>(distance) + 100));
    }
}

TEST_F(RandomCirclePointTest, ThePointIsWorkedOutExactlyFromTheKeptAngleAndDistance) {
    // The angle and the distance are kept in single precision; the sums that
    // give x and y are not kept, and in these draws rounding them to single
    // precision would carry them up to the next whole number.
    struct Case {
        std::uint32_t state;  // the generator before the angle's draw
        float x, y;           // the point worked out exactly
        float roundedX, roundedY;
    };
    constexpr Case Cases[] = {
        {285661, 110, 78, 111, 78},   // x = 110.9999964...
        {1089730, 129, 79, 130, 79},  // x = 129.9999994...
        {436971, 116, 86, 116, 87},   // y = 86.9999975...
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.state);
        // Given the generator just before the angle's draw
        testsupport::SetRandomState(console, c.state);
        const float angleUnit = static_cast<float>(testsupport::NextRandomState(c.state)) / 16777216.0f;
        const float distanceUnit =
            static_cast<float>(testsupport::NextRandomState(testsupport::NextRandomState(c.state))) /
            16777216.0f;
        // When a point of the first burst is drawn
        const frontend::CirclePoint p = frontend::RandomCirclePoint(game, 120, 80, 20);
        // Then it is the exact reading, not the one rounded on the way
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        const float angle = angleUnit * game.state.pi * 2.0f;
        const float distance = distanceUnit * 20.0f;
        EXPECT_EQ(std::floor(std::cos(angle) * distance + 120.0f), c.roundedX);
        EXPECT_EQ(std::floor(std::sin(angle) * distance + 80.0f), c.roundedY);
    }
}

// ---- the closing prompt

// Presses SPACE on the first keyboard poll that finds the prompt on the screen,
// and counts the polls from then on.
class EndingSequenceTest : public endingtest::EndingTest {
protected:
    void SetUp() override {
        EndingTest::SetUp();
        host.onPoll = [this](console::Console& c) {
            if (!PromptShown(c)) return;
            if (pollsAtPrompt == 0) {
                promptAtNs = host.nowNs;
                if (pressSpaceAtPrompt) c.TypeKey(Space);
            }
            ++pollsAtPrompt;
        };
    }
    static bool PromptShown(const console::Console& c) { return CellText(c, 21, 2, 38) == Prompt; }

    // A table that no score of these tests enters.
    void SetHighTable() { SetScores({9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900}); }

    bool pressSpaceAtPrompt = true;
    int pollsAtPrompt = 0;
    std::int64_t promptAtNs = -1;
};

TEST_F(EndingSequenceTest, SpacePressedDuringTheFailureMessagesEndsTheFinalWaitAtOnce) {
    // Given a game over with too few points for the table, and an x and a SPACE
    // typed while the messages are still coming
    SetHighTable();
    game.state.score = 40;
    pressSpaceAtPrompt = false;
    TypeKeys(1.0, {"x", Space});
    // When the game-over sequence runs
    frontend::GameOverSequence(game);
    // Then the prompt came after all 257 messages and their pauses
    ASSERT_GE(promptAtNs, 0);
    EXPECT_GT(promptAtNs, 257LL * 256 * console::CountingPassNs);
    // and the waiting x and SPACE were the first two polls at the prompt
    EXPECT_EQ(pollsAtPrompt, 2);
    EXPECT_LT(host.nowNs - promptAtNs, 5'000'000);
    // and the table was saved even though the score did not enter it
    EXPECT_TRUE(std::filesystem::exists(scores::ScoreFileName));
}

TEST_F(EndingSequenceTest, OnlySpaceEndsTheClosingPrompt) {
    SetHighTable();
    pressSpaceAtPrompt = false;
    TypeKeys(20.0, {Enter, endingtest::Escape, "q", endingtest::UpArrow});
    TypeKeys(30.0, {Space});
    frontend::GameOverSequence(game);
    EXPECT_GE(host.nowNs, 30'000'000'000LL);
    EXPECT_LT(host.nowNs, 30'010'000'000LL);
}

TEST_F(EndingSequenceTest, FailureMessagesStayInRowsOneToTwentyOneAndColumnsOneToForty) {
    for (const double seed : {0.0, 1.0, 43210.5, 86399.99}) {
        SCOPED_TRACE(seed);
        // Given a level on the screen with rows 22 and 23 full
        console.ClearScreen();
        console.SeedRandom(seed);
        console.Trap().fileError = 0;
        for (int row = 22; row <= 23; ++row) {
            console.SetCursor(static_cast<float>(row), 1);
            console.SetTextColour(8);
            console.PrintText(std::string(40, '#'));
        }
        SetHighTable();
        pollsAtPrompt = 0;
        // When the game-over sequence runs
        frontend::GameOverSequence(game);
        // Then no message failed to find its place and none reached rows 22 and 23
        EXPECT_EQ(console.Trap().fileError, 0);
        EXPECT_EQ(CellText(console, 22, 1, 40), std::string(40, '#'));
        EXPECT_EQ(CellText(console, 23, 1, 40), std::string(40, '#'));
        // the messages are in the random colours 32 to 48
        int messageCells = 0;
        for (int row = 1; row <= 20; ++row) {
            for (int column = 1; column <= 40; ++column) {
                const int ink = InkColour(console, row, column);
                if (ink == 0) continue;
                ++messageCells;
                EXPECT_GE(ink, 32);
                EXPECT_LE(ink, 48);
            }
        }
        EXPECT_GT(messageCells, 300);
        // and row 21 holds only the prompt, from column 2 in white
        EXPECT_EQ(CellText(console, 21, 1, 40), " " + std::string(Prompt) + " ");
        EXPECT_EQ(InkColour(console, 21, 2), 15);
    }
}

TEST_F(EndingSequenceTest, GameOverStartsWithTheHighScoreStepAndShowsTheNewBestScore) {
    // Given a game over with a new best score
    SetScores({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    game.state.score = 500;
    TypeKeys(0.01, {"A", "N", "N", Enter});
    // When the sequence runs
    frontend::GameOverSequence(game);
    // Then the name went into the table and the file before the messages
    EXPECT_EQ(game.scoreTable.Entry(1).entryName, "ANN");
    scores::ScoreTable saved;
    console::ErrorTrap trap;
    scores::ReadScoreTable(saved, host.files, trap);
    EXPECT_EQ(saved.Entry(1).entryName, "ANN");
    // and the status line's TOP shows it
    EXPECT_EQ(CellText(console, 25, 27, 12), "TOP:     500");
}

// ---- the victory

// The rounded colours of the bar's 61 steps: 32 and 50 twice, 33, 36, 39, 42,
// 45 and 48 four times, the others three times.
std::vector<int> BarColours() {
    std::vector<int> colours = {32, 32};
    for (int c = 33; c <= 49; ++c) {
        const int times = (c - 33) % 3 == 0 ? 4 : 3;
        colours.insert(colours.end(), static_cast<std::size_t>(times), c);
    }
    colours.insert(colours.end(), 2, 50);
    return colours;
}

TEST_F(EndingSequenceTest, VictoryColourBarGrowsFromTheMiddleInRoundedColours) {
    SetHighTable();
    frontend::VictorySequence(game);
    const std::vector<int> expected = BarColours();
    ASSERT_EQ(expected.size(), 61u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int right = 160 + static_cast<int>(i);
        const int left = 159 - static_cast<int>(i);
        for (const int y : {20, 21, 22, 34}) {
            EXPECT_EQ(Pixel(console, right, y), expected[i]) << "step " << i << " y " << y;
            EXPECT_EQ(Pixel(console, left, y), expected[i]) << "step " << i << " y " << y;
        }
    }
    // Nothing beyond its ends, above or below it
    EXPECT_EQ(Pixel(console, 221, 20), 0);
    EXPECT_EQ(Pixel(console, 98, 20), 0);
    EXPECT_EQ(Pixel(console, 160, 19), 0);
    EXPECT_EQ(Pixel(console, 160, 35), 0);
}

TEST_F(EndingSequenceTest, VictoryCutsABlackPanelForItsMessageOutOfTheBar) {
    SetHighTable();
    frontend::VictorySequence(game);
    EXPECT_EQ(CellText(console, 4, 15, 12), "YOU'VE WON!!");
    EXPECT_EQ(InkColour(console, 4, 15), 14);
    // The box's top row and left column are black, one pixel outside the text
    for (int x = 111; x <= 207; ++x) EXPECT_EQ(Pixel(console, x, 23), 0) << x;
    for (int y = 23; y <= 31; ++y) EXPECT_EQ(Pixel(console, 111, y), 0) << y;
    // the bar shows on both sides of the panel
    EXPECT_NE(Pixel(console, 110, 25), 0);
    EXPECT_NE(Pixel(console, 208, 25), 0);
    EXPECT_NE(Pixel(console, 150, 22), 0);
}

TEST_F(EndingSequenceTest, VictoryFireworksStayInTheirBurstsAndSpareTheStatusRows) {
    // Given the last level's title and status lines at the bottom
    SetHighTable();
    game.state.score = 70;
    console.SetCursor(23, 1);
    console.SetTextColour(11);
    console.PrintText("Level 12: The Last Hall");
    // When the victory runs
    frontend::VictorySequence(game);
    // Then the title line and the status lines are still there
    EXPECT_EQ(CellText(console, 23, 1, 23), "Level 12: The Last Hall");
    EXPECT_EQ(CellText(console, 24, 3, 6), "LIVES:");
    EXPECT_EQ(CellText(console, 24, 27, 12), "SCORE:    70");
    // every firework pixel lies in one of the bursts' squares, in colours 32 to 47
    int lit = 0;
    for (int y = 36; y < 160; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int colour = Pixel(console, x, y);
            if (colour == 0) continue;
            ++lit;
            EXPECT_GE(colour, 32);
            EXPECT_LE(colour, 47);
            bool inside = false;
            for (const Circle c : BurstCircles) {
                inside = inside ||
                         (x >= c.cx - c.r && x <= c.cx + c.r - 1 && y >= c.cy - c.r && y <= c.cy + c.r - 1);
            }
            EXPECT_TRUE(inside) << x << ", " << y;
        }
    }
    EXPECT_GT(lit, 1000);
    // and the prompt waits on row 21
    EXPECT_EQ(CellText(console, 21, 1, 40), " " + std::string(Prompt) + " ");
    EXPECT_EQ(pollsAtPrompt, 2);  // the SPACE pressed at the prompt, then nothing more
}

}  // namespace
