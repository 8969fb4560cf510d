#include "checker/level_play.h"

#include <algorithm>
#include <atomic>
#include <bit>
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

// A game number in sixteenths, as a fingerprint takes it.
std::uint32_t Sixteenths(float value) {
    // Mostly whole numbers, taken at once.
    const float sixteenths = value * 16.0f;
    int whole = 0;
    const std::int64_t rounded = console::IsWhole(sixteenths, whole) ? whole : std::lround(sixteenths);
    return static_cast<std::uint32_t>(rounded);
}

// Two game numbers stirred into a fingerprint at once.
std::uint64_t MixFloats(std::uint64_t hash, float first, float second) {
    return Mix(hash, std::uint64_t{Sixteenths(first)} << 32 | Sixteenths(second));
}

std::size_t CellIndex(int row, int column) {
    return static_cast<std::size_t>((row - 1) * console::PictureColumns + column - 1);
}
// The row and the column of each cell of the grid, looked up rather than divided out.
struct CellPlaces {
    std::array<std::uint8_t, GridCells> row{};
    std::array<std::uint8_t, GridCells> column{};
    constexpr CellPlaces() {
        for (std::size_t at = 0; at < GridCells; ++at) {
            row[at] = static_cast<std::uint8_t>(at / console::PictureColumns + 1);
            column[at] = static_cast<std::uint8_t>(at % console::PictureColumns + 1);
        }
    }
};
constexpr CellPlaces Places;
int RowOf(std::size_t at) { return Places.row[at]; }
int ColumnOf(std::size_t at) { return Places.column[at]; }

// The console knows what each cell it printed shows, so a reading costs little.
int ReadCell(const console::Console& console, int row, int column) { return console.CellChar(row, column); }

// The cells a press may print into, each once: those around the hero and the
// enemy before and after it (a step, a barrier broken, a trail blanked) and
// the hero's start cell; nothing when one of the places lies next to the
// edge of the map or the status lines, or beyond.
std::optional<PressedCells> PressedCellsOf(const play::LevelProgress& was, const play::GameState& state) {
    // The places mostly overlap: the cells are marked a row at a time, each once.
    std::array<std::uint64_t, console::ScreenRows + 1> marked{};
    int firstRow = console::ScreenRows;
    int lastRow = 1;
    auto mark = [&](float row, float column) {
        if (!(row >= 2 && row <= play::MapRows - 2 && column >= 2 && column <= console::PictureColumns - 1)) {
            return false;
        }
        const int r = static_cast<int>(row);
        const std::uint64_t bit = std::uint64_t{1} << static_cast<int>(column);
        marked[static_cast<std::size_t>(r - 1)] |= bit;
        marked[static_cast<std::size_t>(r)] |= (bit * 7) >> 1;  // the cell and its left and right
        marked[static_cast<std::size_t>(r + 1)] |= bit;
        firstRow = std::min(firstRow, r - 1);
        lastRow = std::max(lastRow, r + 1);
        return true;
    };
    if (!(mark(was.heroRow, was.heroColumn) && mark(was.heroPrevRow, was.heroPrevColumn) &&
          mark(was.enemyRow, was.enemyColumn) && mark(was.enemyPrevRow, was.enemyPrevColumn) &&
          mark(state.heroRow, state.heroColumn) && mark(state.heroPrevRow, state.heroPrevColumn) &&
          mark(state.enemyRow, state.enemyColumn) && mark(state.enemyPrevRow, state.enemyPrevColumn) &&
          mark(state.heroStartRow, state.heroStartColumn))) {
        return std::nullopt;
    }
    PressedCells cells;
    for (int r = firstRow; r <= lastRow; ++r) {
        const int rowStart = (r - 1) * console::PictureColumns - 1;  // column c is cell rowStart + c
        for (std::uint64_t bits = marked[static_cast<std::size_t>(r)]; bits != 0; bits &= bits - 1) {
            cells.at[cells.count++] = static_cast<std::uint16_t>(rowStart + std::countr_zero(bits));
        }
    }
    return cells;
}

// TakeUp compares the cells a row at a time, and a row eight cells at a time.
constexpr std::size_t Block = console::PictureColumns;
constexpr std::size_t Word = 8;
std::uint64_t WordAt(const std::uint8_t* cells) {
    std::uint64_t word = 0;
    std::memcpy(&word, cells, Word);
    return word;
}
bool SameBlock(const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < Block; i += Word) differ |= WordAt(a + i) ^ WordAt(b + i);
    return differ == 0;
}

// The status lines (rows 24 and 25), which a press prints into too.
constexpr std::size_t StatusLinesFrom = (play::MapRows + 1) * console::PictureColumns;

// A cell's share in a point's fingerprint: shares are summed, so that a
// change of a few cells changes the sum by their shares alone.
std::uint64_t CellShare(std::size_t at, std::uint8_t code) {
    std::uint64_t value = (static_cast<std::uint64_t>(at) << 8 | code) + 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

std::uint64_t MapHashOf(const std::array<std::uint8_t, GridCells>& cells) {
    std::uint64_t sum = 0;
    for (std::size_t at = 0; at < StatusLinesFrom; ++at) sum += CellShare(at, cells[at]);
    return sum;
}

// A number no point kept before has had.
std::uint64_t NewSerial() {
    static std::atomic<std::uint64_t> last = 0;
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Whether the hero and the enemy stand, and stood, so far from the status
// lines that a press reads nothing there: a press reads the cells next to
// the two, and moves each at most one cell.
bool FarFromStatusLines(const play::LevelProgress& progress) {
    constexpr float Farthest = play::MapRows - 2;
    return progress.heroRow <= Farthest && progress.heroPrevRow <= Farthest &&
           progress.enemyRow <= Farthest && progress.enemyPrevRow <= Farthest;
}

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
    std::uint64_t hash = Mix(0xcbf29ce484222325ULL, mapHash);
    hash = Mix(hash, randomState);
    const play::LevelProgress& p = progress;
    // The score follows from the rest of the place, so it is left out.
    hash = MixFloats(hash, p.heroRow, p.heroColumn);
    hash = MixFloats(hash, p.heroPrevRow, p.heroPrevColumn);
    hash = MixFloats(hash, p.enemyRow, p.enemyColumn);
    hash = MixFloats(hash, p.enemyPrevRow, p.enemyPrevColumn);
    hash = MixFloats(hash, p.enemyDirection, p.enemyAlive);
    hash = MixFloats(hash, p.lives, p.starsCollected);
    hash = MixFloats(hash, p.keysHeld, 0);
    return hash;
}

void PlayPoint::Change(std::size_t at, std::uint8_t code) {
    std::uint8_t& cell = cells[at];
    if (cell == code) return;
    if (at < StatusLinesFrom) mapHash += CellShare(at, code) - CellShare(at, cell);
    cell = code;
    serial = 0;
}

LevelPlay::LevelPlay(const LevelStart& level, const Carried& carried) : game_(host_) {
    game_.console.SetScreenMode(console::ScreenMode::PictureMode);
    // Nobody looks at this play: the rules read the cells alone.
    game_.console.SetPictureUnwatched(true);
    game_.console.SetRandomState(carried.randomState);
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
    auto origin = std::make_shared<Origin>(Origin{host_, game_, {}});
    ReadCells(origin->cells);
    origin_ = std::move(origin);
}

LevelPlay::LevelPlay(const LevelPlay& play, const PlayPoint& point)
    : host_(play.origin_->host), game_(play.origin_->game), origin_(play.origin_) {
    game_.console.AttachHost(host_);
    game_.state = play.game_.state;
    game_.scoreTable = play.game_.scoreTable;
    game_.console.SetRandomState(point.randomState);
    game_.console.SetTextColour(15);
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
            game_.console.SetCursor(static_cast<float>(row), static_cast<float>(column));
            const char text[] = {static_cast<char>(code), '\0'};
            game_.console.PrintText(text);
        }
    }
    game_.state.Progress() = point.progress;
}

void LevelPlay::PrintShown(std::size_t at, std::uint8_t code) {
    const int row = RowOf(at);
    const int column = ColumnOf(at);
    game_.console.PrintCharAt(row, column, code);
    shown_[at] = static_cast<std::uint8_t>(game_.console.CellChar(row, column));
}

void LevelPlay::TakeUp(const PlayPoint& point) {
    const bool onePressSince = shownKnown_ && lastPressed_ && pressesSinceTakenUp_ == 1 &&
                               point.serial != 0 && point.serial == takenUpSerial_;
    const bool statusDrawn = statusDrawnSinceTakenUp_;
    takenUpSerial_ = point.serial;
    pressesSinceTakenUp_ = 0;
    statusDrawnSinceTakenUp_ = false;
    game_.console.SetTextColour(15);
    if (onePressSince) {
        // The grid showed the point before the press, which printed only here.
        for (std::size_t i = 0; i < lastPressed_->count; ++i) {
            const std::size_t at = lastPressed_->at[i];
            if (shown_[at] != point.cells[at]) PrintShown(at, point.cells[at]);
        }
        lastPressed_.reset();
        if (statusDrawn) {
            for (std::size_t at = StatusLinesFrom; at + 1 < GridCells; ++at) {
                if (shown_[at] != point.cells[at]) PrintShown(at, point.cells[at]);
            }
        }
        game_.console.SetRandomState(point.randomState);
        game_.state.Progress() = point.progress;
        return;
    }
    lastPressed_.reset();
    if (!shownKnown_) {
        ReadCells(shown_);
        shownKnown_ = true;
    }
    // A row at a time, most of them alike.
    static_assert(GridCells % Block == 0 && Block % Word == 0);
    for (std::size_t row = 0; row < GridCells; row += Block) {
        if (SameBlock(shown_.data() + row, point.cells.data() + row)) continue;
        for (std::size_t from = row; from < row + Block; from += Word) {
            if (WordAt(shown_.data() + from) == WordAt(point.cells.data() + from)) continue;
            // The last cell of the grid is never printed into (above).
            for (std::size_t at = from; at < from + Word && at + 1 < GridCells; ++at) {
                if (shown_[at] != point.cells[at]) PrintShown(at, point.cells[at]);
            }
        }
    }
    game_.console.SetRandomState(point.randomState);
    game_.state.Progress() = point.progress;
}

LevelPlay::LevelPlay(const LevelPlay& other)
    : host_(other.host_),
      game_(other.game_),
      origin_(other.origin_),
      shown_(other.shown_),
      shownKnown_(other.shownKnown_),
      lastPressed_(other.lastPressed_),
      lastPressedFrom_(other.lastPressedFrom_),
      takenUpSerial_(other.takenUpSerial_),
      pressesSinceTakenUp_(other.pressesSinceTakenUp_),
      statusDrawnSinceTakenUp_(other.statusDrawnSinceTakenUp_) {
    game_.console.AttachHost(host_);
}

void LevelPlay::LeaveOutEnemy() {
    shownKnown_ = false;
    lastPressed_.reset();
    play::GameState& state = game_.state;
    if (state.enemyAlive != 0) play::BlankCell(game_.console, state.enemyRow, state.enemyColumn);
    state.enemyAlive = 0;
}

std::optional<play::TurnEnd> LevelPlay::Press(char key) {
    const play::LevelProgress was = game_.state.Progress();
    const bool statusDrawn = !FarFromStatusLines(was);
    game_.drawsStatusLines = statusDrawn;
    ++pressesSinceTakenUp_;
    statusDrawnSinceTakenUp_ = statusDrawnSinceTakenUp_ || statusDrawn;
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
        shown_[at] = static_cast<std::uint8_t>(game_.console.CellChar(RowOf(at), ColumnOf(at)));
    }
    lastPressed_ = pressed;
    lastPressedFrom_ = was;
    if (statusDrawn) {
        for (std::size_t at = StatusLinesFrom; at < GridCells; ++at) {
            shown_[at] = static_cast<std::uint8_t>(game_.console.CellChar(RowOf(at), ColumnOf(at)));
        }
    }
    return end;
}

void LevelPlay::ReadCells(std::array<std::uint8_t, GridCells>& cells) const {
    for (int row = 1; row <= console::ScreenRows; ++row) {
        for (int column = 1; column <= console::PictureColumns; ++column) {
            cells[CellIndex(row, column)] = static_cast<std::uint8_t>(ReadCell(game_.console, row, column));
        }
    }
}

PlayPoint LevelPlay::Keep() const {
    PlayPoint point;
    ReadCells(point.cells);
    point.mapHash = MapHashOf(point.cells);
    point.serial = NewSerial();
    point.randomState = game_.console.RandomState();
    point.progress = game_.state.Progress();
    return point;
}

PlayPoint LevelPlay::Keep(const PlayPoint& before) const {
    PlayPoint point = before;
    if (lastPressed_ && before.progress == lastPressedFrom_) {
        // Right after a press from `before` its cells have just been read.
        for (std::size_t i = 0; i < lastPressed_->count; ++i) {
            const std::size_t at = lastPressed_->at[i];
            point.Change(at, shown_[at]);
        }
    } else if (const auto pressed = PressedCellsOf(before.progress, game_.state)) {
        for (std::size_t i = 0; i < pressed->count; ++i) {
            const std::size_t at = pressed->at[i];
            point.Change(at, static_cast<std::uint8_t>(game_.console.CellChar(RowOf(at), ColumnOf(at))));
        }
    } else {
        ReadCells(point.cells);
        point.mapHash = MapHashOf(point.cells);
    }
    point.serial = NewSerial();
    point.randomState = game_.console.RandomState();
    point.progress = game_.state.Progress();
    return point;
}

char LevelPlay::Shows(int row, int column) {
    return play::CellShows(game_.console, static_cast<float>(row), static_cast<float>(column));
}

Carried LevelPlay::AfterCompletion() const {
    LevelPlay rewarded(*this);
    play::LevelReward(rewarded.game_);
    return {rewarded.game_.state, rewarded.game_.console.RandomState()};
}

}  // namespace checker
