#pragma once
// The score table: the ten best games with the players' names, best first, and
// its file TOPSCORE.ASC. Read once at start-up, changed by the high-score step at
// the end of a game, written back after every finished game; two games saving
// in one directory keep each other's entries.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace console {
class ErrorTrap;
class GameFiles;
}  // namespace console

namespace scores {

constexpr int ScoreTableSize = 10;
constexpr const char* ScoreFileName = "TOPSCORE.ASC";

struct ScoreEntry {
    float entryScore = 0;
    std::string entryName;
    friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

struct ScoreTable {
    // Entries 1 to 10 are entries[0] to entries[9].
    std::array<ScoreEntry, ScoreTableSize> entries{};
    // How the table stands with its file, for a save while another game
    // saves too: whether it was read from the file, the lines the file gave
    // when this game last read or saved it (none when it could not be read),
    // and the entries put in since the last save that went through.
    bool fromFile = false;
    std::optional<std::vector<ScoreEntry>> fileLines;
    std::vector<ScoreEntry> unsaved;
    ScoreEntry& Entry(int place) { return entries[static_cast<std::size_t>(place - 1)]; }
    const ScoreEntry& Entry(int place) const { return entries[static_cast<std::size_t>(place - 1)]; }
};

}  // namespace scores

namespace scores {

// Fills the table from TOPSCORE.ASC in the current directory (entries not in
// the file keep their values). A file whose read fails leaves the table as it
// was, as a file that cannot be opened does.
void ReadScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap);
// The place 1-10 where `score` enters the table, or 11.
int ScorePlace(const ScoreTable& table, float score);
void InsertScore(ScoreTable& table, int place, float score, const std::string& name);
// Chosen (quirks: the crash-safe save): writes the table to TOPSCORE.ASC so
// that an interrupted save never leaves a damaged file; when the file cannot be
// written the old one stays as it was.
void WriteScoreTable(const ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap);
// The save at the end of a game: under the lock that every game takes, the
// file is read again. When it still gives what this game last read or saved,
// the table is written as it is; when another game saved meanwhile, the
// entries this game put in since its last save are placed into the table as
// the file now holds it, and that table is written and kept in memory. A save
// that fails keeps the table in memory, new entries and all.
void SaveScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap);

}  // namespace scores
