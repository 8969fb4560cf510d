#pragma once
// What the editor says of the level in memory on its verdict row. Today the
// level checker's findings on the map and the fields (its quick check, no
// route search): edges not closed, start cells off the map or on a tile,
// stray glyphs, no exit, too few stars. The live verdict of a route search
// stepped along with the editor's loop belongs here too, behind the same
// Verdict: the editor asks for it after every change and draws what it gets.

#include <string>
#include <vector>

#include "editor/level_text.h"

namespace editor {

struct VerdictLine {
    bool warning = false;  // a warning or an error; otherwise a note
    Cell cell{0, 0};       // the map cell it is about; row 0: none
    std::string text;
};

struct Verdict {
    int errors = 0;
    int warnings = 0;
    std::vector<VerdictLine> lines;  // warnings and errors first
};

// `levelNumber`: the level's place in its index, for the title line the game shows.
Verdict QuickVerdict(const EditLevel& level, int levelNumber);

}  // namespace editor
