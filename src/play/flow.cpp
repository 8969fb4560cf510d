#include "play/flow.h"

#include <cmath>
#include <string>
#include <string_view>

#include "text/text_helpers.h"
#include "play/draw.h"
#include "play/effects.h"
#include "play/level_files.h"
#include "play/turn.h"

namespace play {

namespace {

constexpr std::string_view LifeBonusText = "  << +1 LIFE BONUS >>  ";
const std::string FortyBlanks(40, ' ');
constexpr float SecondsPerDay = 86400;
// Chosen (quirks: lines cut at the edge): the title line may fill rows 23 and
// 24 but never runs on, since a print past row 24 would scroll the map away.
constexpr std::size_t LongestTitle = 80;

// The clock reading, counted on from `start`.
// Chosen (quirks: pauses past midnight): a reading taken after midnight (when
// the clock starts again at 0) is taken as the day going on. The sum is never
// kept, so it is not rounded to single precision.
double SecondsFrom(float start, float reading) {
    return reading < start ? static_cast<double>(reading) + SecondsPerDay : reading;
}

}  // namespace

float RandomBrightColour(console::Console& console) {
    // Worked out exactly: rounded to single precision, the sum for the draw
    // just below 1 would be 48.
    return static_cast<float>(std::floor(static_cast<double>(console.RandomUnit()) * 16 + 32));
}

namespace {

void LifeBonus(Game& game) {
    console::Console& console = game.console;
    GameState& state = game.state;
    state.lives += 1;
    float stepStart = console.ClockSeconds();
    int n = 1;
    PlayEffect(game, SoundEffect::Bonus);
    console.SetCursor(21, 1);
    console.PrintLine(FortyBlanks);
    // The text grows by one character every tenth of a second, centred anew,
    // ending with the whole text printed once more in another colour. The due
    // times are worked out in each test and never kept, so they are exact.
    do {
        float reading = console.ClockSeconds();
        while (SecondsFrom(stepStart, reading) < static_cast<double>(stepStart) + 0.1f) {
            reading = console.ClockSeconds();
        }
        n += 1;
        stepStart = reading;
        text::PrintCentered(console, 23, RandomBrightColour(console),
                            LifeBonusText.substr(0, static_cast<std::size_t>(n)));
    } while (n <= static_cast<int>(LifeBonusText.size()));
    text::PrintCentered(console, 21, 14, LifeBonusText);
    // No key shortens the hold.
    const float holdStart = console.ClockSeconds();
    while (!(SecondsFrom(holdStart, console.ClockSeconds()) > static_cast<double>(holdStart) + 2)) {
    }
}

// A level's start, with lives left: the wipe, the level file, the map, the title
// line and the start cells, then the opening flash.
void PrepareLevel(Game& game, const LevelStartSteps& steps) {
    console::Console& console = game.console;
    GameState& state = game.state;
    // The first level wipes away the title screen too; later levels keep the
    // title and status lines on rows 23 to 25.
    text::WipeScreen(console, 0, state.levelNumber == 1 ? 199.0f : 175.0f);
    console.SetCursor(23, 1);
    console.PrintLine(FortyBlanks);
    if (steps.readLevelFile) ReadLevelFile(game, state.levelNumber);
    DrawLevel(game);
    std::string title = LevelTitle(state.levelNumber, state.levelName);
    if (title.size() > LongestTitle) title.resize(LongestTitle);
    text::PrintCentered(console, 23, 15, title);
    state.starsCollected = 0;
    state.keysHeld = 0;
    state.heroRow = state.heroStartRow;
    state.heroColumn = state.heroStartColumn;
    state.heroPrevRow = state.heroStartRow;
    state.heroPrevColumn = state.heroStartColumn;
    state.enemyRow = state.enemyStartRow;
    state.enemyColumn = state.enemyStartColumn;
    state.enemyPrevRow = state.enemyStartRow;
    state.enemyPrevColumn = state.enemyStartColumn;
    state.enemyAlive = 1;
    // Marks the start of the level, flashing the hero on its start cell.
    PlayEffect(game, SoundEffect::LevelDone);
}

}  // namespace

std::string LevelTitle(float levelNumber, const std::string& levelName) {
    return "Level" + console::Console::NumberText(levelNumber) + ": " + levelName;
}

void StartLevel(Game& game, LevelEntry entry, const LevelStartSteps& steps) {
    if (entry == LevelEntry::Entered && std::fmod(game.state.levelNumber, 10.0f) == 0) LifeBonus(game);
    PrepareLevel(game, steps);
}

void LevelReward(Game& game) {
    console::Console& console = game.console;
    GameState& state = game.state;
    state.score += state.levelBonus;
    console.FillBox(58, 60, 267, 99, 0);
    text::PrintCentered(console, 9, 14, " + Level Rewards +");
    console.SetTextColour(15);
    console.SetCursor(11, 9);
    console.PrintFormatted("Level Complete: ##### pts", {state.levelBonus}, console::LineEnd::Yes);
    const float keyReward = state.keysHeld * state.remainingKeyPoints;
    console.SetCursor(12, 9);
    console.PrintFormatted("Remaining Keys: ##### pts", {keyReward}, console::LineEnd::Yes);
    // Deliberate (quirks: the bonus that keeps growing): the bonus grows over
    // every game of the run, never reset.
    state.levelBonus += 5;
    state.score += keyReward;
    console.DrawBox(60, 62, 266, 98, 6);
    console.DrawBox(59, 61, 265, 97, 14);
    text::Pause(console, 2);
}

LevelOutcome PlayLevel(Game& game, const LevelData* level) {
    GameState& state = game.state;
    LevelOutcome outcome;
    // One pass for every start of this level, the retries included.
    LevelEntry entry = LevelEntry::Entered;
    for (;;) {
        if (state.lives <= 0) {
            outcome.end = LevelEnd::OutOfLives;
            return outcome;
        }
        if (level != nullptr) state.Level() = *level;
        StartLevel(game, entry, LevelStartSteps{level == nullptr});
        entry = LevelEntry::Retried;
        switch (TurnLoop(game, &outcome.keysPressed)) {
            case TurnEnd::LevelComplete:
                LevelReward(game);
                outcome.end = LevelEnd::Complete;
                return outcome;
            case TurnEnd::Retry:
                // Deliberate (quirks: the retry): a retry costs a life and
                // reads the level anew; keys and stars held are gone, their
                // points stay.
                state.lives -= 1;
                break;
            case TurnEnd::Abandon:
                // Deliberate (quirks: escape gives the game up): straight
                // back to the title, the score not offered to the table.
                outcome.end = LevelEnd::Abandoned;
                return outcome;
            case TurnEnd::OutOfLives:
                outcome.end = LevelEnd::OutOfLives;
                return outcome;
        }
    }
}

GameEnd RunGame(Game& game) {
    GameState& state = game.state;
    // One pass for every level entered.
    for (;;) {
        state.levelNumber += 1;
        if (state.levelNumber > state.levelCount) return GameEnd::Victory;
        switch (PlayLevel(game).end) {
            case LevelEnd::Complete:
                break;
            case LevelEnd::OutOfLives:
                return GameEnd::OutOfLives;
            case LevelEnd::Abandoned:
                return GameEnd::Abandoned;
        }
    }
}

}  // namespace play
