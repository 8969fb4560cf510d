/*
 * Runs a keyboard and pointer editor for level files and for the index file that lists them, drawn
 * on the game's own text screen. Run decides from the target whether one level or a whole index is
 * edited, and first offers a level kept from an unsaved session. Both views are loops that draw,
 * wait in NextEvent, clear the old message and act on the event. Level changes go through a
 * StepMaker; the finished step enters the history, and the level is written to a working copy
 * file. Between polls the level view runs slices of a solvability check, begun anew when the
 * level's text differs from the text last checked.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/game_files.h"
#include "console/keys.h"
#include "editor/history.h"
#include "editor/level_text.h"
#include "editor/verdict.h"
#include "frontend/startup.h"
#include "play/draw.h"
#include "play/flow.h"
#include "play/game.h"
#include "play/level_files.h"
#include "play/play_field.h"
#include "play/tiles.h"
#include "play/turn.h"

namespace editor {

namespace {

using console::PointerAction;
using console::PointerEvent;

// The largest level or index file the editor reads, as the game reads no
// more of one; a larger one cannot be read, and is not overwritten without asking.
constexpr std::size_t MostFileBytes = static_cast<std::size_t>(console::MaxGameFileBytes);
// The list fills rows 3 to 20. DrawSetView and the pointer code of SetView both count from these
// two values, so a press lands on the entry that is drawn under it.
constexpr int ListFirstRow = 3;
constexpr int ListRows = 18;

// The tiles of the palette on row 24, in its order: the floor first.
constexpr std::string_view PaletteTiles = " #~D%Lk*$@&";
// Colours of the editor's own rows.
constexpr float TextColour = 7;
constexpr float BrightColour = 15;
constexpr float HintColour = 11;
constexpr float WarningColour = 12;
constexpr float GoodColour = 10;
constexpr float MarkColour = 14;

// The cast to unsigned char matters for bytes above 127: as negative values they would be outside
// what toupper accepts.
std::string Upper(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// One row of the editor's own text: `text` from `column` on, cut at the
// screen's edge (row 25 stops at column 39, so nothing ever scrolls).
void PrintAt(console::Console& console, int row, int column, float colour, std::string_view text) {
    const int last = row == console::ScreenRows ? console::PictureColumns - 1 : console::PictureColumns;
    // Past the edge there is nothing to print. Without this return a column beyond last + 1 would
    // give a negative length, which as a size_t is huge and would cut nothing.
    if (column > last) return;
    text = text.substr(0, static_cast<std::size_t>(last - column + 1));
    console.SetCursorCell(row, column);
    console.SetTextColour(colour);
    console.PrintText(text);
}

// A whole row: `text` padded with blanks to the edge.
void PrintRow(console::Console& console, int row, float colour, std::string text) {
    // Also cuts a text longer than the row. On row 25 PrintAt stops one column earlier, so the
    // last cell of that row keeps what it had.
    text.resize(console::PictureColumns, ' ');
    PrintAt(console, row, 1, colour, text);
}

float ColourOfTile(char tile) {
    const auto kind = play::KindOf(tile);
    return kind ? play::ColourOf(*kind) : TextColour;
}

// A frame round one cell, over its glyph's edge.
void FrameCell(console::Console& console, int row, int column, float colour) {
    // Cells count from 1 and pixels from 0, and the far corner is the cell's own last pixel. With
    // cells of 8 pixels, column 3 spans x from 16 to 23.
    const float x = static_cast<float>((column - 1) * console::CellSizePx);
    const float y = static_cast<float>((row - 1) * console::CellSizePx);
    console.DrawBox(x, y, x + console::CellSizePx - 1, y + console::CellSizePx - 1, colour);
}

// What the player did: a key, or the pointer.
struct Event {
    // Empty when the event came from the pointer. Callers that only look at the key therefore pass
    // over pointer events without a test of their own.
    std::string key;
    std::optional<PointerEvent> pointer;
};

// The next key or pointer event. `work`, when given, runs between the polls
// (a slice of the live check) and says whether it did any: a pass that did is
// no idle pass, so the host does not rest over it.
Event NextEvent(console::Console& console, const std::function<bool()>& work = {}) {
    console::IdleLoop idle(console);
    for (;;) {
        // Keys are polled before the pointer, and work gets its turn only when both polls came
        // back empty, so input that arrives during a slice is taken right after it.
        std::string key = console.PollKey();
        if (!key.empty()) return Event{std::move(key), std::nullopt};
        if (auto pointer = console.PollPointer()) return Event{{}, pointer};
        if (work && work()) continue;
        idle.PassDone();
    }
}

// Waits `seconds` on the game's clock; true when a key or a press came
// first (it is taken).
bool PauseOrKey(console::Console& console, float seconds) {
    constexpr double SecondsPerDay = 86400;
    const float start = console.ClockSeconds();
    console::IdleLoop idle(console);
    for (;;) {
        // Sums are made in double, because a float near 86400 moves in steps of 1/128 second,
        // coarse beside a wait of 0.15. A wait of 1 second begun at 86399.5 ends when the clock
        // shows 0.5, which counts as 86400.5.
        double now = console.ClockSeconds();
        if (now < start) now += SecondsPerDay;  // past midnight the clock starts again at 0
        if (now >= static_cast<double>(start) + seconds) return false;
        // The time is tested before the input, so a key that arrives after the end is left for the
        // caller's next poll. Drags and releases are taken here but do not end the wait.
        if (!console.PollKey().empty()) return true;
        if (const auto pointer = console.PollPointer(); pointer && pointer->action == PointerAction::Press)
            return true;
        idle.PassDone();
    }
}

// The help pages: every key of the view, one line each.
const char* const LevelHelp[] = {
    "LEVEL VIEW: KEYS",
    "",
    "ARROWS     move the cursor",
    "HOME END   first, last column",
    "PGUP PGDN  first, last row",
    "# ~ D % L  paint wall, barrier, door,",
    "k * $      trap, exit, key, star, coin",
    "SPACE      paint floor (ENTER: at hand)",
    "@ &        hero's, enemy's start cell",
    "M          mark a corner here",
    "N B F      line, box, filled box from",
    "           the mark to the cursor",
    "P          pour: fill the area here",
    "U R        undo, redo",
    "T          edit the title",
    "+ - =      stars asked: more, fewer,",
    "           as many as the map holds",
    "V J        findings; to the next one",
    "W O        the route: trail, play it",
    "G          test play    S save  ESC leave",
    "POINTER: press and drag on the map to",
    "paint; press a tile on row 24 to take",
    "it; press the title to edit it.",
};

const char* const SetHelp[] = {
    "LEVEL SET: KEYS",
    "",
    "UP DOWN    choose a level",
    "ENTER      open it",
    "N          new level (walled) after it",
    "C          copy it (a new file)",
    "DEL        remove it from the index",
    "           (its file stays)",
    "- +        move it up, down",
    "F1 ?       this page",
    "ESC        leave the editor",
    "",
    "POINTER: press a level to choose it,",
    "press it again to open it.",
    "",
    "Every change to the list is saved at",
    "once in the index file.",
};

// The array's length is part of its type, so a page needs no end mark. Lines go to rows 1 and on,
// and row 25 holds the prompt, so a page can have at most 24 lines. The screen is left cleared,
// and the calling view draws itself again on its next pass.
template <std::size_t N>
void ShowHelp(console::Console& console, const char* const (&lines)[N]) {
    console.ClearScreen();
    int row = 1;
    for (const char* line : lines) {
        PrintAt(console, row, 1, row == 1 ? BrightColour : TextColour, line);
        ++row;
    }
    PrintAt(console, console::ScreenRows, 1, HintColour, "ANY KEY OR A PRESS: BACK");
    for (;;) {
        const Event event = NextEvent(console);
        if (!event.key.empty() || (event.pointer && event.pointer->action == PointerAction::Press)) break;
    }
    console.ClearScreen();
}

// The answer to a yes-or-no question on row 25.
bool Ask(console::Console& console, const std::string& question) {
    // Row 25 shows 39 characters, so a question has room for 35 before its Y/N is cut. Pointer
    // events and other keys are dropped, and the loop goes on until Y, N or ESC.
    PrintRow(console, console::ScreenRows, WarningColour, question + " Y/N");
    for (;;) {
        const Event event = NextEvent(console);
        const std::string key = Upper(event.key);
        if (key == "Y") return true;
        if (key == "N" || key == console::EscapeKey) return false;
    }
}

// The cells of a straight line from `from` to `to`, both ends included.
std::vector<Cell> LineCells(Cell from, Cell to) {
    std::vector<Cell> cells;
    // Bresenham's line, in whole numbers: error tells which axis lags behind the ideal line. From
    // (1,1) to (2,4), dr is 1, dc is 3 and error starts at 2; the cells are (1,1), (1,2), (2,3)
    // and (2,4). When both ends are the same cell, that one cell is returned.
    int dr = std::abs(to.row - from.row), dc = std::abs(to.column - from.column);
    const int sr = from.row < to.row ? 1 : -1, sc = from.column < to.column ? 1 : -1;
    int error = dc - dr;
    Cell at = from;
    for (;;) {
        cells.push_back(at);
        if (at == to) break;
        // Taken once before both tests, since the first test changes error. When both tests hold,
        // row and column move together and the step is a diagonal one.
        const int twice = 2 * error;
        if (twice > -dr) {
            error -= dr;
            at.column += sc;
        }
        if (twice < dc) {
            error += dc;
            at.row += sr;
        }
    }
    return cells;
}

// Missing means that the file was not found; Unreadable stands for every other failed read. The
// two are kept apart because a missing file may simply be created, while one that is there may
// hold something.
enum class EntryState { Readable, Missing, Unreadable };

// One line of the set view. The title is filled only for a Readable entry, and may still be empty
// there, which DrawSetView shows as "(no title)".
struct Entry {
    std::string name;
    EntryState state = EntryState::Missing;
    std::string title;
};

// Holds what the two views share: the index entries, the message for row 25, and the check in hand
// with its trail. What belongs to one open level is in a Session, which lives as long as its level
// view. The game, its console and its files are borrowed and must outlive the editor.
class Editor {
public:
    Editor(play::Game& game, const EditOptions& options)
        : console_(game.console), files_(console_.Files()), game_(game), options_(options) {}

    int Run();

private:
    // --- Files ---
    console::FileResult ReadFile(const std::string& name, std::string& bytes) {
        return files_.ReadAll(files_.Find(name), MostFileBytes, bytes);
    }
    // Folds the reasons for a failed write into false. Callers that report a failure set a message
    // and let the user go on, with the level still in memory.
    bool ReplaceFile(const std::string& name, std::string_view bytes) {
        return files_.Replace(files_.Find(name), bytes) == console::FileResult::Done;
    }
    Entry ReadEntry(const std::string& name);
    void ReadIndex();
    bool SaveIndex();
    std::string FreshName();
    // Another index in the directory that lists `name`; empty: none.
    std::string OtherIndexListing(const std::string& name);

    // --- The working copy ---
    struct Session;
    void KeepWorkingCopy(const Session& session);
    void ForgetWorkingCopy();
    bool OfferWorkingCopy();

    // --- The set view ---
    void SetView();
    void DrawSetView();
    // A message lasts until the next event, because both views clear it as soon as NextEvent
    // returns. Of several set before the next draw, the last one is shown.
    void SetMessage(std::string text, float colour = HintColour) {
        message_ = std::move(text);
        messageColour_ = colour;
    }

    // --- The level view ---
    struct Session {
        std::string name;
        // Counts from 1, and is handed to the check and to the game as the level number. A level
        // opened by itself gets 1.
        int number = 1;  // its place in the index
        EditLevel level;
        History history;
        // Set by kept steps, pointer strokes, undo and redo, and cleared only by a successful
        // Save. Undoing all the way back to the saved level therefore still counts as a change.
        bool changed = false;
        bool unreadable = false;  // the file was there but could not be read
        std::vector<std::string> differences;  // what saving writes otherwise than the file holds
        Cell cursor{2, 2};
        // The tile at hand, always one of PaletteTiles: it starts as a wall and is later set only
        // from the palette or from a key found in it. DrawLevelView relies on this to place its
        // frame.
        char tile = '#';
        std::optional<Cell> mark;
        std::optional<Cell> lastPointer;  // where a press or drag last painted
        // The StepMaker paints on this session's own level, so a session must not be moved while a
        // stroke is open. The moves in OfferWorkingCopy and Run happen before any stroke can
        // begin.
        std::optional<StepMaker> stroke;  // a pointer stroke being painted
    };
    void OpenLevel(const std::string& name, int number);
    void LevelView(Session& session);
    void DrawLevelView(Session& session);
    // A change made on the level as one step of its history, kept in the working copy.
    void Change(Session& session, const std::function<void(StepMaker&)>& make);
    void Keep(Session& session, Step step);
    // Ends a pointer stroke: what it painted is one step.
    void EndStroke(Session& session);
    void PlaceStart(StepMaker& maker, Session& session, char glyph);
    void PaintCell(StepMaker& maker, Session& session, Cell cell, char tile);
    bool Save(Session& session);
    bool Leave(Session& session);
    void EditTitle(Session& session);
    void ShowFindings(Session& session);
    void HandlePointer(Session& session, const PointerEvent& pointer);
    // --- The live verdict, the route and test play ---
    // Begins the check anew when the level has changed since the check in hand began.
    void RecheckIfChanged(const Session& session);
    // One slice of the check, and its row drawn; false when none was left.
    bool StepVerdict(const Session& session);
    void DrawVerdictRow(const Session& session);
    void JumpToNextFinding(Session& session);
    void DrawTrail(const Session& session);
    // The game's state for a play of the level in hand from its start.
    void PrepareGame(Session& session);
    void PlayRoute(Session& session);
    void TestPlay(Session& session);

    // Must stay declared above files_, which is initialised from it: members are initialised in
    // the order of their declaration, whatever the order in the constructor's list.
    console::Console& console_;
    console::GameFiles& files_;
    play::Game& game_;
    EditOptions options_;
    std::string indexName_;
    bool editingIndex_ = false;  // the levels are the index's, not one file's
    bool indexExists_ = false;
    std::vector<Entry> entries_;
    int selected_ = 0;
    int listTop_ = 0;
    std::string message_;
    float messageColour_ = HintColour;
    // Filled by OfferWorkingCopy when the user chooses to go on with the level, and emptied again
    // by Run before it opens the level view.
    std::optional<Session> kept_;  // a session offered back from the working copy
    LiveVerdict live_;
    Verdict quick_;                // the findings of the level the check in hand is of
    std::string checked_;          // the level file and its number the check in hand is of
    std::size_t nextFinding_ = 0;  // which place J goes to next
    bool showTrail_ = false;
    // Only the number of moves, used as a sign that the route has changed. -1 makes DrawTrail work
    // the trail out again.
    int trailMoves_ = -1;  // the route the trail was played from
    std::vector<Cell> trail_;
    int spinner_ = 0;
};

// Reads and parses the whole file for the sake of its title. The set view calls it again whenever
// a level view closes, so that the list shows the title as it now is on the disk.
Entry Editor::ReadEntry(const std::string& name) {
    Entry entry;
    entry.name = name;
    std::string bytes;
    const console::FileResult result = ReadFile(name, bytes);
    if (result == console::FileResult::NotFound) {
        entry.state = EntryState::Missing;
    } else if (result != console::FileResult::Done) {
        entry.state = EntryState::Unreadable;
    } else {
        entry.state = EntryState::Readable;
        entry.title = ReadLevelText(bytes).level.title;
    }
    return entry;
}

// An index that is not found gives an empty list without a warning; the heading then says (NEW)
// until the first SaveIndex. Names whose level files are missing stay in the list as entries, so a
// later save keeps them.
void Editor::ReadIndex() {
    entries_.clear();
    std::string bytes;
    const console::FileResult result = ReadFile(indexName_, bytes);
    indexExists_ = result == console::FileResult::Done;
    if (result != console::FileResult::Done) {
        if (result != console::FileResult::NotFound) SetMessage(indexName_ + " cannot be read", WarningColour);
        return;
    }
    // The namespace is needed: inside this class the plain name ReadIndex means the member
    // function, not the type that ReadIndexText returns.
    const editor::ReadIndex read = ReadIndexText(bytes);
    for (const std::string& name : read.names) entries_.push_back(ReadEntry(name));
    if (!read.differences.empty()) SetMessage(read.differences.front(), WarningColour);
}

// Writes the whole list anew, in the order of entries_. On failure it has set its own warning, so
// callers put up their message only when it returns true.
bool Editor::SaveIndex() {
    std::vector<std::string> names;
    for (const Entry& entry : entries_) names.push_back(entry.name);
    if (!ReplaceFile(indexName_, IndexFileText(names))) {
        SetMessage("cannot save " + indexName_, WarningColour);
        return false;
    }
    indexExists_ = true;
    return true;
}

std::string Editor::FreshName() {
    for (int number = 1;; ++number) {
        std::string name = "LEVEL" + std::string(number < 10 ? "0" : "") + std::to_string(number) + ".LEV";
        const bool listed = std::any_of(entries_.begin(), entries_.end(),
                                        [&](const Entry& entry) { return Upper(entry.name) == name; });
        std::string bytes;
        if (!listed && ReadFile(name, bytes) == console::FileResult::NotFound) return name;
    }
}

// Lets Save ask before it writes a level that another index also uses. Index files are known by a
// name ending in .LI, in either case; those that cannot be read are passed over, and the first one
// that lists the level is returned.
std::string Editor::OtherIndexListing(const std::string& name) {
    const std::string path = files_.Find(name);
    for (const std::string& other : files_.NamesInGameDir()) {
        const std::string upper = Upper(other);
        // The length is tested first, as size() - 3 would wrap round to a huge position for a
        // shorter name and compare would throw.
        if (upper.size() < 3 || upper.compare(upper.size() - 3, 3, ".LI") != 0) continue;
        // The index in hand is not another index, even if the directory spells its name
        // differently, hence the comparison by file. When a single level is edited there is no
        // index in hand, and each one that lists the level counts.
        if (editingIndex_ && files_.SameFile(files_.Find(other), files_.Find(indexName_))) continue;
        std::string bytes;
        if (ReadFile(other, bytes) != console::FileResult::Done) continue;
        for (const std::string& listed : ReadIndexText(bytes).names) {
            // Compared as names without regard to case and also as files, so that a level reached
            // under two names is still found.
            if (Upper(listed) == Upper(name) || files_.SameFile(files_.Find(listed), path)) return other;
        }
    }
    return {};
}

// --- The working copy: a marker, the level's file name, its place in the
// index, then the level as its file.

constexpr std::string_view WorkingCopyMarker = "VORMLIN EDITOR WORKING COPY\r\n";

// Written whole after each change, including each pointer event of a stroke, so at most the latest
// change is lost if the program ends early. A failed write only sets a warning and the editing
// goes on.
void Editor::KeepWorkingCopy(const Session& session) {
    std::string copy(WorkingCopyMarker);
    copy += WrittenField(session.name) + "\r\n" + std::to_string(session.number) + "\r\n";
    copy += LevelFileText(session.level);
    if (!ReplaceFile(WorkingCopyName, copy)) SetMessage("cannot keep the working copy", WarningColour);
}

// The file is emptied rather than removed; OfferWorkingCopy takes an empty file to mean that
// nothing was kept.
void Editor::ForgetWorkingCopy() { ReplaceFile(WorkingCopyName, ""); }

// Returns true only with kept_ filled. A file that is absent, empty, without the marker or with a
// broken name or number is passed over in silence. The screen accepts just ENTER, a press or DEL,
// so a kept level cannot be dismissed by some other key.
bool Editor::OfferWorkingCopy() {
    std::string bytes;
    if (ReadFile(WorkingCopyName, bytes) != console::FileResult::Done || bytes.empty()) return false;
    if (bytes.compare(0, WorkingCopyMarker.size(), WorkingCopyMarker) != 0) return false;
    console::TextInput input{bytes.substr(WorkingCopyMarker.size())};
    play::FieldReader reader(input);
    const auto name = reader.ReadText();
    const auto number = reader.ReadNumber();
    if (!name || !number || name->empty()) return false;
    // The reader counts from the start of its own input, which begins after the marker, so the
    // marker's 29 bytes are added back. An offset of 20 means that the level's text begins at byte
    // 49.
    const std::size_t levelAt = WorkingCopyMarker.size() + static_cast<std::size_t>(reader.Position().offset);
    Session session;
    session.name = *name;
    session.number = std::max(1, static_cast<int>(*number));
    session.level = ReadLevelText(std::string_view(bytes).substr(levelAt)).level;
    // What was kept has not been saved to its level file, so Leave must ask about it even if
    // nothing more is changed.
    session.changed = true;

    console_.ClearScreen();
    PrintAt(console_, 2, 1, BrightColour, "AN UNSAVED LEVEL WAS KEPT:");
    PrintAt(console_, 4, 1, MarkColour, session.name);
    PrintAt(console_, 5, 1, TextColour, session.level.title);
    PrintAt(console_, 7, 1, TextColour, "ENTER  open it and go on");
    PrintAt(console_, 8, 1, TextColour, "DEL    forget it");
    for (;;) {
        const Event event = NextEvent(console_);
        if (event.key == console::EnterKey || (event.pointer && event.pointer->action == PointerAction::Press)) {
            // The working copy file stays as it is here. It is emptied only when the level is
            // saved or its changes are given up in Leave, so a second interruption still finds it.
            kept_.emplace(std::move(session));
            console_.ClearScreen();
            return true;
        }
        if (event.key == console::DeleteKey) {
            ForgetWorkingCopy();
            console_.ClearScreen();
            return false;
        }
    }
}

// --- The set view ---

void Editor::DrawSetView() {
    PrintRow(console_, 1, BrightColour, "LEVEL SET " + indexName_ + (indexExists_ ? "" : " (NEW)"));
    PrintRow(console_, 2, TextColour, "");
    const int count = static_cast<int>(entries_.size());
    // Scrolls only as far as the selection needs. With 18 rows and listTop_ at 0, choosing entry
    // 18 (counted from 0) moves listTop_ to 1, and the selection stands on the last row of the
    // list.
    if (selected_ < listTop_) listTop_ = selected_;
    if (selected_ >= listTop_ + ListRows) listTop_ = selected_ - ListRows + 1;
    for (int i = 0; i < ListRows; ++i) {
        const int at = listTop_ + i;
        const int row = ListFirstRow + i;
        if (at >= count) {
            PrintRow(console_, row, TextColour, count == 0 && i == 0 ? "  no levels yet: N makes one" : "");
            continue;
        }
        const Entry& entry = entries_[static_cast<std::size_t>(at)];
        std::string number = std::to_string(at + 1);
        number.insert(0, number.size() < 2 ? 2 - number.size() : 0, ' ');
        std::string line = (at == selected_ ? ">" : " ") + number + " " + entry.name;
        // Lines up the titles from column 18 on, with at least one blank after the name. The
        // marker, a two-place number, a blank and LEVEL07.LEV make 15 characters, which are padded
        // to 17; a longer name pushes its own title to the right.
        line.resize(std::max<std::size_t>(line.size() + 1, 17), ' ');
        float colour = at == selected_ ? MarkColour : TextColour;
        if (entry.state == EntryState::Missing) {
            line += "(missing)";
            colour = WarningColour;
        } else if (entry.state == EntryState::Unreadable) {
            line += "(unreadable)";
            colour = WarningColour;
        } else {
            line += entry.title.empty() ? "(no title)" : entry.title;
        }
        PrintRow(console_, row, colour, line);
    }
    PrintRow(console_, 21, TextColour, "");
    PrintRow(console_, 22, HintColour, "ENTER open  N new  C copy  DEL remove");
    PrintRow(console_, 23, HintColour, "- + move  F1 help  ESC leave");
    PrintRow(console_, 24, TextColour, "");
    PrintRow(console_, 25, messageColour_, message_);
}

void Editor::SetView() {
    console_.ClearScreen();
    for (;;) {
        const int count = static_cast<int>(entries_.size());
        // After the last entry is removed the selection falls back to the new last one. The inner
        // max keeps the upper bound at 0 for an empty list, since clamp needs a bound that is not
        // below the lower one.
        selected_ = std::clamp(selected_, 0, std::max(0, count - 1));
        DrawSetView();
        const Event event = NextEvent(console_);
        const std::string key = Upper(event.key);
        message_.clear();
        if (event.pointer) {
            if (event.pointer->action != PointerAction::Press) continue;
            // Turns the screen row into a place in the list: with listTop_ at 4, a press on row 5
            // means entry 6, counted from 0. Rows outside the list, and empty rows below its last
            // entry, are refused next.
            const int at = listTop_ + event.pointer->row - ListFirstRow;
            if (event.pointer->row < ListFirstRow || event.pointer->row >= ListFirstRow + ListRows || at >= count)
                continue;
            // The first press on an entry only selects it; a press on the entry already selected
            // opens it.
            if (at != selected_) {
                selected_ = at;
                continue;
            }
            OpenLevel(entries_[static_cast<std::size_t>(at)].name, at + 1);
            entries_[static_cast<std::size_t>(at)] = ReadEntry(entries_[static_cast<std::size_t>(at)].name);
            console_.ClearScreen();
            continue;
        }
        if (key == console::EscapeKey) return;
        if (key == console::UpKey) {
            selected_ = std::max(0, selected_ - 1);
        } else if (key == console::DownKey) {
            selected_ = std::min(std::max(0, count - 1), selected_ + 1);
        } else if (key == console::HomeKey) {
            selected_ = 0;
        } else if (key == console::EndKey) {
            selected_ = std::max(0, count - 1);
        } else if (key == console::EnterKey && count > 0) {
            // The reference stays valid across OpenLevel because nothing reached from the level
            // view adds to or removes from entries_.
            Entry& entry = entries_[static_cast<std::size_t>(selected_)];
            OpenLevel(entry.name, selected_ + 1);
            entry = ReadEntry(entry.name);
            console_.ClearScreen();
        } else if (key == "N" || (key == "C" && count > 0)) {
            // New and copy share one path and differ only in the level they write. The level file
            // is written before the list is touched, so a failed write leaves the index without a
            // name that has no file.
            const std::string name = FreshName();
            EditLevel level = WalledTemplate();
            if (key == "C") {
                std::string bytes;
                const Entry& from = entries_[static_cast<std::size_t>(selected_)];
                if (from.state != EntryState::Readable || ReadFile(from.name, bytes) != console::FileResult::Done) {
                    SetMessage(from.name + " cannot be read to copy", WarningColour);
                    continue;
                }
                // A copy is parsed and written out again rather than taken byte for byte, so it
                // has the form that LevelFileText gives.
                level = ReadLevelText(bytes).level;
            }
            if (!ReplaceFile(name, LevelFileText(level))) {
                SetMessage("cannot write " + name, WarningColour);
                continue;
            }
            // The new entry goes right after the selected one and becomes the selection. An empty
            // list has no selected entry to follow, so it goes first.
            const int at = count == 0 ? 0 : selected_ + 1;
            entries_.insert(entries_.begin() + at, ReadEntry(name));
            selected_ = at;
            if (SaveIndex()) SetMessage((key == "N" ? "new level " : "copied to ") + name);
        } else if (key == console::DeleteKey && count > 0) {
            // Copied out, because the entry is gone by the time the message names it.
            const std::string name = entries_[static_cast<std::size_t>(selected_)].name;
            if (!Ask(console_, "Remove " + name + "?")) continue;
            entries_.erase(entries_.begin() + selected_);
            if (SaveIndex()) SetMessage(name + " removed; its file stays");
        } else if ((key == "-" && selected_ > 0) || (key == "+" && selected_ + 1 < count)) {
            const int to = key == "-" ? selected_ - 1 : selected_ + 1;
            std::swap(entries_[static_cast<std::size_t>(selected_)], entries_[static_cast<std::size_t>(to)]);
            // The selection follows the moved entry, so that repeated presses carry the same level
            // along the list.
            selected_ = to;
            SaveIndex();
        } else if (key == console::FunctionKeys[0] || key == "?") {
            ShowHelp(console_, SetHelp);
        }
    }
}

// --- The level view ---

void Editor::OpenLevel(const std::string& name, int number) {
    Session session;
    session.name = name;
    session.number = number;
    std::string bytes;
    const console::FileResult result = ReadFile(name, bytes);
    if (result == console::FileResult::Done) {
        ReadLevel read = ReadLevelText(bytes);
        session.level = std::move(read.level);
        session.differences = std::move(read.differences);
        if (!session.differences.empty()) SetMessage(session.differences.front(), WarningColour);
    } else {
        // A file that is missing or unreadable opens as the walled template with changed still
        // false, so leaving at once writes nothing. An unreadable one is marked, which makes Save
        // ask before it replaces the file.
        session.level = WalledTemplate();
        session.unreadable = result != console::FileResult::NotFound;
        SetMessage(session.unreadable ? name + " cannot be read: a new level" : name + " is new",
                   WarningColour);
    }
    session.cursor = session.level.hero;
    LevelView(session);
}

// The one way in for key edits and the title. An open stroke is ended first, so that it becomes an
// earlier step of its own and two makers never work on the level together. The given function must
// change the level through its maker, which is where the step comes from.
void Editor::Change(Session& session, const std::function<void(StepMaker&)>& make) {
    EndStroke(session);
    StepMaker maker(session.level);
    make(maker);
    Keep(session, maker.Finish());
}

void Editor::Keep(Session& session, Step step) {
    // A step without any change is dropped here, so it adds nothing to undo and does not mark the
    // level as changed.
    if (step.Empty()) return;
    session.history.Keep(std::move(step));
    session.changed = true;
    KeepWorkingCopy(session);
}

// Does nothing without an open stroke, so it can be called ahead of other work at no cost.
// Forgetting lastPointer keeps the next stroke from being joined to this one by a line.
void Editor::EndStroke(Session& session) {
    if (!session.stroke) return;
    Step step = session.stroke->Finish();
    session.stroke.reset();
    session.lastPointer.reset();
    Keep(session, std::move(step));
}

void Editor::PaintCell(StepMaker& maker, Session& session, Cell cell, char tile) {
    if (tile == '@' || tile == '&') {
        // PlaceStart puts the start at the cursor, so the cursor has to be on the cell first.
        session.cursor = cell;
        PlaceStart(maker, session, tile);
        return;
    }
    maker.Paint(cell, tile);
}

void Editor::PlaceStart(StepMaker& maker, Session& session, char glyph) {
    EditLevel& level = maker.Level();
    Cell& start = glyph == '@' ? level.hero : level.enemy;
    // The old glyph is wiped only if it is still there; a tile painted over the old start cell is
    // left alone. With the hero at (2,2) and the cursor at (5,7), (2,2) becomes floor and (5,7)
    // becomes both the start and the cell with the glyph.
    if (level.At(start) == glyph && start != session.cursor) maker.Paint(start, ' ');
    start = session.cursor;
    maker.Paint(start, glyph);
}

void Editor::HandlePointer(Session& session, const PointerEvent& pointer) {
    const Cell cell{pointer.row, pointer.column};
    if (pointer.action == PointerAction::Release) {
        EndStroke(session);
        return;
    }
    if (pointer.row <= MapRows) {
        // A press begins a stroke, a drag paints on along the line from where
        // the pointer was; every cell is in the working copy at once.
        if (pointer.action == PointerAction::Press) EndStroke(session);
        // A drag can arrive without a stroke, for example after a press on the palette that is
        // then drawn up onto the map. It begins one just as a press does.
        if (!session.stroke) session.stroke.emplace(session.level);
        StepMaker& maker = *session.stroke;
        if (session.tile == '@' || session.tile == '&' || !session.lastPointer) {
            PaintCell(maker, session, cell, session.tile);
        } else {
            // Fills in the cells that the pointer crossed between two polls: a drag seen at (5,3)
            // and then at (5,6) paints columns 3 to 6. The start glyphs never come this way, as
            // each has just one cell.
            for (const Cell& along : LineCells(*session.lastPointer, cell)) maker.Paint(along, session.tile);
        }
        session.cursor = cell;
        session.lastPointer = cell;
        // Set here and not left to Keep, which sees the stroke only when it ends, while the
        // working copy already holds its cells.
        session.changed = true;
        KeepWorkingCopy(session);
        return;
    }
    // A drag over the rows below the map neither paints nor ends the stroke. When it returns to
    // the map, the line goes on from the last map cell it touched.
    if (pointer.action != PointerAction::Press) return;
    EndStroke(session);
    if (pointer.row == MapRows + 2 && pointer.column <= static_cast<int>(PaletteTiles.size())) {
        session.tile = PaletteTiles[static_cast<std::size_t>(pointer.column - 1)];
    } else if (pointer.row == MapRows + 1 && pointer.column >= 34) {
        ShowHelp(console_, LevelHelp);
    } else if (pointer.row == MapRows + 1) {
        EditTitle(session);
    }
}

void Editor::DrawLevelView(Session& session) {
    play::GameState& state = game_.state;
    // The game's own drawing shows the map, so the edited level is first put in its state. This
    // happens on each draw and replaces whatever level a test play left there.
    state.Level() = LevelDataOf(session.level);
    play::DrawLevel(game_);
    const EditLevel& level = session.level;
    // The hero stands on its start cell as soon as the level begins, with or
    // without its glyph on the map; the enemy shows only its glyph until it moves.
    if (level.At(level.hero) != '@') PrintAt(console_, level.hero.row, level.hero.column, ColourOfTile('@'), "@");
    // Row 23: the title, and the help key.
    std::string title = level.title.empty() ? "(no title: T)" : level.title;
    title.resize(32, ' ');
    PrintAt(console_, 23, 1, level.title.empty() ? TextColour : BrightColour, title);
    PrintAt(console_, 23, 33, HintColour, " F1 HELP");
    // Row 24: the palette, the cursor's cell, the stars.
    for (std::size_t i = 0; i < PaletteTiles.size(); ++i)
        PrintAt(console_, 24, static_cast<int>(i + 1), ColourOfTile(PaletteTiles[i]), std::string(1, PaletteTiles[i]));
    // Row 24 is divided into fixed columns: palette 1 to 11, cursor cell 12 to 18, stars 19 to 33,
    // change sign 34, mark 35 to 39 and the turning sign at 40. Each text is padded to its full
    // width so that it wipes a longer one from before.
    std::string cellText = " " + std::to_string(session.cursor.row) + "," + std::to_string(session.cursor.column);
    cellText.resize(7, ' ');
    PrintAt(console_, 24, 12, TextColour, cellText);
    const int onMap = level.StarsOnMap();
    const int asked = level.StarsRequired();
    // Reads as stars asked over stars on the map, such as "STARS 3/5". An equals sign after the
    // first number shows that the level sets no number of its own.
    std::string stars = "STARS " + std::to_string(asked) + (level.starsAsked ? "" : "=") + "/" +
                        std::to_string(onMap);
    stars.resize(15, ' ');
    PrintAt(console_, 24, 19, asked > onMap ? WarningColour : ColourOfTile('*'), stars);
    std::string steps = session.changed ? "*" : " ";
    PrintAt(console_, 24, 34, TextColour, steps + (session.mark ? "MARK " : "     "));
    DrawVerdictRow(session);
    if (showTrail_) DrawTrail(session);
    // The frames: the tile at hand, the mark, the cursor.
    const auto inPalette = PaletteTiles.find(session.tile);
    // Frames come last so that they lie over the glyphs, and the cursor's comes after the mark's
    // so that it wins when both are on one cell.
    FrameCell(console_, 24, static_cast<int>(inPalette) + 1, BrightColour);
    if (session.mark) FrameCell(console_, session.mark->row, session.mark->column, MarkColour);
    FrameCell(console_, session.cursor.row, session.cursor.column, BrightColour);
}

// Returns true only when the file was written. Both questions come before the write, and a refusal
// or a failure leaves the changed flag and the working copy as they were, so nothing of the edit
// is lost.
bool Editor::Save(Session& session) {
    if (session.unreadable && !Ask(console_, session.name + " unreadable: overwrite?")) return false;
    const std::string other = OtherIndexListing(session.name);
    if (!other.empty() && !Ask(console_, other + " lists it too: overwrite?")) return false;
    if (!ReplaceFile(session.name, LevelFileText(session.level))) {
        SetMessage("cannot save " + session.name, WarningColour);
        return false;
    }
    session.changed = false;
    session.unreadable = false;
    session.differences.clear();
    ForgetWorkingCopy();
    SetMessage("saved " + session.name, GoodColour);
    return true;
}

// True means that the view may close. Y gives back what Save returns, so a refused overwrite or a
// failed write keeps the user in the level; N drops the changes together with their working copy.
bool Editor::Leave(Session& session) {
    if (!session.changed) return true;
    PrintRow(console_, 25, WarningColour, "Save changes? Y/N, ESC stays");
    for (;;) {
        const std::string key = Upper(NextEvent(console_).key);
        if (key == "Y") return Save(session);
        if (key == "N") {
            ForgetWorkingCopy();
            return true;
        }
        if (key == console::EscapeKey) return false;
    }
}

void Editor::EditTitle(Session& session) {
    // Typing works on a copy, so ESC can leave the level's title as it was.
    std::string title = session.level.title;
    for (;;) {
        std::string shown = "TITLE: " + title + "_";
        // Shows the last 40 characters, so that the end being typed stays in sight. A title of 35
        // characters makes a line of 43, and the first 3 fall off the left.
        PrintRow(console_, 23, BrightColour, shown.substr(shown.size() > 40 ? shown.size() - 40 : 0));
        PrintRow(console_, 25, HintColour, "ENTER keeps it, ESC does not");
        const Event event = NextEvent(console_);
        const std::string& key = event.key;
        if (key == console::EnterKey) break;
        if (key == console::EscapeKey) return;
        if (key == console::BackspaceKey) {
            if (!title.empty()) title.pop_back();
        } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != '"' &&
                   title.size() < MostTitleChars) {
            // Reached only by a single byte from 32 up that is not a double quote, and only while
            // the title is below its limit. Other keys are ignored without a message.
            title += key;
        }
    }
    // Goes through Change, so the title becomes a step of the history and reaches the working copy
    // as painting does.
    Change(session, [&](StepMaker& maker) { maker.Level().title = title; });
}

void Editor::ShowFindings(Session& session) {
    const Verdict verdict = QuickVerdict(session.level, session.number);
    console_.ClearScreen();
    PrintAt(console_, 1, 1, BrightColour, "FINDINGS: " + std::to_string(verdict.errors) + " ERRORS, " +
                                            std::to_string(verdict.warnings) + " WARNINGS");
    int row = 3;
    if (!session.differences.empty()) PrintAt(console_, row++, 1, WarningColour, "SAVING CHANGES THE FILE:");
    for (const std::string& difference : session.differences) {
        if (row < 24) PrintAt(console_, row++, 1, WarningColour, difference);
    }
    for (const VerdictLine& line : verdict.lines) {
        std::string text = (line.cell.row > 0 ? std::to_string(line.cell.row) + "," +
                                                    std::to_string(line.cell.column) + ": "
                                              : std::string()) +
                           line.text;
        // Long findings are broken every 40 characters: one of 95 takes three rows, of 40, 40 and
        // 15. The list stops at row 23, and what does not fit is left out.
        while (!text.empty() && row < 24) {
            PrintAt(console_, row++, 1, line.warning ? MarkColour : TextColour, text.substr(0, 40));
            text = text.size() > 40 ? text.substr(40) : std::string();
        }
        if (row >= 24) break;
    }
    PrintAt(console_, 25, 1, HintColour, "ENTER: to the first  OTHER KEY: back");
    const Event event = NextEvent(console_);
    if (event.key == console::EnterKey) {
        for (const VerdictLine& line : verdict.lines) {
            // A row of 0 marks a finding about no particular cell; those are skipped, and the
            // cursor stays put when no finding names one.
            if (line.cell.row > 0) {
                session.cursor = line.cell;
                break;
            }
        }
    }
    console_.ClearScreen();
}

// Compares the level as its file text, so painting, undo, titles and star counts are all noticed
// without each having to report itself. The number is part of the text because the check is given
// it as well. LevelView calls this before it draws, since the verdict row reads what is set up
// here.
void Editor::RecheckIfChanged(const Session& session) {
    std::string text = LevelFileText(session.level) + std::to_string(session.number);
    if (text == checked_) return;
    // A newer change: the check in hand is dropped, unfinished or not.
    checked_ = std::move(text);
    quick_ = QuickVerdict(session.level, session.number);
    live_.Restart(session.level, session.number);
    nextFinding_ = 0;
    // Without this, a new route with as many moves as the old one would keep the old trail on the
    // map.
    trailMoves_ = -1;
}

// NextEvent takes false as leave to rest, so this must return false once the check has nothing
// left to do. Only the verdict row is drawn here; a trail for a newly found route waits for the
// next full draw.
bool Editor::StepVerdict(const Session& session) {
    if (!live_.Step()) return false;
    spinner_ = (spinner_ + 1) % 4;
    DrawVerdictRow(session);
    return true;
}

void Editor::DrawVerdictRow(const Session& session) {
    // Row 24's last column turns while the check runs.
    PrintAt(console_, 24, 40, HintColour, live_.Running() ? std::string(1, "|/-\\"[spinner_]) : " ");
    if (!message_.empty()) {
        PrintRow(console_, 25, messageColour_, message_);
        return;
    }
    const EditLevel& level = session.level;
    const int onMap = level.StarsOnMap();
    const int asked = level.StarsRequired();
    const Verdict& verdict = quick_;
    // Row 25 has one line, so the gravest matter wins: a pending message, then more stars asked
    // than the map holds, then errors, and only then the route. Two errors and one warning show as
    // "2E 1W: " and the first finding's text, which needs lines not to be empty when there are
    // errors.
    if (asked > onMap) {
        PrintRow(console_, 25, WarningColour,
                 "asks " + std::to_string(asked) + " stars, map has " + std::to_string(onMap));
    } else if (verdict.errors > 0) {
        PrintRow(console_, 25, WarningColour,
                 std::to_string(verdict.errors) + "E " + std::to_string(verdict.warnings) + "W: " +
                     verdict.lines.front().text);
    } else {
        // The findings, if any, are warnings: their count, then the route's verdict.
        const std::string counted = verdict.warnings > 0 ? std::to_string(verdict.warnings) + "W " : "";
        const checker::LevelKnown& known = live_.Known();
        const float colour = !known.done                                     ? HintColour
                             : known.verdict == checker::Verdict::Solvable   ? GoodColour
                             : known.verdict == checker::Verdict::RouteFound ? MarkColour
                                                                             : WarningColour;
        // Warnings colour the row ahead of the route's own colour. The route's text gets what the
        // count leaves free: "2W " takes 3 of the 39 columns, so 36 remain.
        PrintRow(console_, 25, verdict.warnings > 0 ? MarkColour : colour,
                 counted + live_.Text(console::PictureColumns - 1 - counted.size()));
    }
}

void Editor::JumpToNextFinding(Session& session) {
    // Every finding with a cell, then the cell a "not solvable" names.
    std::vector<VerdictLine> places;
    for (const VerdictLine& line : quick_.lines)
        if (line.cell.row > 0) places.push_back(line);
    const checker::LevelKnown& known = live_.Known();
    if (known.done && known.causeRow > 0)
        places.push_back(VerdictLine{true, Cell{known.causeRow, known.causeColumn}, known.reason});
    if (places.empty()) {
        SetMessage("no finding names a cell");
        return;
    }
    // The list is built anew on each call and can gain an entry when the check ends, so the
    // remembered place is brought into range before use. With three places, repeated presses go 0,
    // 1, 2 and back to 0.
    const VerdictLine& line = places[nextFinding_ % places.size()];
    nextFinding_ = (nextFinding_ + 1) % places.size();
    session.cursor = line.cell;
    SetMessage(line.text, line.warning ? MarkColour : HintColour);
}

void Editor::DrawTrail(const Session& session) {
    const std::vector<checker::RouteLeg>& route = live_.Route();
    if (route.empty()) return;
    // The trail is worked out once for a route and then drawn from memory, as this runs on each
    // full draw. A different number of moves tells that the check now has another route.
    if (trailMoves_ != live_.Known().moves) {
        trail_ = RouteTrail(session.level, session.number, route);
        trailMoves_ = live_.Known().moves;
    }
    // A dot in the middle of each cell the hero walks over.
    for (const Cell& cell : trail_) {
        const float x = static_cast<float>((cell.column - 1) * console::CellSizePx);
        const float y = static_cast<float>((cell.row - 1) * console::CellSizePx);
        console_.FillBox(x + 3, y + 3, x + 4, y + 4, GoodColour);
    }
}

// The reset comes first, so that the level number and the map are set over whatever it leaves. The
// game gets its own LevelData made from the session's level, so collected stars or opened doors in
// a play never reach the edited map.
void Editor::PrepareGame(Session& session) {
    EndStroke(session);
    play::GameState& state = game_.state;
    play::NewGameReset(state);
    state.levelNumber = static_cast<float>(session.number);
    state.Level() = LevelDataOf(session.level);
    console_.SetScreenMode(console::ScreenMode::PictureMode);
}

void Editor::PlayRoute(Session& session) {
    const std::vector<checker::RouteLeg> route = live_.Route();
    if (route.empty()) {
        SetMessage(live_.Running() ? "no route found yet" : "no route to play");
        return;
    }
    PrepareGame(session);
    play::StartLevel(game_, play::LevelEntry::Entered, play::LevelStartSteps{false});
    // The route leaves the enemy out, as the check does.
    play::GameState& state = game_.state;
    // The enemy is blanked while the state still says where it stands, and is then marked as not
    // alive for the turns that follow.
    if (state.enemyAlive != 0) play::BlankCell(console_, state.enemyRow, state.enemyColumn);
    state.enemyAlive = 0;
    play::TurnPass(game_, "");
    bool stopped = false;
    bool ended = false;
    for (const checker::RouteLeg& leg : route) {
        for (const char key : leg.keys) {
            // Waits before each key, which sets the pace. A key or press during the wait stops the
            // replay and is not passed to the game. A turn that returns a value has ended the
            // level, so the remaining keys are not played.
            if ((stopped = PauseOrKey(console_, 0.15f))) break;
            if ((ended = play::TurnPass(game_, std::string(1, key)).has_value())) break;
        }
        if (stopped || ended) break;
    }
    // Leaves the final position in view for a second, or until a key or press. A replay that the
    // user stopped goes back at once.
    if (!stopped) PauseOrKey(console_, 1);
    console_.ClearScreen();
    // The opening words take 18 characters, so with at most 20 from the verdict the message fits
    // the 39 columns of row 25.
    SetMessage(stopped ? "the route stopped" : "the route played: " + live_.Text(20));
}

void Editor::TestPlay(Session& session) {
    PrepareGame(session);
    // Passed to PlayLevel by address, so it has to live until the play returns.
    const play::LevelData level = LevelDataOf(session.level);
    const play::LevelOutcome outcome = play::PlayLevel(game_, &level);
    // The editor draws in PictureMode, so the mode is set again here whatever the play ended in.
    console_.SetScreenMode(console::ScreenMode::PictureMode);
    console_.ClearScreen();
    const char* const ended = outcome.end == play::LevelEnd::Complete     ? "complete"
                              : outcome.end == play::LevelEnd::OutOfLives ? "out of lives"
                                                                          : "given up";
    SetMessage("test play " + std::string(ended) + ": " + std::to_string(outcome.keysPressed) + " moves",
               outcome.end == play::LevelEnd::Complete ? GoodColour : HintColour);
}

void Editor::LevelView(Session& session) {
    console_.ClearScreen();
    for (;;) {
        RecheckIfChanged(session);
        DrawLevelView(session);
        // The check advances only while the view waits for input here. Help, questions, title
        // editing and plays wait without this work, so the check stands still meanwhile and goes
        // on afterwards.
        const Event event = NextEvent(console_, [&] { return StepVerdict(session); });
        message_.clear();
        if (event.pointer) {
            HandlePointer(session, *event.pointer);
            continue;
        }
        // A key may come before the pointer is released. Ending the stroke here puts it in the
        // history first, so that U takes back the stroke just painted and not the step before it.
        EndStroke(session);
        const std::string& key = event.key;
        Cell& cursor = session.cursor;
        if (key == console::UpKey) {
            cursor.row = std::max(1, cursor.row - 1);
        } else if (key == console::DownKey) {
            cursor.row = std::min(MapRows, cursor.row + 1);
        } else if (key == console::LeftKey) {
            cursor.column = std::max(1, cursor.column - 1);
        } else if (key == console::RightKey) {
            cursor.column = std::min(MapColumns, cursor.column + 1);
        } else if (key == console::HomeKey) {
            cursor.column = 1;
        } else if (key == console::EndKey) {
            cursor.column = MapColumns;
        } else if (key == console::PageUpKey) {
            cursor.row = 1;
        } else if (key == console::PageDownKey) {
            cursor.row = MapRows;
        } else if (key.size() == 1 && PaletteTiles.find(key[0]) != std::string_view::npos) {
            // Palette keys count in their exact case: D paints a door while d does nothing, unlike
            // the command letters. The tile also becomes the one at hand, so ENTER, lines and
            // pouring use it next.
            session.tile = key[0];
            Change(session, [&](StepMaker& maker) { PaintCell(maker, session, cursor, key[0]); });
        } else if (key == console::EnterKey) {
            Change(session, [&](StepMaker& maker) { PaintCell(maker, session, cursor, session.tile); });
        } else if (key == "m" || key == "M") {
            // M on the marked cell clears the mark; anywhere else it moves the mark to the cursor.
            session.mark = session.mark && *session.mark == cursor ? std::nullopt : std::optional<Cell>(cursor);
        } else if ((key == "n" || key == "N" || key == "b" || key == "B" || key == "f" || key == "F") &&
                   session.mark && session.tile != '@' && session.tile != '&') {
            // Reached only with a mark set and a tile other than the two start glyphs, which have
            // one cell each. Without these the keys do nothing.
            const Cell a = *session.mark, b = cursor;
            const char shape = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
            Change(session, [&](StepMaker& maker) {
                if (shape == 'n') {
                    for (const Cell& cell : LineCells(a, b)) maker.Paint(cell, session.tile);
                    return;
                }
                // The mark may be any corner of the box. With the mark at (5,3) and the cursor at
                // (2,6), rows 2 to 5 and columns 3 to 6 are covered: 16 cells when filled, 12 for
                // the outline.
                for (int r = std::min(a.row, b.row); r <= std::max(a.row, b.row); ++r) {
                    for (int c = std::min(a.column, b.column); c <= std::max(a.column, b.column); ++c) {
                        const bool edge = r == a.row || r == b.row || c == a.column || c == b.column;
                        if (shape == 'f' || edge) maker.Paint(Cell{r, c}, session.tile);
                    }
                }
            });
            session.mark.reset();
        } else if ((key == "p" || key == "P") && session.tile != '@' && session.tile != '&') {
            Change(session, [&](StepMaker& maker) {
                const char from = maker.Level().At(cursor);
                // Needed for the loop to end: if the area already held the tile at hand, painted
                // cells would still match and be visited for ever.
                if (from == session.tile) return;
                std::vector<Cell> todo{cursor};
                while (!todo.empty()) {
                    const Cell cell = todo.back();
                    todo.pop_back();
                    if (cell.row < 1 || cell.row > MapRows || cell.column < 1 || cell.column > MapColumns) continue;
                    // A cell can be put on the list by several neighbours. Once painted it no
                    // longer matches, so later visits stop here. The area spreads up, down and
                    // sideways but not across corners.
                    if (maker.Level().At(cell) != from) continue;
                    maker.Paint(cell, session.tile);
                    todo.push_back({cell.row - 1, cell.column});
                    todo.push_back({cell.row + 1, cell.column});
                    todo.push_back({cell.row, cell.column - 1});
                    todo.push_back({cell.row, cell.column + 1});
                }
            });
        } else if (key == "u" || key == "U") {
            // Undo and redo change the level directly and do not pass through Keep, which would
            // add a new step to the history. The changed flag and the working copy are therefore
            // updated here.
            if (session.history.Undo(session.level)) {
                session.changed = true;
                KeepWorkingCopy(session);
            } else {
                SetMessage("nothing to undo");
            }
        } else if (key == "r" || key == "R") {
            if (session.history.Redo(session.level)) {
                session.changed = true;
                KeepWorkingCopy(session);
            } else {
                SetMessage("nothing to redo");
            }
        } else if (key == "+" || key == "-") {
            const int now = session.level.StarsRequired();
            // Counts from the number now in force, so the first press on a level without its own
            // number fixes one: if 5 are required, + makes it ask for 6.
            const int stars = std::clamp(now + (key == "+" ? 1 : -1), 0, MostStars);
            Change(session, [&](StepMaker& maker) { maker.Level().starsAsked = stars; });
        } else if (key == "=") {
            Change(session, [&](StepMaker& maker) { maker.Level().starsAsked.reset(); });
        } else if (key == "t" || key == "T") {
            EditTitle(session);
        } else if (key == "v" || key == "V") {
            ShowFindings(session);
        } else if (key == "j" || key == "J") {
            JumpToNextFinding(session);
        } else if (key == "w" || key == "W") {
            showTrail_ = !showTrail_;
            // The trail stays switched on even without a route, and is drawn once the check has
            // found one.
            if (showTrail_ && live_.Route().empty()) SetMessage("no route found yet");
        } else if (key == "o" || key == "O") {
            PlayRoute(session);
        } else if (key == "g" || key == "G") {
            TestPlay(session);
        } else if (key == "s" || key == "S") {
            Save(session);
        } else if (key == console::FunctionKeys[0] || key == "?") {
            ShowHelp(console_, LevelHelp);
        } else if (key == console::EscapeKey) {
            if (Leave(session)) return;
        }
    }
}

int Editor::Run() {
    console_.SetScreenMode(console::ScreenMode::PictureMode);
    console_.ClearScreen();
    const frontend::Switches switches = frontend::SearchSwitches(frontend::MakeCommandText(options_.commandText));
    game_.state.levelIndexFile = switches.levelIndexFile;
    game_.state.mapRows = static_cast<float>(MapRows);
    game_.state.soundOn = switches.soundOn;
    play::SetUpPointValues(game_.state);

    std::string target = options_.target;
    bool loneLevel = false;
    if (!target.empty()) {
        std::string bytes;
        // The file is read before its kind is decided. A name ending in .LI is an index even when
        // the file does not exist yet; another name is an index only if its content looks like
        // one. A missing CASTLE.LEV is thus a single new level, and a missing CASTLE.LI a new
        // index.
        const console::FileResult result = ReadFile(target, bytes);
        const std::string upper = Upper(target);
        const bool namedAsIndex = upper.size() >= 3 && upper.compare(upper.size() - 3, 3, ".LI") == 0;
        loneLevel = !namedAsIndex && !(result == console::FileResult::Done && LooksLikeAnIndex(bytes));
    }
    indexName_ = loneLevel || target.empty() ? switches.levelIndexFile : target;
    editingIndex_ = !loneLevel;

    // The kept level is edited first, whatever the target is; when its view closes, the target
    // opens as usual.
    if (OfferWorkingCopy() && kept_) {
        Session session = std::move(*kept_);
        kept_.reset();
        // The file as it is on the disk decides whether saving over it must ask.
        std::string bytes;
        // OpenLevel is not used here because it would load the file in place of the kept level.
        // The file is read only to learn its state, and its content is not used.
        const console::FileResult result = ReadFile(session.name, bytes);
        session.unreadable = result != console::FileResult::Done && result != console::FileResult::NotFound;
        session.cursor = session.level.hero;
        LevelView(session);
    }
    if (loneLevel) {
        OpenLevel(target, 1);
        return 0;
    }
    // Read only after a kept level has been dealt with, so that the list shows what was saved
    // there.
    ReadIndex();
    SetView();
    return 0;
}

}  // namespace

int RunEditor(play::Game& game, const EditOptions& options) {
    Editor editor(game, options);
    return editor.Run();
}

}  // namespace editor
