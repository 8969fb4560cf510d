#pragma once
// The game's own files, which no output of a run may replace: the level index,
// every level it names, the logo, the score table and the settings file, each
// as the game finds it (in any letter case, through links, also one that is
// not there yet). The captures of a key script and the player's own outputs
// (--record, --wav, --solution) are held against them. Also the one way a path
// is followed through its links to the file a write would reach. Reads the
// level index through the game's field reader; writes nothing.

#include <string>
#include <vector>

#include "console/game_files.h"

namespace host::common::inline system {

// The absolute path a write of `path` reaches: relative ones taken from the
// current directory, every link on the way followed (a link at the end too,
// also one that leads nowhere yet), "." and ".." resolved. Written with `/`
// between its names on every system.
std::string ReachedPath(const std::string& path);

// Whether `path` (absolute, as ReachedPath gives it) is `dir` or lies below it.
bool IsWithin(const std::string& path, const std::string& dir);

class OwnFiles {
public:
    // Notes the file the game finds for `name` in the current directory.
    void Add(console::GameFiles& files, const std::string& name);
    // Notes the game's files in the current directory: the level index
    // `indexName` and every name it holds, the logo and the score table.
    void AddGameDirectory(console::GameFiles& files, const std::string& indexName);

    // The own file a write of `path` would replace or stand in for (the same
    // file, or a name in its directory that differs only in letter case), as
    // it was noted; empty when it is none of them.
    std::string Replaced(const std::string& path) const;

private:
    struct Own {
        std::string shown;      // the name as noted
        std::string directory;  // where it is (or would be), absolute
        std::string lowerName;  // its name in lower case
        std::string reached;    // the path a write reaches, to compare files by identity
        bool exists = false;
    };
    void Note(const std::string& shown, const std::string& path);

    std::vector<Own> own_;
};

}  // namespace host::common::system
