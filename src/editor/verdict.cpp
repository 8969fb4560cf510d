#include "editor/verdict.h"

#include <algorithm>

#include "checker/level_scan.h"
#include "checker/map_check.h"
#include "checker/report.h"

namespace editor {

Verdict QuickVerdict(const EditLevel& level, int levelNumber) {
    // The checker reads the file the editor would save, so its places are
    // the places of that file: the map rows are its first 22 lines.
    const std::string text = LevelFileText(level);
    checker::FileReport report("level");
    const checker::LevelScan scan = checker::ScanLevelFile(text, report);
    checker::CheckMap(LevelDataOf(level), scan, std::max(levelNumber, 1), report);
    Verdict verdict;
    verdict.errors = report.Errors();
    verdict.warnings = report.Warnings();
    for (const checker::Finding& finding : report.Findings()) {
        VerdictLine line;
        line.warning = finding.severity != checker::Severity::Note;
        line.text = finding.text;
        if (finding.line >= 1 && finding.line <= static_cast<std::uint64_t>(MapRows)) {
            // A row in double quotes begins one column later in the file.
            std::size_t lineStart = 0;
            for (std::uint64_t l = 1; l < finding.line; ++l) lineStart = text.find("\r\n", lineStart) + 2;
            const int shift = text[lineStart] == '"' ? 1 : 0;
            const int column = static_cast<int>(finding.column) - shift;
            if (column >= 1 && column <= MapColumns) line.cell = Cell{static_cast<int>(finding.line), column};
        }
        verdict.lines.push_back(std::move(line));
    }
    std::stable_partition(verdict.lines.begin(), verdict.lines.end(),
                          [](const VerdictLine& line) { return line.warning; });
    return verdict;
}

}  // namespace editor
