// The two closing sequences of a game: the failure messages sprayed over the
// screen when the hero is out of lives, and the fireworks, the colour bar and
// "YOU'VE WON!!" after the last level. Both start with the high-score step and
// end on the same prompt, which waits for SPACE.

#include "frontend/endings.h"

#include <cmath>
#include <string>

#include "console/keys.h"
#include "text/text_helpers.h"
#include "play/draw.h"
#include "play/effects.h"
#include "play/flow.h"

namespace frontend {

namespace {

constexpr const char* FailureMessage = " < YOU'VE FAILED! > ";
constexpr const char* VictoryMessage = "YOU'VE WON!!";
constexpr const char* ClosingPrompt = "Press SPACE to go back to the title...";

constexpr int FailureMessageCount = 257;
constexpr int FailurePausePasses = 256;
constexpr int BarPausePasses = 512;

struct Burst {
    float centreX = 0;
    float centreY = 0;
    float radius = 0;
    int points = 0;
};
constexpr Burst Bursts[] = {
    {120, 80, 20, 1024},
    {200, 120, 20, 1024},
    {160, 100, 50, 1536},
};

// Clears row 21 and asks for SPACE there; every other key is read and dropped,
// so keys typed during the animations are used up here.
void ClosingPromptAndWait(console::Console& console) {
    console.SetCursor(21, 1);
    console.PrintLine(std::string(40, ' '));
    console.SetCursor(21, 2);
    console.SetTextColour(15);
    console.PrintLine(ClosingPrompt);
    console::IdleLoop idle(console);
    while (console.PollKey() != console::SpaceKey) {
        idle.PassDone();
    }
}

}  // namespace

CirclePoint RandomCirclePoint(play::Game& game, float cx, float cy, float r) {
    console::Console& console = game.console;
    return console.Trap()
        .Shared([&] {
            // The game's own pi of 3.14159. The angle and the distance are kept,
            // so each is rounded to single precision; the point is worked out
            // from them exactly and only its whole part is kept.
            const auto angle =
                static_cast<float>(static_cast<double>(console.RandomUnit()) * game.state.pi * 2);
            const auto distance = static_cast<float>(static_cast<double>(console.RandomUnit()) * r);
            // Deliberate (quirks: the crowded fireworks): a uniform distance
            // crowds the points toward the centre of the burst.
            CirclePoint point;
            point.x = static_cast<float>(std::floor(std::cos(static_cast<double>(angle)) * distance + cx));
            point.y = static_cast<float>(std::floor(std::sin(static_cast<double>(angle)) * distance + cy));
            return point;
        })
        .value_or(CirclePoint{});
}

void GameOverSequence(play::Game& game) {
    console::Console& console = game.console;
    CheckHighScore(game);
    play::DrawStatusLine(game);
    play::PlayEffect(game, play::SoundEffect::Failure);
    for (int i = 0; i < FailureMessageCount; ++i) {
        // The three values are kept, so each is rounded to single precision.
        const float colour = console.RandomUnit() * 16 + 32;
        const float row = console.RandomUnit() * 20 + 1;
        const float column = console.RandomUnit() * 20 + 1;
        // Deliberate (quirks: the scattered failure messages): the console rounds
        // half to even, so rows and columns 1 and 21 and colours 32 and 48 come up
        // about half as often as the others.
        console.SetCursor(row, column);
        console.SetTextColour(colour);
        // Deliberate (quirks: the scattered failure messages): the messages pile
        // up over the level and the high-score panel.
        console.PrintLine(FailureMessage);
        console.CountingPause(FailurePausePasses);
    }
    ClosingPromptAndWait(console);
}

void VictorySequence(play::Game& game) {
    console::Console& console = game.console;
    CheckHighScore(game);
    play::DrawStatusLine(game);
    text::WipeScreen(console, 0, 175);
    play::PlayEffect(game, play::SoundEffect::Bonus);

    for (const Burst& burst : Bursts) {
        for (int i = 0; i < burst.points; ++i) {
            const CirclePoint point = RandomCirclePoint(game, burst.centreX, burst.centreY, burst.radius);
            console.PlotPixel(point.x, point.y, play::RandomBrightColour(console));
        }
    }

    // The bar grows from the middle outward; its colour climbs by 0.3 a step in
    // single precision and is rounded half to even where it is drawn.
    float colour = 32;
    float left = 160;
    for (int right = 160; right <= 220; ++right) {
        left = left - 1;
        console.DrawLine(static_cast<float>(right), 20, static_cast<float>(right), 34, colour);
        console.DrawLine(left, 20, left, 34, colour);
        colour = colour + 0.3f;
        console.CountingPause(BarPausePasses);
    }
    // Deliberate (quirks: the wide victory panel): the black panel cut out of the
    // bar is one pixel wider on the left and top than the text, so the message
    // sits off centre in it.
    console.DrawBox(111, 23, 207, 31, 0);
    text::PrintCentered(console, 4, 14, VictoryMessage);

    ClosingPromptAndWait(console);
}

}  // namespace frontend
