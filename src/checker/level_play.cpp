#include "checker/level_play.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "play/flow.h"
#include "play/play_field.h"

namespace checker {

namespace {

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash * 0x100000001b3ULL;
}

std::uint64_t MixFloat(std::uint64_t hash, float value) {
    return Mix(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(value * 16.0f))));
}

std::size_t CellIndex(int row, int column) {
    return static_cast<std::size_t>((row - 1) * console::PictureColumns + column - 1);
}

// The console knows what each cell it printed shows, so a reading costs little.
int ReadCell(const console::Console& console, int row, int column) { return console.CellChar(row, column); }

}  // namespace

Carried StartOfGame() {
    console::VirtualClockHost host;
    console::Console console(host);
    console.SeedRandom(ScriptStartClockSeconds);
    Carried carried;
    play::SetUpPointValues(carried.state);
    play::NewGameReset(carried.state);
    carried.randomState = console.RandomState();
    return carried;
}

std::uint64_t PlayPoint::Fingerprint() const {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Eight cells a word, the first the lowest byte.
    static_assert(GridCells % 8 == 0);
    for (std::size_t i = 0; i < cells.size(); i += 8) {
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, cells.data() + i, sizeof word);
        } else {
            for (std::size_t j = 0; j < 8; ++j) word |= std::uint64_t{cells[i + j]} << (8 * j);
        }
        hash = Mix(hash, word);
    }
    hash = Mix(hash, randomState);
    const play::LevelProgress& p = progress;
    // The score follows from the rest of the place, so it is left out.
    for (const float value :
         {p.heroRow, p.heroColumn, p.heroPrevRow, p.heroPrevColumn, p.enemyRow, p.enemyColumn, p.enemyPrevRow,
          p.enemyPrevColumn, p.enemyDirection, p.enemyAlive, p.lives, p.starsCollected, p.keysHeld}) {
        hash = MixFloat(hash, value);
    }
    return hash;
}

LevelPlay::LevelPlay(const LevelStart& level, const Carried& carried) : console_(host_), game_(console_) {
    console_.SetScreenMode(console::ScreenMode::PictureMode);
    console_.SetRandomState(carried.randomState);
    play::GameState& state = game_.state;
    state = carried.state;
    state.Level() = level;
    state.levelNumber = static_cast<float>(level.number);
    // Sound or not, the game plays the same; with it, the level start flashes
    // the hero as the game does.
    state.soundOn = 1;
    // The level was read already, by the game's own reader.
    play::StartLevel(game_, play::LevelEntry::Entered, {.readLevelFile = false});
    play::TurnPass(game_, "");
    auto origin = std::make_shared<Origin>(Origin{host_, console_, {}});
    ReadCells(origin->cells);
    origin_ = std::move(origin);
}

LevelPlay::LevelPlay(const LevelPlay& play, const PlayPoint& point)
    : host_(play.origin_->host),
      console_(play.origin_->console),
      game_(console_, play.game_),
      origin_(play.origin_) {
    console_.AttachHost(host_);
    console_.SetRandomState(point.randomState);
    console_.SetTextColour(15);
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            const std::size_t at = CellIndex(row, column);
            const std::uint8_t code = point.cells[at];
            // The last cell of the grid is never printed into: the cursor
            // would run past the grid's end and scroll it.
            if (code == origin_->cells[at] ||
                (row == console::ScreenRows && column == console::PictureColumns)) {
                continue;
            }
            console_.SetCursor(static_cast<float>(row), static_cast<float>(column));
            const char text[] = {static_cast<char>(code), '\0'};
            console_.PrintText(text);
        }
    }
    game_.state.Progress() = point.progress;
}

void LevelPlay::TakeUp(const PlayPoint& point) {
    console_.SetTextColour(15);
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            const std::uint8_t code = point.cells[CellIndex(row, column)];
            // The last cell of the grid is never printed into (above).
            if (ReadCell(console_, row, column) == code ||
                (row == console::ScreenRows && column == console::PictureColumns)) {
                continue;
            }
            console_.SetCursor(static_cast<float>(row), static_cast<float>(column));
            const char text[] = {static_cast<char>(code), '\0'};
            console_.PrintText(text);
        }
    }
    console_.SetRandomState(point.randomState);
    game_.state.Progress() = point.progress;
}

LevelPlay::LevelPlay(const LevelPlay& other)
    : host_(other.host_), console_(other.console_), game_(console_, other.game_), origin_(other.origin_) {
    console_.AttachHost(host_);
}

void LevelPlay::LeaveOutEnemy() {
    play::GameState& state = game_.state;
    if (state.enemyAlive != 0) play::BlankCell(console_, state.enemyRow, state.enemyColumn);
    state.enemyAlive = 0;
}

std::optional<play::TurnEnd> LevelPlay::Press(char key) { return play::TurnPass(game_, std::string(1, key)); }

void LevelPlay::ReadCells(std::array<std::uint8_t, GridCells>& cells) const {
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            cells[CellIndex(row, column)] = static_cast<std::uint8_t>(ReadCell(console_, row, column));
        }
    }
}

PlayPoint LevelPlay::Keep() const {
    PlayPoint point;
    ReadCells(point.cells);
    point.randomState = console_.RandomState();
    point.progress = game_.state.Progress();
    return point;
}

PlayPoint LevelPlay::Keep(const PlayPoint& before) const {
    const play::GameState& state = game_.state;
    const play::LevelProgress& was = before.progress;
    const std::array<std::pair<float, float>, 9> around = {{{was.heroRow, was.heroColumn},
                                                            {was.heroPrevRow, was.heroPrevColumn},
                                                            {was.enemyRow, was.enemyColumn},
                                                            {was.enemyPrevRow, was.enemyPrevColumn},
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
    // The places mostly overlap: each cell is read once.
    std::array<std::size_t, around.size() * 5> read{};
    std::size_t count = 0;
    for (const auto& [row, column] : around) {
        for (const auto& near : Near) {
            const int r = static_cast<int>(row) + near[0];
            const int c = static_cast<int>(column) + near[1];
            const std::size_t at = CellIndex(r, c);
            if (std::find(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(count), at) !=
                read.begin() + static_cast<std::ptrdiff_t>(count)) {
                continue;
            }
            read[count++] = at;
            point.cells[at] = static_cast<std::uint8_t>(ReadCell(console_, r, c));
        }
    }
    point.randomState = console_.RandomState();
    point.progress = state.Progress();
    return point;
}

char LevelPlay::Shows(int row, int column) {
    return play::CellShows(console_, static_cast<float>(row), static_cast<float>(column));
}

Carried LevelPlay::AfterCompletion() const {
    LevelPlay rewarded(*this);
    play::LevelReward(rewarded.game_);
    return {rewarded.game_.state, rewarded.console_.RandomState()};
}

}  // namespace checker
