#include "play/turn.h"

#include <string_view>

#include "console/keys.h"
#include "play/draw.h"
#include "play/effects.h"
#include "play/enemy.h"
#include "play/play_field.h"
#include "play/tiles.h"

namespace play {

namespace {

struct Step {
    float rows = 0;
    float columns = 0;
};

struct MovementKey {
    char lower;
    char upper;
    Step step;
};

// Tested in this order against the key exactly as polled: a key of one
// character, in either case.
constexpr MovementKey MovementKeys[] = {
    {'s', 'S', {1, 0}},
    {'w', 'W', {-1, 0}},
    {'d', 'D', {0, 1}},
    {'a', 'A', {0, -1}},
};

std::optional<Step> StepOf(const std::string& key) {
    if (key.size() != 1) return std::nullopt;
    for (const MovementKey& movement : MovementKeys) {
        if (key[0] == movement.lower || key[0] == movement.upper) return movement.step;
    }
    return std::nullopt;
}

// Whether the key as polled is the one character `lower` or `upper`.
bool IsKey(const std::string& key, char lower, char upper) {
    return key.size() == 1 && (key[0] == lower || key[0] == upper);
}

void DrawHero(Game& game) {
    console::Console& console = game.console;
    const char hero = SymbolOf(TileKind::Hero);
    // A hero outside the grid (a start cell beyond the map) is not drawn.
    const bool placed = PlaceCursor(console, game.state.heroRow, game.state.heroColumn);
    console.SetTextColour(ColourOf(TileKind::Hero));
    if (placed) console.PrintLine(std::string_view(&hero, 1));
}

void MoveHero(GameState& state, Step step) {
    state.heroPrevRow = state.heroRow;
    state.heroPrevColumn = state.heroColumn;
    state.heroRow += step.rows;
    state.heroColumn += step.columns;
}

// The hero's try at one step. Returns how the level ended, if the step ended it.
std::optional<TurnEnd> TryStep(Game& game, Step step) {
    GameState& state = game.state;
    console::Console& console = game.console;
    const float targetRow = state.heroRow + step.rows;
    const float targetColumn = state.heroColumn + step.columns;
    const char shown = CellShows(console, targetRow, targetColumn);
    const std::optional<SoundEffect> sound = HeroSoundOf(shown);
    // Deliberate (quirks: every bump is a turn): a step that is blocked, breaks
    // a barrier or meets the exit too early still lets the enemy move.
    switch (HeroMeetsShown(shown)) {
        case HeroMeets::Floor:
            MoveHero(state, step);
            break;
        case HeroMeets::Blocked:
            break;
        case HeroMeets::Hurts:
            if (sound) PlayEffect(game, *sound);
            state.lives -= 1;
            if (state.lives <= 0) return TurnEnd::OutOfLives;
            BlankCell(console, state.heroRow, state.heroColumn);
            state.heroRow = state.heroStartRow;
            state.heroColumn = state.heroStartColumn;
            break;
        case HeroMeets::Breaks:
            BlankCell(console, targetRow, targetColumn);
            if (sound) PlayEffect(game, *sound);
            break;
        case HeroMeets::Opens:
            if (state.keysHeld > 0) {
                MoveHero(state, step);
                state.keysHeld -= 1;
                if (sound) PlayEffect(game, *sound);
            }
            break;
        case HeroMeets::Exits:
            if (state.starsCollected >= state.starsRequired) return TurnEnd::LevelComplete;
            break;
        case HeroMeets::PicksUp: {
            const Tile& tile = TileOf(*KindOf(shown));
            MoveHero(state, step);
            switch (tile.counts) {
                case Counts::Nothing:
                    break;
                case Counts::Stars:
                    state.starsCollected += 1;
                    break;
                case Counts::Keys:
                    state.keysHeld += 1;
                    break;
            }
            state.score += state.*tile.points;
            if (sound) PlayEffect(game, *sound);
            break;
        }
    }
    DrawHero(game);
    // Deliberate (quirks: the hero's shadow): while the enemy moves, the cell
    // just left still shows the hero.
    MoveEnemy(game);
    return std::nullopt;
}

}  // namespace

std::optional<TurnEnd> TurnPass(Game& game, const std::string& key) {
    GameState& state = game.state;
    if (const auto step = StepOf(key)) {
        if (const auto end = TryStep(game, *step)) return end;
    }
    DrawHero(game);
    // Deliberate (quirks: the trail blanked again): the cell left by the last
    // move is blanked again on every pass until the next move, wiping whatever
    // stands there by then.
    if (state.heroRow != state.heroPrevRow || state.heroColumn != state.heroPrevColumn) {
        BlankCell(game.console, state.heroPrevRow, state.heroPrevColumn);
    }
    if (state.lives <= 0) return TurnEnd::OutOfLives;
    if (key == console::EscapeKey) return TurnEnd::Abandon;
    if (IsKey(key, 'r', 'R')) return TurnEnd::Retry;
    if (game.drawsStatusLines) DrawStatusLine(game);
    return std::nullopt;
}

TurnEnd TurnLoop(Game& game, int* keysPressed) {
    // A pass without a key only draws the hero and the status lines again.
    console::IdleLoop idle(game.console);
    for (;;) {
        const std::string key = game.console.PollKey();
        const auto end = TurnPass(game, key);
        // Escape and a retry are no moves.
        const bool moved = !key.empty() && end != TurnEnd::Abandon && end != TurnEnd::Retry;
        if (keysPressed != nullptr && moved) ++*keysPressed;
        if (end) return *end;
        idle.PassDone();
    }
}

}  // namespace play
