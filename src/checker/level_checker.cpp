/*
 * Checks a list of files for the command line and reports on each, then writes the totals and, if
 * asked, a table of par and a solution script. RunCheck builds one Checker, passes it the paths in
 * order and writes the script last. CheckFile tells an index from a level file by the first field,
 * and both ways lead to CheckLevelContent, which scans the file, checks its map, searches a route
 * and hands a found one to PlayThrough. All levels share one deadline, the totals and the state
 * carried from one level to the next. The first file read as an index or a level fills the
 * script's plan.
 */
#include "checker/level_checker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>

#include "checker/game_reader.h"
#include "checker/index_check.h"
#include "checker/level_scan.h"
#include "checker/map_check.h"
#include "checker/report.h"
#include "checker/route_repair.h"
#include "checker/route_search.h"
#include "checker/solution_script.h"
#include "console/console.h"
#include "console/game_files.h"
#include "console/shown_text.h"

namespace checker {

namespace {

// What the game reads of a file at most; a larger file is no level.
constexpr std::size_t MaxFileBytes = console::MaxGameFileBytes;
// An index's first field is a count: a short number. A map row is about 40
// characters of tiles.
constexpr std::size_t LongestCountField = 20;
// Longer than any check is ever meant to take (about three years), and short
// enough for the clock to count.
constexpr double MostCheckSeconds = 1e8;

// The level counts need not add up to the files: an index counts as a file but not as a level, and
// a listed level that does not open, cannot be read or ends its lines in LF alone is in none of
// the four level counts.
struct Totals {
    int files = 0;
    int errors = 0;
    int warnings = 0;
    int solvable = 0;
    int notSolvable = 0;
    int unknown = 0;
    int unchecked = 0;  // levels the check's time ran out before
};

// The one finding of a file whose lines end in LF alone: nothing else in it
// is read as meant, so nothing else is said.
const char* const UnixLineEndsText =
    "the lines of this file end in LF alone (Unix line ends), and the game ends a line only at CR LF: "
    "every field runs on across the lines, so nothing in the file is read as meant and nothing else is "
    "checked; save it with CR LF line ends (vormlin --check --fix-line-ends FILE does it)";

// One level's line in the table of par: the fewest moves found, and whether
// they are the fewest there are.
struct ParLine {
    int number = 0;
    std::string file;
    std::string title;
    int moves = -1;  // -1: no route
    int stars = -1;  // -1: not known
    std::string found;
};

// "300", "2.5", "0.25": seconds as a maker would type them.
std::string SecondsShown(double seconds) {
    // The stream's default format drops trailing zeros, so 300.0 gives 300, and it keeps six
    // significant digits, so the cap of 1e8 shows as 1e+08.
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// A table cell of Markdown: a bar in the text would end the cell.
std::string CellText(const std::string& text) {
    std::string cell;
    for (const char c : text) {
        if (c == '|') cell += '\\';
        cell += c;
    }
    return cell;
}

// Missing stands for every failure except size, so a file that exists but cannot be opened is
// Missing too.
enum class ReadResult { Read, Missing, TooLarge };

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The form of equal with both ends given makes names of different length unequal instead of
    // reading past the shorter one. The casts are needed because tolower is undefined for negative
    // char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Sets `why` only along with Missing. For TooLarge it stays as it was, and the callers word that
// case themselves.
ReadResult ReadWholeFile(console::GameFiles& files, const std::string& path, std::string& content,
                         std::string& why) {
    switch (files.ReadAll(path, MaxFileBytes, content)) {
        case console::FileResult::Done:
            return ReadResult::Read;
        case console::FileResult::TooLarge:
            return ReadResult::TooLarge;
        case console::FileResult::NotFound:
            why = "no such file";
            return ReadResult::Missing;
        case console::FileResult::NotPlainFile:
            why = "not a plain file";
            return ReadResult::Missing;
        default:
            why = "it cannot be opened or read";
            return ReadResult::Missing;
    }
}

// An index begins with its level count; a level file with a map row.
bool LooksLikeIndex(const std::string& content, std::optional<std::string>& firstField) {
    console::TextInput in(content);
    play::FieldReader reader(in);
    const auto field = reader.ReadTextField();
    // `firstField` stays empty here, and that is how CheckFile tells a file without any field from
    // one that starts with a map row, as both return false.
    if (!field) return false;
    firstField = field->text;
    // A full map row of 40 characters is turned down here whatever it begins with, so a row that
    // starts with digits is not taken for a count.
    if (field->text.size() > LongestCountField) return false;
    return console::ReadDecimalNumber(field->text).kind != console::DecimalNumber::Kind::NotANumber;
}

// Keys, doors and barriers are counted from the legs of the route, while the stars are the number
// the field asks for. Kinds that do not occur are left out: 12 stars, 2 keys and no doors or
// barriers give "12 stars, 2 keys".
std::string RouteSummary(const PlayField& field, const SearchOutcome& outcome) {
    int keys = 0;
    int doors = 0;
    int barriers = 0;
    for (const RouteLeg& leg : outcome.legs) {
        if (leg.goal == LegGoal::Key) ++keys;
        if (leg.goal == LegGoal::Door) ++doors;
        if (leg.goal == LegGoal::Barrier) ++barriers;
    }
    std::string text = Counted(field.starsNeeded, "star");
    if (keys > 0) text += ", " + Counted(keys, "key");
    if (doors > 0) text += ", " + Counted(doors, "door");
    if (barriers > 0) text += ", " + Counted(barriers, "barrier");
    return text;
}

// Keeps references to the file set and both streams, so these must outlive it. One object serves
// one run: its clock starts in the constructor, and its totals grow with each file.
class Checker {
public:
    // Zero, negative or NaN seconds all become 0, which puts the deadline at the present moment,
    // so routes are no longer searched. The cap keeps the conversion to clock ticks in range: 1e8
    // seconds are 1e17 nanoseconds, below the 9.2e18 that 64 bits hold. The deadline is computed
    // from seconds_, which therefore has to be declared before it.
    Checker(console::GameFiles& files, std::ostream& out, std::ostream& err, const CheckOptions& options)
        : files_(files),
          out_(out),
          err_(err),
          playingThrough_(!options.solutionPath.empty()),
          par_(options.par),
          seconds_(options.seconds > 0 ? std::min(options.seconds, MostCheckSeconds) : 0.0),
          deadline_(std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds_))) {}

    // False when the file cannot be read at all.
    bool CheckFile(const std::string& path, std::optional<ScriptPlan>& plan) {
        // Noted before the file is read, so that a solution script cannot be written over a named
        // file even when reading it failed.
        readPaths_.push_back(path);
        std::string content;
        std::string why;
        const ReadResult read = ReadWholeFile(files_, path, content, why);
        if (read == ReadResult::Missing) {
            err_ << "vormlin --check: cannot read " << console::EscapedText(path) << ": " << why << "\n";
            return false;
        }
        FileReport report(path);
        ++totals_.files;
        // The content counts only after a full read, so the result is tested first. This comes
        // before the index test because fields that run on across lines would make the first field
        // meaningless.
        if (read == ReadResult::Read && HasUnixLineEnds(content)) {
            report.Error({}, UnixLineEndsText);
            Finish(report);
            return true;
        }
        if (read == ReadResult::TooLarge) {
            report.Error({}, std::string("the file is larger than ") + console::MaxGameFileBytesText +
                                 ": it is no level file or index, and it is not checked");
            Finish(report);
            return true;
        }
        std::optional<std::string> first;
        if (LooksLikeIndex(content, first)) {
            report.Note({}, "read as a level index: its first field, \"" + Shown(*first) +
                                "\", begins with a number");
            CheckIndexFile(path, content, report, plan);
        } else {
            report.Note({}, first ? "read as a level file: its first field is no number but a map row"
                                  : "read as a level file: it holds no field at all");
            // A level file named by itself gets a fresh game, so nothing carries over from files
            // checked before it.
            GameReader reader(files_);
            reader.ReadLevel(path, 1);
            // A plan exists once an earlier file has been read as an index or a level, so only the
            // first such file is played with the enemy in.
            if (!plan) StartPlayingThrough();
            ScriptLevel level =
                CheckLevelContent(content, 0, reader.Game().state.Level(), FileNameOf(path), report);
            // Ends the play through, so that levels of later files find nothing carried and
            // PlayThrough returns at once for them.
            carried_.reset();
            level.fileName = FileNameOf(path);
            if (!plan) {
                plan.emplace();
                plan->checkedPath = path;
                plan->fromIndex = false;
                plan->levelCount = 1;
                plan->levels.push_back(level);
            }
        }
        return true;
    }

    void WriteSummary() {
        if (par_) WriteParTable();
        out_ << Counted(totals_.files, "file") << " checked: " << Counted(totals_.errors, "error") << ", "
             << Counted(totals_.warnings, "warning") << "; " << Counted(totals_.solvable, "level")
             << " solvable";
        // These three counts appear only when they are not zero, while files, errors, warnings and
        // solvable levels are always given.
        if (totals_.notSolvable > 0) out_ << ", " << totals_.notSolvable << " not solvable";
        if (totals_.unknown > 0) out_ << ", " << totals_.unknown << " unknown";
        if (totals_.unchecked > 0) out_ << ", " << totals_.unchecked << " not checked";
        out_ << "\n";
    }

    int Errors() const { return totals_.errors; }

    // Chosen (quirks: the solution kept apart): the file of the check that
    // `path` names, found as the game finds it
    // (ignoring case, through links), also one the index lists that is not
    // there yet; empty when it names none.
    std::string ReadFileAt(const std::string& path) const {
        const std::string found = files_.Find(path);
        for (const std::string& read : readPaths_) {
            // Both sides go through Find, so the names compared are the ones the game would open.
            // The comparison of names is there for a listed level whose file does not exist yet:
            // "LEVEL3.LEV" and "level3.lev" count as the same.
            if (files_.SameFile(found, read) || SameIgnoringCase(found, files_.Find(read))) return read;
        }
        return {};
    }

private:
    double SecondsLeft() const {
        // Turns negative once the deadline has passed, so callers test for 0 or less rather than
        // for 0.
        const std::chrono::duration<double> left = deadline_ - std::chrono::steady_clock::now();
        return left.count();
    }

    std::string TimeUp() const {
        return "the check's time ran out (" + SecondsShown(seconds_) + " seconds; --check-seconds sets it)";
    }

    void AddPar(const ScriptLevel& level, int moves, int stars, const std::string& found) {
        if (!par_) return;
        ParLine line;
        line.number = level.number;
        line.file = level.fileName;
        line.title = level.levelName;
        line.moves = moves;
        line.stars = stars;
        line.found = found;
        parLines_.push_back(std::move(line));
    }

    // The table of par, in Markdown, so that a level pack can carry it as it is.
    void WriteParTable() {
        // All rows, the headings first, are gathered before anything is written, because a
        // column's width is known only after its longest cell has been seen.
        std::vector<std::array<std::string, 6>> rows;
        rows.push_back({"Level", "File", "Title", "Moves", "Stars", "Par"});
        for (const ParLine& line : parLines_) {
            rows.push_back({std::to_string(line.number), CellText(Shown(line.file)),
                            line.title.empty() ? "-" : CellText(Shown(line.title)),
                            line.moves < 0 ? "-" : std::to_string(line.moves),
                            line.stars < 0 ? "-" : std::to_string(line.stars), line.found});
        }
        std::array<std::size_t, 6> widths{};
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
        }
        // Numbers stand to the right, texts to the left.
        constexpr std::array<bool, 6> right = {true, false, false, true, true, false};
        auto writeRow = [&](const std::array<std::string, 6>& row) {
            out_ << '|';
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The width is the largest size in the column, so this difference cannot drop
                // below zero and wrap around.
                const std::string pad(widths[i] - row[i].size(), ' ');
                out_ << ' ' << (right[i] ? pad + row[i] : row[i] + pad) << " |";
            }
            out_ << '\n';
        };
        out_ << "\n";
        writeRow(rows.front());
        out_ << '|';
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // The colon marks the side a column is aligned to. A cell of width 5 takes 7
            // characters with its blanks, and so does its part of this line: 6 dashes and the
            // colon.
            out_ << (right[i] ? std::string(widths[i] + 1, '-') + ":" : ":" + std::string(widths[i] + 1, '-'))
                 << '|';
        }
        out_ << '\n';
        for (std::size_t i = 1; i < rows.size(); ++i) writeRow(rows[i]);
        out_ << "\n";
    }

    // A level of an index that the check's time ran out before: named at its
    // place in the index, and not read.
    void LeaveUnchecked(const std::string& indexPath, const IndexedLevel& level, ScriptLevel& scripted) {
        // The index's own report is already written out by now, so the note gets a report of its
        // own. It holds no error or warning, so it is written directly instead of through Finish.
        FileReport report(indexPath);
        report.Note(level.at, "level " + std::to_string(level.number) + " (\"" + Shown(level.name) +
                                  "\") is not checked: " + TimeUp());
        report.WriteTo(out_);
        ++totals_.unchecked;
        scripted.why = "the check's time ran out before it";
        AddPar(scripted, -1, -1, "not checked");
    }

    // Call it once for each report, after its last finding: a second call would print it again and
    // count its errors and warnings twice.
    void Finish(const FileReport& report) {
        report.WriteTo(out_);
        totals_.errors += report.Errors();
        totals_.warnings += report.Warnings();
    }

    void CheckIndexFile(const std::string& path, const std::string& content, FileReport& report,
                        std::optional<ScriptPlan>& plan) {
        // One reader serves the whole index, since a level that is missing or short keeps fields
        // of the level read before it. Reading the levels in another order could change their
        // values.
        GameReader reader(files_);
        const std::vector<IndexedLevel> levels = CheckIndex(content, path, reader, report, deadline_);
        // Written before the loop, so the index's findings come ahead of those of its levels.
        Finish(report);
        // Has to be taken before the plan is created just below, as the plan is set from then on
        // and the loop still needs to know whether it belongs to this file.
        const bool planning = !plan;
        if (planning) {
            plan.emplace();
            plan->checkedPath = path;
            plan->fromIndex = true;
            plan->levelCount = static_cast<int>(levels.size());
            StartPlayingThrough();
        }
        for (const IndexedLevel& level : levels) {
            // Listed before it is known whether the file opens, so the script cannot take the
            // place of a level that is still missing. An entry without a name has no file to
            // protect.
            if (!level.name.empty()) readPaths_.push_back(level.path);
            ScriptLevel scripted;
            scripted.number = level.number;
            scripted.fileName = level.name;
            // A level that was looked for and does not open goes to the next branch even when the
            // time is up, since its missing file is already known.
            if (!level.lookedFor || (level.opens && SecondsLeft() <= 0)) {
                LeaveUnchecked(path, level, scripted);
            } else if (!level.opens) {
                // The game replays the level before under this number; the index's finding says so.
                // Once the time has run out, no level after this one is read.
                if (SecondsLeft() > 0) reader.ReadLevel(level.path, level.number);
                scripted.why = "its file does not open";
                AddPar(scripted, -1, -1, "no file");
            } else {
                std::string levelContent;
                std::string why;
                const ReadResult read = ReadWholeFile(files_, level.path, levelContent, why);
                // The bytes read above serve the scan, which needs places in the file; this call
                // fills the game state, which gives the values. It runs even if the content is
                // rejected below, so that the following levels inherit what the game would leave
                // them.
                reader.ReadLevel(level.path, level.number);
                FileReport levelReport(level.path);
                ++totals_.files;
                if (read == ReadResult::Read && HasUnixLineEnds(levelContent)) {
                    levelReport.Error({}, UnixLineEndsText);
                    Finish(levelReport);
                    scripted.why = "its lines end in LF alone";
                    AddPar(scripted, -1, -1, "line ends");
                } else if (read != ReadResult::Read) {
                    levelReport.Error({}, read == ReadResult::TooLarge
                                              ? std::string("the file is larger than ") +
                                                    console::MaxGameFileBytesText + ": it is not checked"
                                              : "the file cannot be read: " + why);
                    Finish(levelReport);
                    scripted.why = "its file cannot be read";
                    AddPar(scripted, -1, -1, "not read");
                } else {
                    // Replaces the whole entry, so the number and file name are passed in and set
                    // again there.
                    scripted = CheckLevelContent(levelContent, level.number, reader.Game().state.Level(),
                                                 level.name, levelReport);
                }
            }
            // The script ends at a level without a route, and so does the play.
            if (!scripted.played) carried_.reset();
            // Each level of the index gets an entry, played or not, so the plan's levels stay in
            // step with the index. The entry is moved from, so nothing may use it after this.
            if (planning) plan->levels.push_back(std::move(scripted));
        }
        carried_.reset();
    }

    // With a script asked for, the levels of the first file are also played
    // one after the other as a game plays them, the enemy in.
    void StartPlayingThrough() {
        // Without a script carried_ stays empty, and that alone keeps PlayThrough from doing
        // anything.
        if (playingThrough_) carried_ = StartOfGame();
        playKnown_ = true;
    }

    // Plays the route found with the enemy in the level, mending it where the
    // enemy gets in the way, and says how the script will fare.
    void PlayThrough(const LevelValues& values, const std::string& title, ScriptLevel& level,
                     FileReport& report) {
        // Empty when no script was asked for, when this file is not the one planned, or when a
        // level before had no route.
        if (!carried_) return;
        std::string routeKeys;
        for (const RouteLeg& leg : level.legs) routeKeys += leg.keys;
        const std::string levelWords = "level " + std::to_string(level.number);
        // Once one level's end is unknown, the state the next would start with is unknown too, so
        // each later level gets this note in place of a play.
        if (!playKnown_) {
            report.Conclude({}, Severity::Note,
                            title +
                                "the enemy may interfere with this route: how the levels before end in the "
                                "game is not known, so neither is how the enemy moves here");
            return;
        }
        const LevelStart start{values, level.number};
        const double left = SecondsLeft();
        if (left <= 0) {
            report.Conclude(
                {}, Severity::Note,
                title + "the enemy may interfere with this route: it was not played with the enemy, as " +
                    TimeUp());
            // This level was not played, so what it would hand on is not known either.
            playKnown_ = false;
            return;
        }
        RepairLimits limits;
        // The play and its repairs share the deadline of the route searches instead of getting
        // time of their own.
        limits.giveUpAt = deadline_;
        const RepairOutcome outcome = PlayRouteWithEnemy(start, *carried_, routeKeys, limits);
        switch (outcome.verdict) {
            case RepairVerdict::Wins: {
                // Signed, because the keys played may be fewer than the route's when its end was
                // replaced. A route of 76 presses played in 80 gives 4.
                const int added = static_cast<int>(outcome.keys.size() - routeKeys.size());
                std::string text = title + "the script wins " + levelWords + " in " +
                                   Counted(static_cast<long long>(outcome.keys.size()), "move");
                // Fewer presses kept than the route has means its tail was replaced: with 76
                // presses and 50 kept, the last 26 give way to the new ending. Otherwise the whole
                // route is played, perhaps with presses added in between.
                if (outcome.routeKept < routeKeys.size()) {
                    text += " (the route as far as press " + std::to_string(outcome.routeKept) +
                            (outcome.ranFromEnemy
                                 ? ", then the hero runs from the hunting enemy and takes the route again)"
                                 : ", then the hero leads the hunting enemy into a trap)");
                } else if (added > 0)
                    text +=
                        " (" + std::to_string(added) + " more than the route, to keep clear of the enemy)";
                report.Conclude({}, Severity::Note, text);
                level.addedBefore = outcome.addedBefore;
                level.routeKept = outcome.routeKept;
                level.ending = outcome.ending;
                level.endingReplaces = outcome.routeKept < routeKeys.size();
                level.endingRunsFromEnemy = outcome.ranFromEnemy;
                // Now the number of presses the script makes. The par table is not affected, as
                // its line was added with the route's own count before the play.
                level.moves = static_cast<int>(outcome.keys.size());
                *carried_ = outcome.after;
                break;
            }
            case RepairVerdict::Interferes:
                // The level's end is still known here, so the outcome is carried on and the next
                // level can be played; only NotCompleted breaks that chain.
                report.Conclude({}, Severity::Note,
                                title + "the enemy may interfere with this route: " + outcome.reason +
                                    "; played as it is, the route costs the hero " +
                                    (outcome.livesLost == 1 ? std::string("a life")
                                                            : std::to_string(outcome.livesLost) + " lives") +
                                    " in the game");
                *carried_ = outcome.after;
                break;
            case RepairVerdict::NotCompleted:
                report.Conclude({}, Severity::Note,
                                title + "the enemy may interfere with this route: " + outcome.reason +
                                    (outcome.outOfLives ? "; played as it is, the hero runs out of lives"
                                                        : "; played as it is, the route does not complete "
                                                          "the level"));
                // A level that is not completed leaves no known state for the next one to start
                // from.
                playKnown_ = false;
                break;
        }
    }

    // Checks one level's file and plays it; the report is written out at the end.
    // A `levelNumber` of 0 is a level file of its own, played as level 1.
    ScriptLevel CheckLevelContent(const std::string& content, int levelNumber, const LevelValues& values,
                                  const std::string& fileName, FileReport& report) {
        const LevelScan scan = ScanLevelFile(content, report);
        // Works from the values the game read and from the scan's places together, so both must
        // come from the same content.
        const MapCheck map = CheckMap(values, scan, std::max(levelNumber, 1), report);
        ScriptLevel level;
        level.number = std::max(levelNumber, 1);
        level.fileName = fileName;
        level.levelName = values.levelName;
        const auto enemyRow = console::RoundHalfEven(values.enemyStartRow);
        const auto enemyColumn = console::RoundHalfEven(values.enemyStartColumn);
        // A start that gives no whole number or lies off the map is not taken over, and the entry
        // keeps its defaults for the enemy.
        if (enemyRow && enemyColumn && *enemyRow >= 1 && *enemyRow <= play::MapRows && *enemyColumn >= 1 &&
            *enemyColumn <= play::MapColumns) {
            level.enemyRow = *enemyRow;
            level.enemyColumn = *enemyColumn;
        }
        const std::string title =
            (levelNumber > 0 ? "level " + std::to_string(levelNumber) : std::string("the level")) + " \"" +
            Shown(values.levelName) + "\": ";
        // Counts as not solvable in the totals, though the conclusion added here is only a note.
        if (!map.field) {
            report.Conclude({}, Severity::Note,
                            title + "not played through: the hero does not start on the map");
            level.why = "the hero does not start on the map";
            ++totals_.notSolvable;
            AddPar(level, -1, -1, "not solvable");
            Finish(report);
            return level;
        }
        level.starsNeeded = map.field->starsNeeded;
        // Tested only after the scan and the map check, so a level keeps the findings of its form
        // when no time is left for a search.
        const double left = SecondsLeft();
        if (left <= 0) {
            report.Conclude({}, Severity::Note, title + "not played through: " + TimeUp());
            level.why = "the check's time ran out before it";
            ++totals_.unchecked;
            AddPar(level, -1, level.starsNeeded, "not checked");
            Finish(report);
            return level;
        }
        SearchLimits limits;
        limits.giveUpAt = deadline_;
        limits.giveUpText = "when " + TimeUp();
        const SearchOutcome outcome = SearchRoute(*map.field, limits);
        switch (outcome.verdict) {
            case Verdict::Solvable:
                report.Conclude({}, Severity::Note,
                                title + "solvable in " + Counted(outcome.moves, "move") + " (" +
                                    RouteSummary(*map.field, outcome) + ")");
                break;
            case Verdict::RouteFound:
                report.Conclude({}, Severity::Note,
                                title + "solvable: a route of " + Counted(outcome.moves, "move") + " (" +
                                    RouteSummary(*map.field, outcome) + "), maybe not the shortest, as " +
                                    outcome.reason);
                break;
            case Verdict::NotSolvable:
                // Of the four verdicts only this one is concluded as an error; a search that gave
                // up without an answer is a warning.
                report.Conclude({}, Severity::Error, title + "not solvable: " + outcome.reason);
                break;
            case Verdict::Unknown:
                report.Conclude({}, Severity::Warning,
                                title + "solvable or not is unknown: " + outcome.reason);
                break;
        }
        // Added before the route is played, so the table holds the moves of the search. Without a
        // route the moves are -1, shown as a dash, while the stars are known either way.
        AddPar(level,
               outcome.verdict == Verdict::Solvable || outcome.verdict == Verdict::RouteFound ? outcome.moves
                                                                                              : -1,
               level.starsNeeded,
               outcome.verdict == Verdict::Solvable      ? "exact"
               : outcome.verdict == Verdict::RouteFound  ? "bounded"
               : outcome.verdict == Verdict::NotSolvable ? "not solvable"
                                                         : "unknown");
        if (outcome.verdict == Verdict::Solvable || outcome.verdict == Verdict::RouteFound) {
            ++totals_.solvable;
            // Set for any route found, even if the enemy turns out to interfere, so such a level
            // still counts as solvable and stays in the script.
            level.played = true;
            level.legs = outcome.legs;
            level.moves = outcome.moves;
            PlayThrough(values, title, level, report);
        } else if (outcome.verdict == Verdict::NotSolvable) {
            level.why = "it is not solvable";
            ++totals_.notSolvable;
        } else {
            level.why = "none was found";
            ++totals_.unknown;
        }
        // Comes after the play, whose conclusion goes into the same report.
        Finish(report);
        return level;
    }

    console::GameFiles& files_;
    std::ostream& out_;
    std::ostream& err_;
    bool playingThrough_ = false;
    std::optional<Carried> carried_;  // while the levels are played through: what the next one starts with
    bool playKnown_ = true;           // false once a level's play could not be foreseen
    bool par_ = false;
    double seconds_ = DefaultCheckSeconds;
    // When the whole check's time runs out: the searches and plays of all
    // levels together end then.
    std::chrono::steady_clock::time_point deadline_;
    Totals totals_;
    std::vector<ParLine> parLines_;
    std::vector<std::string> readPaths_;  // the files named and the levels the indexes list
};

}  // namespace

int RunCheck(console::GameFiles& gameFiles, const std::vector<std::string>& files,
             const std::string& solutionPath, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    options.solutionPath = solutionPath;
    return RunCheck(gameFiles, files, options, out, err);
}

bool HasUnixLineEnds(const std::string& content) {
    // A single CR LF anywhere makes this false, as does a file without any line feed. A file with
    // mixed line ends is therefore checked like any other.
    return content.find('\n') != std::string::npos && content.find("\r\n") == std::string::npos;
}

std::string WithCrLf(const std::string& content, std::size_t& changed) {
    std::string mended;
    mended.reserve(content.size() + content.size() / 16);
    changed = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        // The first byte has none before it, hence the test for 0. A line feed that already
        // follows a CR stays as it is: lines ending in LF, CR LF and LF come out all in CR LF,
        // with `changed` at 2.
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) {
            mended += '\r';
            ++changed;
        }
        mended += content[i];
    }
    return mended;
}

namespace {

// Saves each file whose lines end in LF alone with CR LF line ends, each
// replaced whole; a file that needs no change is not touched. False when
// one cannot be saved.
bool FixLineEnds(console::GameFiles& gameFiles, const std::vector<std::string>& files, std::ostream& out,
                 std::ostream& err) {
    bool saved = true;
    for (const std::string& path : files) {
        std::string content;
        std::string why;
        // A file that cannot be read is the check's to report.
        if (ReadWholeFile(gameFiles, path, content, why) != ReadResult::Read) continue;
        std::size_t changed = 0;
        const std::string mended = WithCrLf(content, changed);
        // Also the case for a file without any line feed. Stopping here keeps an unchanged file
        // from being written again.
        if (changed == 0) {
            out << console::EscapedText(path) << ": its lines end in CR LF already: not changed\n";
            continue;
        }
        if (gameFiles.Replace(path, mended) != console::FileResult::Done) {
            err << "vormlin --check: cannot save " << console::EscapedText(path)
                << " with CR LF line ends: it is as it was\n";
            // The remaining files are still tried; the failure shows in the exit code at the end.
            saved = false;
            continue;
        }
        out << console::EscapedText(path) << ": saved with CR LF line ends ("
            << Counted(static_cast<long long>(changed), "line") << " that ended in LF alone)\n";
    }
    return saved;
}

}  // namespace

int RunCheck(console::GameFiles& gameFiles, const std::vector<std::string>& files,
             const CheckOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& solutionPath = options.solutionPath;
    if (files.empty()) {
        err << "vormlin --check: no file given: name a level index or level files\n";
        return CheckUnusable;
    }
    // Done before the Checker exists, so the check reads the mended files and its time starts only
    // after the saving. Without the option nothing is saved and this is true.
    const bool fixed = !options.fixLineEnds || FixLineEnds(gameFiles, files, out, err);
    Checker checker(gameFiles, out, err, options);
    bool unusable = false;
    std::optional<ScriptPlan> plan;
    for (const std::string& path : files) {
        // An unreadable file does not end the run: the others are still checked and summed up, and
        // only the exit code tells.
        if (!checker.CheckFile(path, plan)) unusable = true;
    }
    checker.WriteSummary();
    if (!solutionPath.empty()) {
        // Asked only after all files were checked, because the levels an index lists join the
        // protected paths while it is read.
        if (const std::string read = checker.ReadFileAt(solutionPath); !read.empty()) {
            err << "vormlin --check: the solution script would overwrite " << console::EscapedText(read)
                << "\n";
            return CheckUnusable;
        }
        // No plan was made if each file was unreadable, too large or had lines ending in LF alone.
        if (!plan) {
            err << "vormlin --check: no level to write a solution for\n";
            return CheckUnusable;
        }
        if (gameFiles.Write(solutionPath, SolutionScriptText(*plan, solutionPath)) !=
            console::FileResult::Done) {
            err << "vormlin --check: cannot write the solution script " << console::EscapedText(solutionPath)
                << "\n";
            return CheckUnusable;
        }
        out << "solution script for " << console::EscapedText(plan->checkedPath) << " written to "
            << console::EscapedText(solutionPath) << "\n";
    }
    // Takes precedence over errors found in the files. Warnings alone do not change the result, so
    // a run with nothing but warnings ends as CheckClean.
    if (unusable || !fixed) return CheckUnusable;
    return checker.Errors() > 0 ? CheckFoundErrors : CheckClean;
}

}  // namespace checker
