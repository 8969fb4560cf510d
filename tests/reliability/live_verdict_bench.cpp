// The editor's live verdict, timed in the editor's own way for ./bench: for
// each level file named, the time from the change (a restart of the check on
// the level as the editor holds it) to the final verdict, stepped a slice at
// a time as the editor's waiting loop steps it, the quickest of three; and
// the longest single slice, which is how long a key can wait for the editor.
// Prints "FILE ms MS slice-ms MS verdict TEXT" a line, then "worst-ms MS" and
// "worst-slice-ms MS".
//
// usage: live_verdict_bench LEVELFILE...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/level_text.h"
#include "editor/verdict.h"

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: live_verdict_bench LEVELFILE...\n");
        return 2;
    }
    double worst = 0;
    double worstSlice = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "live_verdict_bench: cannot read %s\n", argv[i]);
            return 1;
        }
        const editor::EditLevel level = editor::ReadLevelText(bytes.str()).level;
        double best = 0;
        double longestSlice = 0;
        std::string verdict;
        for (int run = 0; run < 3; ++run) {
            editor::LiveVerdict live;
            const auto start = std::chrono::steady_clock::now();
            live.Restart(level, 1);
            for (;;) {
                const auto sliceStart = std::chrono::steady_clock::now();
                if (!live.Step()) break;
                longestSlice = std::max(longestSlice, MsSince(sliceStart));
            }
            const double ms = MsSince(start);
            best = run == 0 ? ms : std::min(best, ms);
            verdict = live.Text(200);
        }
        worst = std::max(worst, best);
        worstSlice = std::max(worstSlice, longestSlice);
        std::printf("%s ms %.3f slice-ms %.3f verdict %s\n", argv[i], best, longestSlice, verdict.c_str());
    }
    std::printf("worst-ms %.3f\nworst-slice-ms %.3f\n", worst, worstSlice);
    return 0;
}
