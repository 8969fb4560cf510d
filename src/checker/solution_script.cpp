/*
 * Turns a plan of routes into the text of a headless script, made of "key", "wait" and "cells"
 * lines with "#" lines explaining them. SolutionScriptText writes the command and the notes, gets
 * past the title, then goes through the levels in plan order and hands each one that has a route
 * to WriteLevel. The script has no feedback from the game, so after every press or level it must
 * wait long enough for the next key to be taken. The first level without a route ends the script,
 * and only a script that doesn't stop that way gets the closing steps for the name and the
 * victory.
 */
#include "checker/solution_script.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace checker {

namespace {

// "%g" drops trailing zeros, so 12.0 becomes "12" and 0.1 stays "0.1"; std::to_string would give
// six decimals.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// A path as it can stand on a shell's command line.
std::string ShellWord(const std::string& word) {
    // An empty word falls through to the quotes and becomes '', because written bare it would
    // vanish from the command line.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/-+:") ==
            std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    // A single quote can't stand inside single quotes, so each one closes the quoted part, adds an
    // escaped quote and opens a new part: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string CellWords(const RouteLeg& leg) {
    return "row " + std::to_string(leg.row) + ", column " + std::to_string(leg.column);
}

// Writes one level leg by leg. `press` counts the route's own presses only, not the added ones,
// because both addedBefore and routeKept are given in the route's presses.
void WriteLevel(const ScriptLevel& level, std::ostringstream& out) {
    out << "# Level " << level.number << " \"" << level.levelName << "\" (" << level.fileName
        << "): " << level.moves << " moves\n";
    int stars = 0;
    std::size_t press = 0;
    auto writeKey = [&](char key) { out << "key " << key << "\nwait " << Seconds(MoveWaitSeconds) << "\n"; };
    for (const RouteLeg& leg : level.legs) {
        // Tested before the leg's heading is written, so that a leg whose presses are all replaced
        // leaves no heading behind. With routeKept 5 and legs of 3, 4 and 2 keys, the first leg is
        // written whole, the second stops after 2 keys at the inner test, and the third stops
        // here.
        if (level.endingReplaces && press >= level.routeKept) break;
        switch (leg.goal) {
            case LegGoal::Star:
                ++stars;
                out << "# to the star at " << CellWords(leg) << " (" << stars << " of " << level.starsNeeded
                    << ")\n";
                break;
            case LegGoal::Key:
                out << "# to the key at " << CellWords(leg) << "\n";
                break;
            case LegGoal::Door:
                out << "# through the door at " << CellWords(leg) << "\n";
                break;
            case LegGoal::Barrier:
                out << "# break the barrier at " << CellWords(leg) << " and step in\n";
                break;
            case LegGoal::Exit:
                out << "# into the exit at " << CellWords(leg) << "\n";
                break;
        }
        for (const char key : leg.keys) {
            if (level.endingReplaces && press >= level.routeKept) break;
            // addedBefore may be empty or shorter than the route, so the index is checked before
            // the entry is read.
            if (press < level.addedBefore.size() && !level.addedBefore[press].empty()) {
                const std::string& added = level.addedBefore[press];
                out << "# keep clear of the enemy: " << added.size() << (added.size() == 1 ? " press" : " presses")
                    << " off the route\n";
                for (const char extra : added) writeKey(extra);
                out << "# back on the route\n";
            }
            writeKey(key);
            ++press;
        }
    }
    // The ending goes in after the kept presses and has no leg headings, as it is a plain run of
    // keys rather than legs with goals.
    if (level.endingReplaces) {
        if (level.endingRunsFromEnemy) {
            out << "# run from the hunting enemy until it wanders off, then on to the stars still needed and the exit\n";
        } else {
            out << "# lead the hunting enemy into a trap, then on to the stars still needed and the exit\n";
        }
        for (const char key : level.ending) writeKey(key);
    }
}

}  // namespace

std::string SolutionScriptText(const ScriptPlan& plan, const std::string& scriptPath) {
    std::ostringstream out;
    const std::filesystem::path checked(plan.checkedPath);
    const std::string directory = checked.parent_path().string();
    const std::string indexName = plan.fromIndex ? checked.filename().string() : "ONE.LI";
    // A headless run writes its best scores in its game directory: the command
    // plays a copy of the levels' directory, so that the levels' own directory
    // (a source tree, say) stays as it is.
    const std::string copied = ShellWord(directory.empty() ? std::string(".") : directory) + "/.";
    // The copied path ends in "/." so that cp puts the directory's contents straight into the new
    // directory, not a subdirectory holding them; a bare file name has no parent path and stands
    // for ".". The "&&" links keep the game from starting when the copy fails.
    const std::string command = "d=$(mktemp -d) && cp -R " + copied +
                                " \"$d\" && vormlin --headless --script " + ShellWord(scriptPath) +
                                " --game-dir \"$d\" /NOLOGO /LI:" + ShellWord(indexName);
    out << "# " << command << "\n";
    if (plan.fromIndex) {
        out << "# Plays the routes that vormlin --check found for the levels of " << plan.checkedPath
            << ".\n";
        if (indexName.size() > 12) {
            out << "# The /LI: switch takes at most 12 characters: give the index a shorter name first.\n";
        }
    } else {
        out << "# " << plan.checkedPath
            << " is a single level file, and the game plays levels only from a level\n"
            << "# index: put one beside it, ONE.LI, holding the two lines 1 and "
            << checked.filename().string() << " (CR LF line ends).\n";
    }
    out << "# The routes were played with the enemy in, from the game's start at 12:00:00 (no --clock),\n"
        << "# and mended where it gets in the way; vormlin --check says of each level whether the script "
           "wins it.\n"
        << "# The command plays a copy of the levels in a new directory, where the run writes its "
           "TOPSCORE.ASC.\n"
        << "# Waits: " << Seconds(TitleWaitSeconds) << " s for the title, " << Seconds(FirstLevelWaitSeconds)
        << " s from S to the first move, " << Seconds(NextLevelWaitSeconds)
        << " s from a level's last move to the next level's first\n"
        << "# (" << Seconds(NextLevelWaitSeconds + LifeBonusWaitSeconds)
        << " s before every tenth level, for the extra life), " << Seconds(MoveWaitSeconds)
        << " s between moves.\n";
    out << "wait " << Seconds(TitleWaitSeconds) << "\n";
    out << "key S\n";
    out << "wait " << Seconds(FirstLevelWaitSeconds) << "\n";
    // Stays true when the loop ends at the last level of the index, and turns false only at a
    // level without a route, where the best scores would not be reached.
    bool complete = true;
    for (std::size_t i = 0; i < plan.levels.size(); ++i) {
        const ScriptLevel& level = plan.levels[i];
        if (!level.played) {
            out << "# Level " << level.number << " (" << level.fileName << ") has no route (" << level.why
                << "): the script ends here.\n";
            complete = false;
            break;
        }
        WriteLevel(level, out);
        const int next = level.number + 1;
        // After the last level there is no next one to wait for; the closing steps bring their own
        // wait.
        if (next > plan.levelCount) break;
        // The number tested is that of the level to come: after level 9 the wait is 11 + 5 = 16 s,
        // after level 10 it is 11 s again.
        if (next % 10 == 0) {
            out << "# the reward, the extra life, the wipe and the start of level " << next << "\n";
            out << "wait " << Seconds(NextLevelWaitSeconds + LifeBonusWaitSeconds) << "\n";
        } else {
            out << "# the reward, the wipe and the start of level " << next << "\n";
            out << "wait " << Seconds(NextLevelWaitSeconds) << "\n";
        }
    }
    if (complete) {
        out << "# the reward, then the best scores ask for a name: Enter gives the game's own\n";
        out << "wait " << Seconds(NameWaitSeconds) << "\n";
        out << "key ENTER\n";
        out << "# the victory\n";
        out << "wait " << Seconds(EndWaitSeconds) << "\n";
        out << "cells victory.txt\n";
    }
    return out.str();
}

}  // namespace checker
