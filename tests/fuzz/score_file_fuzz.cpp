// A score file as players edit it, damaged any way: the table read from it,
// saved and read back must come out the same (so a hand-edited file loses
// nothing more at the next save than its first reading did), and every save
// must be a whole file of ten lines in the game's own layout.

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "console/error_trap.h"
#include "fuzz/fuzz_support.h"
#include "host/common/system/posix_game_files.h"
#include "scores/score_table.h"

namespace fuzz {

namespace {

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ten lines, each ending in CR LF: a blank or a minus sign, the number, blanks
// to column 15 (for scores of up to seven digits), the name; nothing behind.
void CheckLayout(const std::string& text, const scores::ScoreTable& table) {
    std::size_t at = 0;
    for (const scores::ScoreEntry& entry : table.entries) {
        const std::size_t end = text.find("\r\n", at);
        FUZZ_CHECK(end != std::string::npos);
        if (end == std::string::npos) return;
        const std::string line = text.substr(at, end - at);
        const std::string number = console::Console::NumberText(entry.entryScore);
        FUZZ_CHECK(line.compare(0, number.size(), number) == 0);
        FUZZ_CHECK(line.size() >= number.size() + 1 && line[number.size()] == ' ');
        if (std::fabs(entry.entryScore) < 1e7f && entry.entryScore == std::floor(entry.entryScore)) {
            FUZZ_CHECK(line.size() >= 14);
            FUZZ_CHECK(line.compare(14, std::string::npos, entry.entryName) == 0);
        }
        at = end + 2;
    }
    FUZZ_CHECK(at == text.size());
}

bool SameScore(float a, float b) {
    // Whole numbers, the only scores the game makes, come back exactly; a
    // fraction written by hand comes back to seven digits.
    if (a == std::floor(a)) return a == b;
    return std::fabs(a - b) <= std::fabs(a) * 1e-6f;
}

}  // namespace

int ScoreFileInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = ScratchDir();
    char previous[4096];
    if (::getcwd(previous, sizeof previous) == nullptr || ::chdir(dir.c_str()) != 0) return 0;
    const std::string path = dir + "/" + scores::ScoreFileName;

    if (WriteFileBytes(path, AsText(data, size))) {
        console::ErrorTrap trap;
        host::common::PosixGameFiles files;
        scores::ScoreTable first;
        scores::ReadScoreTable(first, files, trap);
        for (const scores::ScoreEntry& entry : first.entries) {
            FUZZ_CHECK(std::isfinite(entry.entryScore));
            FUZZ_CHECK(entry.entryName.find_first_of("\r\n") == std::string::npos);
            FUZZ_CHECK(entry.entryName.size() <= size);
            if (!entry.entryName.empty()) {
                FUZZ_CHECK(entry.entryName.front() != ' ' && entry.entryName.back() != ' ');
            }
        }

        scores::WriteScoreTable(first, files, trap);
        const std::string saved = ReadBack(path);
        CheckLayout(saved, first);

        scores::ScoreTable second;
        scores::ReadScoreTable(second, files, trap);
        for (std::size_t i = 0; i < first.entries.size(); ++i) {
            FUZZ_CHECK(SameScore(first.entries[i].entryScore, second.entries[i].entryScore));
            FUZZ_CHECK(first.entries[i].entryName == second.entries[i].entryName);
        }

        // A finished game then enters and is saved with the rest.
        const float score = second.entries[0].entryScore + 10;
        const int place = scores::ScorePlace(second, score);
        FUZZ_CHECK(place >= 1 && place <= scores::ScoreTableSize + 1);
        scores::InsertScore(second, place, score, "FUZZ");
        scores::WriteScoreTable(second, files, trap);
        CheckLayout(ReadBack(path), second);
    }
    [[maybe_unused]] const int back = ::chdir(previous);
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::ScoreFileInput)
