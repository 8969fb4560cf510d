#include "checker/level_play.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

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
int RowOf(std::size_t at) { return static_cast<int>(at) / console::PictureColumns + 1; }
int ColumnOf(std::size_t at) { return static_cast<int>(at) % console::PictureColumns + 1; }

// The console knows what each cell it printed shows, so a reading costs little.
int ReadCell(const console::Console& console, int row, int column) { return console.CellChar(row, column); }

// The cells a press may print into, each once: those around the hero and the
// enemy before and after it (a step, a barrier broken, a trail blanked) and
// the hero's start cell; nothing when one of the places lies next to the
// edge of the map or the status lines, or beyond.
std::optional<PressedCells> PressedCellsOf(const play::LevelProgress& was, const play::GameState& state) {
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
            return std::nullopt;
        }
    }
    PressedCells cells;
    // The cell itself, above, below, left and right.
    constexpr std::ptrdiff_t Near[5] = {0, -console::PictureColumns, console::PictureColumns, -1, 1};
    // The places mostly overlap: each cell is named once.
    std::bitset<GridCells> named;
    for (const auto& [row, column] : around) {
        const auto place =
            static_cast<std::ptrdiff_t>(CellIndex(static_cast<int>(row), static_cast<int>(column)));
        for (const std::ptrdiff_t near : Near) {
            const auto at = static_cast<std::size_t>(place + near);
            if (named[at]) continue;
            named[at] = true;
            cells.at[cells.count++] = at;
        }
    }
    return cells;
}

// The status lines (rows 24 and 25), which a press prints into too.
constexpr std::size_t StatusLinesFrom = (play::MapRows + 1) * console::PictureColumns;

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
    lastPressed_.reset();
    if (!shownKnown_) {
        ReadCells(shown_);
        shownKnown_ = true;
    }
    console_.SetTextColour(15);
    // Eight cells at a time, most of them alike.
    for (std::size_t from = 0; from < GridCells; from += 8) {
        if (std::memcmp(shown_.data() + from, point.cells.data() + from, 8) == 0) continue;
        // The last cell of the grid is never printed into (above).
        for (std::size_t at = from; at < from + 8 && at + 1 < GridCells; ++at) {
            if (shown_[at] == point.cells[at]) continue;
            const int row = RowOf(at);
            const int column = ColumnOf(at);
            console_.SetCursor(static_cast<float>(row), static_cast<float>(column));
            const char code = static_cast<char>(point.cells[at]);
            console_.PrintText(std::string_view(&code, 1));
            shown_[at] = static_cast<std::uint8_t>(console_.CellChar(row, column));
        }
    }
    console_.SetRandomState(point.randomState);
    game_.state.Progress() = point.progress;
}

LevelPlay::LevelPlay(const LevelPlay& other)
    : host_(other.host_),
      console_(other.console_),
      game_(console_, other.game_),
      origin_(other.origin_),
      shown_(other.shown_),
      shownKnown_(other.shownKnown_),
      lastPressed_(other.lastPressed_),
      lastPressedFrom_(other.lastPressedFrom_) {
    console_.AttachHost(host_);
}

void LevelPlay::LeaveOutEnemy() {
    shownKnown_ = false;
    lastPressed_.reset();
    play::GameState& state = game_.state;
    if (state.enemyAlive != 0) play::BlankCell(console_, state.enemyRow, state.enemyColumn);
    state.enemyAlive = 0;
}

std::optional<play::TurnEnd> LevelPlay::Press(char key) {
    const play::LevelProgress was = game_.state.Progress();
    const auto end = play::TurnPass(game_, std::string(1, key));
    lastPressed_.reset();
    if (!shownKnown_) return end;
    const auto pressed = PressedCellsOf(was, game_.state);
    if (!pressed) {
        shownKnown_ = false;
        return end;
    }
    for (std::size_t i = 0; i < pressed->count; ++i) {
        const std::size_t at = pressed->at[i];
        shown_[at] = static_cast<std::uint8_t>(console_.CellChar(RowOf(at), ColumnOf(at)));
    }
    lastPressed_ = pressed;
    lastPressedFrom_ = was;
    for (std::size_t at = StatusLinesFrom; at < GridCells; ++at) {
        shown_[at] = static_cast<std::uint8_t>(console_.CellChar(RowOf(at), ColumnOf(at)));
    }
    return end;
}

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
    PlayPoint point;
    // Right after a press from `before` its cells have just been read.
    if (lastPressed_ && before.progress == lastPressedFrom_) {
        point.cells = before.cells;
        for (std::size_t i = 0; i < lastPressed_->count; ++i) {
            const std::size_t at = lastPressed_->at[i];
            point.cells[at] = shown_[at];
        }
        point.randomState = console_.RandomState();
        point.progress = game_.state.Progress();
        return point;
    }
    const auto pressed = PressedCellsOf(before.progress, game_.state);
    if (!pressed) return Keep();
    point.cells = before.cells;
    for (std::size_t i = 0; i < pressed->count; ++i) {
        const std::size_t at = pressed->at[i];
        point.cells[at] = static_cast<std::uint8_t>(console_.CellChar(RowOf(at), ColumnOf(at)));
    }
    point.randomState = console_.RandomState();
    point.progress = game_.state.Progress();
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
