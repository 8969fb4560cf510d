/*
 * Reads a level index twice and compares the results: once with the game's own reader, which
 * leaves its list of names in the game state, and once field by field, to learn where the count
 * and each name stand. The count is then held against the names listed. After that the game's
 * list, not the one read here, decides which levels are looked up and returned. The path functions
 * work on the text of a path alone and never ask the file system.
 */
#include "checker/index_check.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "checker/field_places.h"
#include "console/error_trap.h"
#include "console/game_files.h"

namespace checker {

namespace {

std::string LevelLabel(std::size_t number) { return "the file name of level " + std::to_string(number); }

}  // namespace

// A path that ends in a slash gives an empty name. Backslashes don't split here.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryOf(const std::string& path) {
    std::size_t end = path.rfind('/');
    // A run of slashes counts as one: "a//b" gives "a". When nothing is left in front of it, as in
    // "/x", the directory is the root.
    if (end == std::string::npos) return "";
    while (end > 0 && path[end - 1] == '/') --end;
    if (end == 0) return "/";
    return path.substr(0, end);
}

std::string BesideIndex(const std::string& indexPath, const std::string& name) {
    // An empty name stays empty instead of turning into the path of the directory itself. A
    // leading backslash counts as absolute, as it does in LeavesIndexFolder.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return name;
    const std::string directory = DirectoryOf(indexPath);
    if (directory.empty()) return name;
    return directory + "/" + name;
}

// Counts how deep the name stands below the index's folder, part by part. "A/../B" goes 1, 0, 1
// and stays inside; "A/../../B" goes 1, 0, -1 and leaves.
bool LeavesIndexFolder(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return true;
    // The game also reads a name with DOS backslashes as one with slashes.
    int depth = 0;  // folders below the index's own
    std::size_t begin = 0;
    while (begin < name.size()) {
        std::size_t end = name.find_first_of("/\\", begin);
        if (end == std::string::npos) end = name.size();
        const std::string_view part(name.data() + begin, end - begin);
        if (part == "..") {
            // One step above the folder is enough, even if later parts lead back down. Empty parts
            // and "." leave the depth as it is.
            if (--depth < 0) return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        begin = end + 1;
    }
    return false;
}

std::vector<IndexedLevel> CheckIndex(const std::string& content, const std::string& indexPath,
                                     GameReader& reader, FileReport& report,
                                     std::chrono::steady_clock::time_point deadline) {
    // What the game takes from the index.
    play::Game& game = reader.Game();
    {
        // This input is used up by the game's reader, so the second reading below starts on a
        // fresh one over the same content.
        console::TextInput in(content);
        play::ReadLevelIndex(game, in);
    }
    // This refers to the list in the game state and is no copy, so nothing below may read another
    // index into that state while it is in use.
    const std::vector<std::string>& gameNames = game.state.levelIndex;

    // The same fields again, with their places.
    console::TextInput in(content);
    play::FieldReader fields(in);
    // The count is the first field and must be taken before the names, since both come from the
    // same stream.
    const auto count = fields.ReadNumberField();
    std::vector<play::TextField> names;
    while (auto name = fields.ReadTextField()) {
        // An index holds at most as many names as the game can count; stop
        // listing there rather than growing without bound on a damaged file.
        if (names.size() > static_cast<std::size_t>(play::MaxLevelCount)) break;
        // The list can grow to MaxLevelCount + 1 names, one more than `wanted` can ever be, so a
        // surplus name still shows at the highest count.
        names.push_back(std::move(*name));
    }

    const std::string filename = FileNameOf(indexPath);
    if (filename.size() > LongestFileName) {
        report.Warn({}, "the index's name \"" + Shown(filename) +
                            "\" is longer than 12 characters: the /LI: switch "
                            "takes at most 12, so the game cannot be started on it");
    }

    // The number of levels the count asks for. It stays 0 when the count is missing, below 1, or
    // negative and out of range.
    std::size_t wanted = 0;
    if (count) {
        ReportNumberForm(content, *count, "the level count", report);
        if (count->form == play::NumberForm::OutOfRange) {
            report.Error(count->info.begin, "the level count \"" + Shown(count->text) +
                                                "\" is too large for the game's numbers");
        } else if (count->value != std::floor(count->value) && count->value > 0) {
            // 2.5 is reported as 2 levels and 0.5 as 0 levels; for the latter `wanted` stays 0 as
            // well.
            report.Warn(count->info.begin,
                        "the level count " + NumberShown(count->value) +
                            " is not a whole number: the game counts " +
                            Counted(static_cast<long long>(std::floor(count->value)), "level"));
        }
        if (count->form != play::NumberForm::OutOfRange && count->value >= 1) {
            // The comparison is made in float before the conversion, because converting a float
            // too large for size_t is undefined.
            wanted = count->value >= static_cast<float>(play::MaxLevelCount)
                         ? static_cast<std::size_t>(play::MaxLevelCount)
                         : static_cast<std::size_t>(std::floor(count->value));
        } else if (count->form == play::NumberForm::OutOfRange && !count->negative) {
            // A positive count too large to read still asks for as many levels as possible, so the
            // comparison with the names below goes on.
            wanted = static_cast<std::size_t>(play::MaxLevelCount);
        }
    }
    const play::FilePosition countAt = count ? count->info.begin : play::FilePosition{};

    // Names beyond the count are not checked for their form, as the game does not read them.
    for (std::size_t i = 0; i < names.size() && i < wanted; ++i) {
        ReportTextForm(content, names[i], LevelLabel(i + 1), report);
    }
    if (wanted == 0) {
        if (names.empty()) {
            report.Warn(countAt, "the index holds no levels: a game goes straight to the victory");
        } else {
            report.Error(countAt, "the level count is " +
                                      (count ? NumberShown(count->value) : std::string("missing")) +
                                      ", so the game plays none of the " +
                                      Counted(static_cast<long long>(names.size()), "name") + " listed");
        }
    } else if (names.size() > wanted) {
        // names[wanted] is the first name left over: with a count of 3 and 5 names it is the
        // fourth, and the finding points there.
        report.Warn(names[wanted].info.begin,
                    "the level count says " + Counted(static_cast<long long>(wanted), "level") +
                        " but the index lists " + std::to_string(names.size()) +
                        " names: the game reads only the first " + std::to_string(wanted) + ", and \"" +
                        Shown(names[wanted].text) + "\" and any after it are never played");
    } else if (names.size() < wanted) {
        std::string what;
        // What follows from too few names is taken from the list the game's reader left. With a
        // count of 5, 3 names and 5 entries in the game's list, levels 4 to 5 are reported as
        // replays.
        if (gameNames.size() > names.size()) {
            what = "levels " + std::to_string(names.size() + 1) + " to " + std::to_string(wanted) +
                   " have no file, and each of them replays the level before it";
        } else if (gameNames.empty()) {
            what = "the game has no level to play";
        } else {
            what = "the game plays only the " + Counted(static_cast<long long>(gameNames.size()), "level") +
                   " listed";
        }
        report.Error(countAt,
                     "the level count says " + Counted(static_cast<long long>(wanted), "level") +
                         " but the index lists " +
                         (names.empty() ? std::string("no names")
                                        : "only " + Counted(static_cast<long long>(names.size()), "name")) +
                         ": " + what);
    }

    std::vector<IndexedLevel> levels;
    // Each entry of the game's list gives one returned level, whatever happens to it below, so
    // numbers run from 1 without gaps.
    for (std::size_t i = 0; i < gameNames.size(); ++i) {
        IndexedLevel level;
        level.number = static_cast<int>(i) + 1;
        level.name = gameNames[i];
        level.path = BesideIndex(indexPath, level.name);
        // An entry beyond the listed names has no place of its own and gets the point where the
        // second reading stopped.
        const play::FilePosition at = i < names.size() ? names[i].info.begin : fields.Position();
        level.at = at;
        if (level.name.empty()) {
            // Entries beyond the listed names are already covered by the finding on the count, so
            // only a name written empty in the index is reported here.
            if (i < names.size())
                report.Error(at, "level " + std::to_string(level.number) +
                                     " has an empty file name: it replays the level before it");
            levels.push_back(std::move(level));
            continue;
        }
        if (level.name.size() > LongestFileName) {
            report.Warn(at,
                        "the file name \"" + Shown(level.name) +
                            "\" is longer than 12 characters: the game's own system knows only names of 8 "
                            "characters, a point and 3 more");
        }
        if (LeavesIndexFolder(level.name)) {
            report.Warn(at, "the file name \"" + Shown(level.name) +
                                "\" reaches outside the index's folder: the game reads it from there, but "
                                "the level cannot travel with the pack");
        }
        // The time is looked at before every lookup. Levels reached too late still get the
        // findings on their names above, and lookedFor tells them apart from levels whose file did
        // not open.
        if (std::chrono::steady_clock::now() >= deadline) {
            level.lookedFor = false;
            levels.push_back(std::move(level));
            continue;
        }
        std::unique_ptr<console::FileInput> file;
        const int failure = console::OpenGameFile(reader.Files(), level.path, file);
        // The file is opened only to learn whether that works, and closed before anything else is
        // done with the path.
        file.reset();
        if (failure == console::FileNotFound) {
            // The full path is named only when it differs from what the index writes, that is,
            // when the index's directory was put in front.
            const std::string lookedFor = level.path == level.name
                                              ? "also ignoring case"
                                              : "looked for as " + level.path + ", also ignoring case";
            report.Error(at, "level " + std::to_string(level.number) + ": there is no file \"" +
                                 Shown(level.name) + "\" (" + lookedFor +
                                 "): the game replays the level before it");
        } else if (failure != 0) {
            report.Error(at, "level " + std::to_string(level.number) + ": \"" + Shown(level.name) +
                                 "\" cannot be opened as a plain file: the game replays the level before it");
        } else {
            level.opens = true;
            const std::string found = reader.Files().Find(level.path);
            if (found != level.path) {
                report.Note(at, "level " + std::to_string(level.number) + " is the file " + found +
                                    " (found ignoring case)");
                // From here on the path is the name as found, so later reading and reports use the
                // real file; level.name keeps the index's spelling.
                level.path = found;
            }
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace checker
