#include "scores/score_table.h"

#include <memory>

#include "console/console.h"
#include "console/error_trap.h"
#include "console/game_files.h"

namespace scores {

namespace {

// Chosen (quirks: hand-made score lines): the game's own lines never come near
// these; longer hand-made ones are cut.
constexpr std::size_t MaxScoreWordKept = 255;
constexpr std::size_t MaxNameKept = 255;
// Names start in the second print zone of the line, column 15.
constexpr std::size_t PrintZoneWidth = 14;

constexpr int EndOfFile = console::FileInput::End;

// Tabs in a hand-edited file separate the score from the name as blanks do.
bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// One line of the score file: the first word and the rest, without the blanks
// around them. A line ends at CR LF, as the game writes it, and also at a lone
// LF or a lone CR, as other editors write them. False when no line is left.
bool ReadScoreLine(console::FileInput& in, std::string& word, std::string& rest) {
    word.clear();
    rest.clear();
    if (in.Peek() == EndOfFile) return false;
    while (IsBlank(in.Peek())) in.Take();
    for (int c = in.Peek(); c != EndOfFile && !IsBlank(c) && !IsLineEnd(c); c = in.Peek()) {
        if (word.size() < MaxScoreWordKept) word += static_cast<char>(c);
        in.Take();
    }
    while (IsBlank(in.Peek())) in.Take();
    for (int c = in.Peek(); c != EndOfFile && !IsLineEnd(c); c = in.Peek()) {
        if (rest.size() < MaxNameKept) rest += static_cast<char>(c);
        in.Take();
    }
    // Deliberate (quirks: names trimmed): a name typed with blanks around it
    // comes back without them.
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    if (in.Take() == '\r' && in.Peek() == '\n') in.Take();
    return true;
}

// One line as the game writes it: the number as printed, a blank, blanks to
// the next print zone, the name, CR LF.
void AppendScoreLine(std::string& text, const ScoreEntry& entry) {
    const std::string number = console::Console::NumberText(entry.entryScore);
    const std::size_t printed = number.size() + 1;
    text += number;
    text += ' ';
    text.append(PrintZoneWidth - printed % PrintZoneWidth, ' ');
    text += entry.entryName;
    text += "\r\n";
}

// The entries of the first ten lines of a score file; false when a read
// failed on the way.
bool ReadScoreLines(console::FileInput& in, std::vector<ScoreEntry>& lines) {
    lines.clear();
    std::string word;
    std::string name;
    while (lines.size() < ScoreTableSize && ReadScoreLine(in, word, name)) {
        // A first word that is no number, or one beyond the game's numbers,
        // scores 0; the line's name is still taken.
        const console::DecimalNumber number = console::ReadDecimalNumber(word);
        lines.push_back(
            ScoreEntry{number.kind == console::DecimalNumber::Kind::Number ? number.value : 0, name});
    }
    return !in.Failed();
}

// The score file's lines: 0 with them read, else the failure code for the
// trap (FileNotFound, with no lines, for a file that is not there).
int ReadScoreFile(console::GameFiles& files, std::vector<ScoreEntry>& lines) {
    lines.clear();
    std::unique_ptr<console::FileInput> file;
    if (const int failure = console::OpenGameFile(files, ScoreFileName, file)) return failure;
    if (!ReadScoreLines(*file, lines)) {
        lines.clear();
        return console::PathFileAccessError;
    }
    return 0;
}

std::string ScoreFileText(const ScoreTable& table) {
    std::string text;
    for (const ScoreEntry& entry : table.entries) AppendScoreLine(text, entry);
    return text;
}

}  // namespace

void ReadScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap) {
    trap.Shared([&] {
        table.fromFile = true;
        table.fileLines.reset();
        std::vector<ScoreEntry> lines;
        const int failure = ReadScoreFile(files, lines);
        if (failure == 0 || failure == console::FileNotFound) table.fileLines = lines;
        if (failure != 0) {
            trap.Fail(failure);
            return;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) table.entries[i] = lines[i];
    });
}

int ScorePlace(const ScoreTable& table, float score) {
    // Deliberate (quirks: ties go above): a tie goes above the older score, and
    // while entries of 0 remain every finished game enters, also with 0 points.
    int place = 1;
    while (place <= ScoreTableSize && table.Entry(place).entryScore > score) ++place;
    return place;
}

void InsertScore(ScoreTable& table, int place, float score, const std::string& name) {
    if (place < 1 || place > ScoreTableSize) return;
    for (int p = ScoreTableSize; p > place; --p) table.Entry(p) = table.Entry(p - 1);
    table.Entry(place) = ScoreEntry{score, name};
    table.unsaved.push_back(ScoreEntry{score, name});
}

void WriteScoreTable(const ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap) {
    trap.Shared([&] {
        // Found as the game finds it, so a file whose name differs in case is
        // the one replaced; when the file cannot be written the old one stays.
        const console::FileResult result = files.Replace(files.Find(ScoreFileName), ScoreFileText(table));
        if (const int failure = console::FailureCode(result)) trap.Fail(failure);
    });
}

// Chosen (quirks: games at once): the save takes the table's lock and reads the
// file again, so another game's entries saved meanwhile are kept.
void SaveScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap) {
    trap.Shared([&] {
        std::unique_ptr<console::FileLock> lock;
        if (const int failure = console::FailureCode(files.Lock(files.Find(ScoreFileName), lock))) {
            trap.Fail(failure);
            return;
        }
        if (table.fromFile) {
            std::vector<ScoreEntry> now;
            const int readNow = ReadScoreFile(files, now);
            // A file that cannot be read now tells nothing of other games: the
            // table is written as it is, as a save always did.
            const bool readable = readNow == 0 || readNow == console::FileNotFound;
            if (readable && (!table.fileLines || now != *table.fileLines)) {
                ScoreTable merged;
                for (std::size_t i = 0; i < now.size(); ++i) merged.entries[i] = now[i];
                for (const ScoreEntry& entry : table.unsaved)
                    InsertScore(merged, ScorePlace(merged, entry.entryScore), entry.entryScore,
                                entry.entryName);
                table.entries = merged.entries;
            }
        }
        const std::string text = ScoreFileText(table);
        const console::FileResult result = files.Replace(files.Find(ScoreFileName), text);
        if (const int failure = console::FailureCode(result)) {
            trap.Fail(failure);
            return;
        }
        table.unsaved.clear();
        if (table.fromFile) {
            console::TextInput written(text);
            std::vector<ScoreEntry> lines;
            ReadScoreLines(written, lines);
            table.fileLines = std::move(lines);
        }
    });
}

}  // namespace scores
