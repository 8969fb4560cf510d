// A helper for the crash-safety test of the score file: in the directory it is
// given, it saves two different score tables in turn, with the game's own
// save, for ever, until it is killed. With `--once A` or `--once B` it saves
// that table once and ends, so the test knows the bytes of each. With
// `--games FIRST COUNT STRIDE` it plays COUNT games one after the other, as
// one run of the program does: the table read once, then each game's score
// (FIRST, FIRST + STRIDE, ...) entered where it places and the table saved
// as a game's end saves it, while other runs save the same table.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/error_trap.h"
#include "host/common/system/posix_game_files.h"
#include "scores/score_table.h"

namespace {

scores::ScoreTable Table(char which) {
    scores::ScoreTable table;
    for (int place = 1; place <= scores::ScoreTableSize; ++place) {
        // Every line differs between the tables, and so does the length of the file.
        const float score = static_cast<float>(which == 'A' ? 1000 - place * 10 : 123456 - place * 1111);
        const std::string name =
            which == 'A' ? "ANN " + std::to_string(place) : "BARTHOLOMEW " + std::to_string(place * 7);
        table.Entry(place) = scores::ScoreEntry{score, name};
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: score_save_loop DIR [--once A|B]\n");
        return 2;
    }
    console::ErrorTrap trap;
    host::common::PosixGameFiles files;
    if (argc == 6 && std::strcmp(argv[2], "--games") == 0) {
        const long first = std::strtol(argv[3], nullptr, 10);
        const long count = std::strtol(argv[4], nullptr, 10);
        const long stride = std::strtol(argv[5], nullptr, 10);
        scores::ScoreTable table;
        scores::ReadScoreTable(table, files, trap);
        for (long game = 0; game < count; ++game) {
            const auto score = static_cast<float>(first + game * stride);
            scores::InsertScore(table, scores::ScorePlace(table, score), score,
                                "RUN " + std::string(argv[3]));
            trap.fileError = 0;
            scores::SaveScoreTable(table, files, trap);
            if (trap.fileError != 0) {
                std::fprintf(stderr, "game %ld: the save failed: %s\n", game, files.LastFailure().c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[2], "--once") == 0) {
        scores::WriteScoreTable(Table(argv[3][0]), files, trap);
        return trap.fileError == 0 ? 0 : 1;
    }
    const scores::ScoreTable a = Table('A');
    const scores::ScoreTable b = Table('B');
    // Says when the first save is done, then goes on until killed.
    scores::WriteScoreTable(a, files, trap);
    std::printf("saving\n");
    std::fflush(stdout);
    for (;;) {
        scores::WriteScoreTable(b, files, trap);
        scores::WriteScoreTable(a, files, trap);
        if (trap.fileError != 0) return 1;
    }
}
