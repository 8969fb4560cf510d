#include "checker/level_play.h"

#include <cmath>

#include "text/text_helpers.h"
#include "play/draw.h"
#include "play/effects.h"
#include "play/game_state.h"
#include "play/play_field.h"

namespace checker {

namespace {

// The extra life's animation draws one colour for each of its 23 prints.
constexpr int LifeBonusColourDraws = 23;
// The generator runs through all 2^24 states, so any state it reached from
// the seed is reached again within this many draws.
constexpr std::uint32_t GeneratorPeriod = 1U << 24;
// The title line may fill rows 23 and 24, never more.
constexpr std::size_t LongestTitle = 80;

// Brings the generator to `state` the only way the console allows: seeded as
// at start-up, then drawn from until it gets there.
void RestoreRandomState(console::Console& console, std::uint32_t state) {
    console.SeedRandom(ScriptStartClockSeconds);
    for (std::uint32_t draws = 0; console.RandomState() != state && draws < GeneratorPeriod; ++draws) {
        console.RandomUnit();
    }
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash * 0x100000001b3ULL;
}

std::uint64_t MixFloat(std::uint64_t hash, float value) {
    return Mix(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(value * 16.0f))));
}

}  // namespace

Carried StartOfGame() {
    PlayHost host;
    console::Console console(host);
    console.SeedRandom(ScriptStartClockSeconds);
    play::GameState state;
    play::SetUpPointValues(state);
    play::NewGameReset(state);
    Carried carried;
    carried.randomState = console.RandomState();
    carried.enemyDirection = state.enemyDirection;
    carried.lives = state.lives;
    carried.score = state.score;
    carried.levelBonus = state.levelBonus;
    return carried;
}

std::uint64_t PlayPoint::Fingerprint() const {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < cells.size(); i += 8) {
        std::uint64_t word = 0;
        for (std::size_t j = 0; j < 8 && i + j < cells.size(); ++j) word |= std::uint64_t{cells[i + j]} << (8 * j);
        hash = Mix(hash, word);
    }
    hash = Mix(hash, randomState);
    for (const float value : {heroRow, heroColumn, heroPrevRow, heroPrevColumn, enemyRow, enemyColumn, enemyPrevRow,
                              enemyPrevColumn, enemyDirection, enemyAlive, lives, starsCollected, keysHeld}) {
        hash = MixFloat(hash, value);
    }
    return hash;
}

void LevelPlay::SetUpState(const LevelStart& level) {
    host_ = std::make_unique<PlayHost>();
    console_ = std::make_unique<console::Console>(*host_);
    game_ = std::make_unique<play::Game>(*console_);
    console_->SetScreenMode(console::ScreenMode::PictureMode);
    play::GameState& state = game_->state;
    play::SetUpPointValues(state);
    play::NewGameReset(state);
    // Sound or not, the game plays the same; with it, the level start flashes
    // the hero as the game does.
    state.soundOn = 1;
    state.levelCount = static_cast<float>(level.number);
    state.levelNumber = static_cast<float>(level.number);
    state.levelMap = level.rows;
    state.levelName = level.name;
    state.heroStartRow = level.heroStartRow;
    state.heroStartColumn = level.heroStartColumn;
    state.enemyStartRow = level.enemyStartRow;
    state.enemyStartColumn = level.enemyStartColumn;
    state.starsRequired = level.starsRequired;
}

LevelPlay::LevelPlay(const LevelStart& level, const Carried& carried) {
    SetUpState(level);
    console::Console& console = *console_;
    play::GameState& state = game_->state;
    RestoreRandomState(console, carried.randomState);
    state.enemyDirection = carried.enemyDirection;
    state.lives = carried.lives;
    state.score = carried.score;
    state.levelBonus = carried.levelBonus;
    if (std::fmod(state.levelNumber, 10.0f) == 0) {
        state.lives += 1;
        for (int i = 0; i < LifeBonusColourDraws; ++i) console.RandomUnit();
    }
    // The level start, the wipe left out: it only blanks the screen.
    console.SetCursor(23, 1);
    console.PrintLine(std::string(40, ' '));
    play::DrawLevel(*game_);
    std::string title = "Level" + console::Console::NumberText(state.levelNumber) + ": " + state.levelName;
    if (title.size() > LongestTitle) title.resize(LongestTitle);
    text::PrintCentered(console, 23, 15, title);
    state.starsCollected = 0;
    state.keysHeld = 0;
    state.heroRow = state.heroPrevRow = state.heroStartRow;
    state.heroColumn = state.heroPrevColumn = state.heroStartColumn;
    state.enemyRow = state.enemyPrevRow = state.enemyStartRow;
    state.enemyColumn = state.enemyPrevColumn = state.enemyStartColumn;
    state.enemyAlive = 1;
    play::PlayEffect(*game_, "LEVELDONE");
    play::TurnPass(*game_, "");
}

LevelPlay::LevelPlay(const LevelStart& level, const PlayPoint& point) {
    SetUpState(level);
    console::Console& console = *console_;
    play::GameState& state = game_->state;
    RestoreRandomState(console, point.randomState);
    console.SetTextColour(15);
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            const std::uint8_t code = point.cells[static_cast<std::size_t>((row - 1) * console::PictureColumns +
                                                                           column - 1)];
            // The last cell of the grid is never printed into: the cursor
            // would run past the grid's end and scroll it.
            if (code == ' ' || (row == console::ScreenRows && column == console::PictureColumns)) continue;
            console.SetCursor(static_cast<float>(row), static_cast<float>(column));
            const char text[] = {static_cast<char>(code), '\0'};
            console.PrintText(text);
        }
    }
    state.heroRow = point.heroRow;
    state.heroColumn = point.heroColumn;
    state.heroPrevRow = point.heroPrevRow;
    state.heroPrevColumn = point.heroPrevColumn;
    state.enemyRow = point.enemyRow;
    state.enemyColumn = point.enemyColumn;
    state.enemyPrevRow = point.enemyPrevRow;
    state.enemyPrevColumn = point.enemyPrevColumn;
    state.enemyDirection = point.enemyDirection;
    state.enemyAlive = point.enemyAlive;
    state.lives = point.lives;
    state.score = point.score;
    state.starsCollected = point.starsCollected;
    state.keysHeld = point.keysHeld;
    state.levelBonus = point.levelBonus;
}

void LevelPlay::LeaveOutEnemy() {
    play::GameState& state = game_->state;
    if (state.enemyAlive != 0) play::BlankCell(*console_, state.enemyRow, state.enemyColumn);
    state.enemyAlive = 0;
}

std::optional<play::TurnEnd> LevelPlay::Press(char key) { return play::TurnPass(*game_, std::string(1, key)); }

PlayPoint LevelPlay::Keep() const {
    PlayPoint point;
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            point.cells[static_cast<std::size_t>((row - 1) * console::PictureColumns + column - 1)] =
                static_cast<std::uint8_t>(console_->CellChar(row, column));
        }
    }
    KeepState(point);
    return point;
}

PlayPoint LevelPlay::Keep(const PlayPoint& before) const {
    const play::GameState& state = game_->state;
    const std::array<std::pair<float, float>, 9> around = {{{before.heroRow, before.heroColumn},
                                                             {before.heroPrevRow, before.heroPrevColumn},
                                                             {before.enemyRow, before.enemyColumn},
                                                             {before.enemyPrevRow, before.enemyPrevColumn},
                                                             {state.heroRow, state.heroColumn},
                                                             {state.heroPrevRow, state.heroPrevColumn},
                                                             {state.enemyRow, state.enemyColumn},
                                                             {state.enemyPrevRow, state.enemyPrevColumn},
                                                             {state.heroStartRow, state.heroStartColumn}}};
    for (const auto& [row, column] : around) {
        if (!(row >= 2 && row <= play::MapRows - 2 && column >= 2 && column <= console::PictureColumns - 1)) {
            return Keep();
        }
    }
    PlayPoint point;
    point.cells = before.cells;
    constexpr int Near[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& [row, column] : around) {
        for (const auto& near : Near) {
            const int r = static_cast<int>(row) + near[0];
            const int c = static_cast<int>(column) + near[1];
            point.cells[static_cast<std::size_t>((r - 1) * console::PictureColumns + c - 1)] =
                static_cast<std::uint8_t>(console_->CellChar(r, c));
        }
    }
    KeepState(point);
    return point;
}

void LevelPlay::KeepState(PlayPoint& point) const {
    const play::GameState& state = game_->state;
    point.randomState = console_->RandomState();
    point.heroRow = state.heroRow;
    point.heroColumn = state.heroColumn;
    point.heroPrevRow = state.heroPrevRow;
    point.heroPrevColumn = state.heroPrevColumn;
    point.enemyRow = state.enemyRow;
    point.enemyColumn = state.enemyColumn;
    point.enemyPrevRow = state.enemyPrevRow;
    point.enemyPrevColumn = state.enemyPrevColumn;
    point.enemyDirection = state.enemyDirection;
    point.enemyAlive = state.enemyAlive;
    point.lives = state.lives;
    point.score = state.score;
    point.starsCollected = state.starsCollected;
    point.keysHeld = state.keysHeld;
    point.levelBonus = state.levelBonus;
}

char LevelPlay::Shows(int row, int column) {
    return play::CellShows(*console_, static_cast<float>(row), static_cast<float>(column));
}

Carried LevelPlay::AfterCompletion() const {
    const play::GameState& state = game_->state;
    Carried carried;
    carried.randomState = console_->RandomState();
    carried.enemyDirection = state.enemyDirection;
    carried.lives = state.lives;
    carried.score = state.score + state.levelBonus + state.keysHeld * state.remainingKeyPoints;
    carried.levelBonus = state.levelBonus + 5;
    return carried;
}

}  // namespace checker
