#pragma once
// The score table: the ten best games with the players' names, best first, and
// its file TOPSCORE.ASC. Read once at start-up, changed by the high-score step at
// the end of a game, written back after every finished game.

#include <array>
#include <string>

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
};

struct ScoreTable {
    // Entries 1 to 10 are entries[0] to entries[9].
    std::array<ScoreEntry, ScoreTableSize> entries{};
    ScoreEntry& Entry(int place) { return entries[static_cast<std::size_t>(place - 1)]; }
    const ScoreEntry& Entry(int place) const { return entries[static_cast<std::size_t>(place - 1)]; }
};

}  // namespace scores

namespace scores {

// Fills the table from TOPSCORE.ASC in the current directory (entries not in
// the file keep their values).
void ReadScoreTable(ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap);
// The place 1-10 where `score` enters the table, or 11.
int ScorePlace(const ScoreTable& table, float score);
void InsertScore(ScoreTable& table, int place, float score, const std::string& name);
// Chosen (quirks: the crash-safe save): writes the table to TOPSCORE.ASC so
// that an interrupted save never leaves a damaged file; when the file cannot be
// written the old one stays as it was.
void WriteScoreTable(const ScoreTable& table, console::GameFiles& files, console::ErrorTrap& trap);

}  // namespace scores
