/*
 * Turns a named effect into a run of tones on the game's console. Ordinary effects look up a short
 * tone list and play it in order, while the level start redraws the hero before each tone, at the
 * cell held in the game state. The sound option gates both paths.
 */
#include "play/effects.h"

#include <array>
#include <cstddef>
#include <span>

#include "play/play_field.h"
#include "play/tiles.h"

namespace play {

namespace {

struct Tone {
    float frequencyHz = 0;
    float lengthTicks = 0;
};

// The array fits the longest effect, the five tones of Failure. Shorter ones leave zeroed entries
// behind, and toneCount keeps those from being played: Star fills two of five, so its count is 2.
struct Tones {
    std::array<Tone, 5> tones{};
    std::size_t toneCount = 0;
};

constexpr Tones TonesOf(SoundEffect effect) {
    switch (effect) {
        case SoundEffect::Star:
            return {{{{650, 1}, {1300, 1}}}, 2};
        case SoundEffect::Key:
            return {{{{500, 1}, {1000, 1}}}, 2};
        case SoundEffect::Door:
            return {{{{350, 1}, {700, 1}}}, 2};
        case SoundEffect::Barrier:
            return {{{{250, 1}, {500, 1}}}, 2};
        case SoundEffect::BonusBlock:
            return {{{{800, 1}, {1400, 1}}}, 2};
        case SoundEffect::PlayerHurt:
            return {{{{100, 1}, {150, 1}, {120, 1}, {160, 1}}}, 4};
        case SoundEffect::EnemyHurt:
            return {{{{100, 1}, {600, 1}, {120, 1}, {650, 1}}}, 4};
        case SoundEffect::Bonus:
            return {{{{800, 2}, {1200, 2}, {900, 2}, {1600, 4}}}, 4};
        case SoundEffect::Failure:
            return {{{{1200, 4}, {800, 4}, {1100, 4}, {700, 4}, {600, 4}}}, 5};
        case SoundEffect::LevelDone:
            break;  // a flash with its tones, below
    }
    // LevelDone ends here with a count of 0, which plays no tones.
    return {};
}

// The start of a level: the hero flashes through five colours, one with each tone.
struct FlashStep {
    float colour = 0;
    Tone tone;
};
constexpr std::array<FlashStep, 5> LevelDoneSteps = {{
    {1, {800, 2}},
    {9, {1200, 2}},
    {5, {900, 2}},
    {13, {1600, 2}},
    {11, {1000, 4}},
}};

}  // namespace

void PlayEffect(Game& game, SoundEffect effect) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        const GameState& state = game.state;
        // With sound off the level-start flash is skipped as well, drawing included.
        if (state.soundOn != 1) return;
        if (effect == SoundEffect::LevelDone) {
            const char hero[] = {SymbolOf(TileKind::Hero), '\0'};
            for (const FlashStep& step : LevelDoneSteps) {
                // Set anew on each pass so that every print lands on the hero's cell. The hero's
                // position must be set before the call, as PrepareLevel does.
                PlaceCursor(console, state.heroRow, state.heroColumn);
                console.SetTextColour(step.colour);
                console.PrintLine(hero);
                console.PlayTone(step.tone.frequencyHz, step.tone.lengthTicks);
            }
            return;
        }
        const Tones tones = TonesOf(effect);
        for (const Tone& tone : std::span(tones.tones).first(tones.toneCount)) {
            console.PlayTone(tone.frequencyHz, tone.lengthTicks);
        }
    });
}

}  // namespace play
