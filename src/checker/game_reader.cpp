#include "checker/game_reader.h"

#include <memory>

#include "console/game_files.h"
#include "play/level_files.h"

namespace checker {

bool GameReader::ReadLevel(const std::string& path, int levelNumber) {
    // The game opens the entry of its index for the level's number; give it
    // the file by the path the checker found, at that entry.
    play::GameState& state = game_.state;
    const auto entry = static_cast<std::size_t>(levelNumber);
    if (state.levelIndex.size() < entry) state.levelIndex.resize(entry);
    state.levelIndex[entry - 1] = path;
    std::unique_ptr<console::FileInput> probe;
    const bool opens = console::OpenGameFile(host_.Files(), path, probe) == 0;
    probe.reset();
    play::ReadLevelFile(game_, static_cast<float>(levelNumber));
    return opens;
}

}  // namespace checker
