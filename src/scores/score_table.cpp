#include "scores/score_table.h"

#include <memory>
#include <streambuf>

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

constexpr int EndOfFile = std::char_traits<char>::eof();

// Tabs in a hand-edited file separate the score from the name as blanks do.
bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

// One line of the score file: the first word and the rest, without the blanks
// around them. A line ends at CR LF, as the game writes it, and also at a lone
// LF or a lone CR, as other editors write them. False when no line is left.
bool ReadScoreLine(std::streambuf& in, std::string& word, std::string& rest) {
    word.clear();
    rest.clear();
    if (in.sgetc() == EndOfFile) return false;
    while (IsBlank(in.sgetc())) in.sbumpc();
    for (int c = in.sgetc(); c != EndOfFile && !IsBlank(c) && !IsLineEnd(c); c = in.sgetc()) {
        if (word.size() < MaxScoreWordKept) word += static_cast<char>(c);
        in.sbumpc();
    }
    while (IsBlank(in.sgetc())) in.sbumpc();
    for (int c = in.sgetc(); c != EndOfFile && !IsLineEnd(c); c = in.sgetc()) {
        if (rest.size() < MaxNameKept) rest += static_cast<char>(c);
        in.sbumpc();
    }
    // Deliberate (quirks: names trimmed): a name typed with blanks around it
    // comes back without them.
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    if (in.sbumpc() == '\r' && in.sgetc() == '\n') in.sbumpc();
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

}  // namespace

void ReadScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap) {
    trap.Shared([&] {
        std::unique_ptr<std::istream> file;
        if (const int failure = console::OpenGameFile(files, ScoreFileName, file)) {
            trap.Fail(failure);
            return;
        }
        std::string word;
        std::string name;
        for (ScoreEntry& entry : table.entries) {
            if (!ReadScoreLine(*file->rdbuf(), word, name)) break;
            // A first word that is no number, or one beyond the game's numbers,
            // scores 0; the line's name is still taken.
            const console::DecimalNumber number = console::ReadDecimalNumber(word);
            entry.entryScore = number.kind == console::DecimalNumber::Kind::Number ? number.value : 0;
            entry.entryName = name;
        }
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
}

void WriteScoreTable(const ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap) {
    trap.Shared([&] {
        std::string text;
        for (const ScoreEntry& entry : table.entries) AppendScoreLine(text, entry);
        // Found as the game finds it, so a file whose name differs in case is
        // the one replaced; when the file cannot be written the old one stays.
        const console::FileResult result = files.Replace(files.Find(ScoreFileName), text);
        if (const int failure = console::FailureCode(result)) trap.Fail(failure);
    });
}

}  // namespace scores
