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

struct Effect {
    std::string_view name;
    std::array<Tone, 5> tones{};
    std::size_t toneCount = 0;
};

constexpr std::array<Effect, 9> Effects = {{
    {"STAR", {{{650, 1}, {1300, 1}}}, 2},
    {"KEY", {{{500, 1}, {1000, 1}}}, 2},
    {"DOOR", {{{350, 1}, {700, 1}}}, 2},
    {"BARRIER", {{{250, 1}, {500, 1}}}, 2},
    {"BONUSBLOCK", {{{800, 1}, {1400, 1}}}, 2},
    {"PLAYERHURT", {{{100, 1}, {150, 1}, {120, 1}, {160, 1}}}, 4},
    {"ENEMYHURT", {{{100, 1}, {600, 1}, {120, 1}, {650, 1}}}, 4},
    {"BONUS", {{{800, 2}, {1200, 2}, {900, 2}, {1600, 4}}}, 4},
    {"FAILURE", {{{1200, 4}, {800, 4}, {1100, 4}, {700, 4}, {600, 4}}}, 5},
}};

// A name the game never plays sounds like a key.
constexpr Effect UnknownEffect = {"", {{{500, 1}, {1000, 1}}}, 2};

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

const Effect& EffectNamed(std::string_view name) {
    for (const Effect& effect : Effects) {
        if (effect.name == name) return effect;
    }
    return UnknownEffect;
}

}  // namespace

void PlayEffect(Game& game, std::string_view name) {
    console::Console& console = game.console;
    console.Trap().Shared([&] {
        const GameState& state = game.state;
        if (state.soundOn != 1) return;
        if (name == "LEVELDONE") {
            const char hero[] = {SymbolOf(TileKind::Hero), '\0'};
            for (const FlashStep& step : LevelDoneSteps) {
                PlaceCursor(console, state.heroRow, state.heroColumn);
                console.SetTextColour(step.colour);
                console.PrintLine(hero);
                console.PlayTone(step.tone.frequencyHz, step.tone.lengthTicks);
            }
            return;
        }
        const Effect& effect = EffectNamed(name);
        for (const Tone& tone : std::span(effect.tones).first(effect.toneCount)) {
            console.PlayTone(tone.frequencyHz, tone.lengthTicks);
        }
    });
}

}  // namespace play
