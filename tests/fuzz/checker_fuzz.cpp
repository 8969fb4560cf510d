// A level file as level makers write it, damaged any way, through the whole
// level checker: listed twice in an index (so that the second reading starts
// from what the first left in the game's state), its form and map checked,
// its route searched, played with the enemy in for the solution script, and
// entered in the table of par. The check's own time bound ends every input
// well inside the second after which the fuzzer calls an input a hang.

#include <sstream>
#include <string>
#include <vector>

#include "checker/level_checker.h"
#include "fuzz/fuzz_support.h"
#include "host/common/system/posix_game_files.h"

namespace fuzz {

namespace {

// The whole check's time for one input.
constexpr double CheckSeconds = 0.25;

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Whether `line` is a finding on one of `paths`: PATH:LINE:COLUMN: SEVERITY: TEXT.
bool IsFinding(const std::string& line, const std::vector<std::string>& paths, std::string& severity) {
    for (const std::string& path : paths) {
        if (!StartsWith(line, path + ":")) continue;
        std::size_t at = path.size() + 1;
        for (int number = 0; number < 2; ++number) {
            const std::size_t digits = line.find_first_not_of("0123456789", at);
            if (digits == std::string::npos || digits == at || line[digits] != ':') return false;
            at = digits + 1;
        }
        for (const char* label : {"note", "warning", "error"}) {
            const std::string marked = std::string(" ") + label + ": ";
            if (line.compare(at, marked.size(), marked) == 0) {
                severity = label;
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace

int CheckerInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = ScratchDir();
    const std::string level = dir + "/LEVEL.LEV";
    const std::string index = dir + "/CHECK.LI";
    if (!WriteFileBytes(level, AsText(data, size))) return 0;
    if (!WriteFileBytes(index, "2\r\nLEVEL.LEV\r\nLEVEL.LEV\r\n")) return 0;

    checker::CheckOptions options;
    options.solutionPath = dir + "/SOLUTION.TXT";
    options.seconds = CheckSeconds;
    options.par = true;
    std::ostringstream out;
    std::ostringstream err;
    host::common::PosixGameFiles gameFiles;
    const int status = checker::RunCheck(gameFiles, {index}, options, out, err);

    // Every line is a finding on one of the two files, a line of the table,
    // a blank line around it, the summary, or where the script went.
    std::istringstream lines(out.str());
    int errors = 0;
    int warnings = 0;
    int tableLines = 0;
    int summaries = 0;
    std::string summary;
    for (std::string line; std::getline(lines, line);) {
        std::string severity;
        if (IsFinding(line, {index, level}, severity)) {
            FUZZ_CHECK(summaries == 0);
            errors += severity == "error" ? 1 : 0;
            warnings += severity == "warning" ? 1 : 0;
        } else if (StartsWith(line, "|")) {
            ++tableLines;
        } else if (line.find(" checked: ") != std::string::npos) {
            ++summaries;
            summary = line;
        } else {
            FUZZ_CHECK(line.empty() || StartsWith(line, "solution script for " + index + " written to "));
        }
    }
    // The table's head, its rule, and a row for each of the two levels.
    FUZZ_CHECK(tableLines == 4);
    FUZZ_CHECK(summaries == 1);
    // The index and each level read, with the findings counted as written.
    const std::string counts = " checked: " + std::to_string(errors) + " error" + (errors == 1 ? "" : "s") +
                               ", " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s") +
                               "; ";
    FUZZ_CHECK(StartsWith(summary, "3 files" + counts) || StartsWith(summary, "2 files" + counts) ||
               StartsWith(summary, "1 file" + counts));
    // The script can always be written in the scratch directory.
    FUZZ_CHECK(status == (errors > 0 ? checker::CheckFoundErrors : checker::CheckClean));
    FUZZ_CHECK(err.str().empty());
    return 0;
}

}  // namespace fuzz

VORMLIN_FUZZ_TARGET(fuzz::CheckerInput)
