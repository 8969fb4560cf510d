#pragma once
// The level editor behind `--edit`: one editor for every host, written on the
// console and drawn with the game's own drawing, glyphs and colours, so a
// level looks as it will in play. Its set view lists the levels of an index
// (open, new, duplicate, remove, move); its level view paints a level's map
// with keys or a pointer (console::PointerEvent), with the title, the start
// cells and the stars, undo and redo of every change, and the checker's
// findings on the level in memory. Every change is kept at once in a working
// copy beside the levels (WorkingCopyName), so a crash or a kill loses at most
// the change in hand and the next `--edit` offers it back. It reads and
// writes files only through the host's GameFiles.

#include <string>

#include "play/game.h"

namespace editor {

// The working copy of the level being edited, in the game's directory: empty
// (or missing) when nothing is left unsaved.
constexpr const char* WorkingCopyName = "EDITOR.WRK";

struct EditOptions {
    // An index or a level file; empty: the game's own index (from `commandText`'s
    // /LI: switch, else NVLEVELS.LI).
    std::string target;
    // The game's words of the command line.
    std::string commandText;
};

// Runs the editor on `game`, fresh on its host, until the player leaves it.
// Returns the exit status.
int RunEditor(play::Game& game, const EditOptions& options);

}  // namespace editor
