#include "host/common/program/command_line.h"

#include <charconv>
#include <cstdio>

#include "console/portable.h"
#include "host/common/program/path_text.h"

namespace host::common::inline program {

namespace {

bool IsOption(const std::string& word) { return word.size() >= 2 && word.compare(0, 2, "--") == 0; }

// Two decimal digits at `at`, as a number; nothing when they are not there.
std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    const char a = text[at];
    const char b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

std::optional<int> ParseScale(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > MaxWindowScale) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> ParseSeconds(const std::string& text) {
    // Digits, with a point and more digits if wanted: no sign, no exponent.
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1 || digits > 9) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = console::ReadReal(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !(value > 0)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ParseClockTime(std::string_view text) {
    // H:MM:SS or HH:MM:SS, then optionally .cc
    const std::size_t firstColon = text.find(':');
    if (firstColon != 1 && firstColon != 2) return std::nullopt;
    int hours = 0;
    for (std::size_t i = 0; i < firstColon; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        hours = hours * 10 + (text[i] - '0');
    }
    std::size_t at = firstColon + 1;
    const auto minutes = TwoDigits(text, at);
    if (!minutes || at + 2 >= text.size() || text[at + 2] != ':') return std::nullopt;
    at += 3;
    const auto seconds = TwoDigits(text, at);
    if (!seconds) return std::nullopt;
    at += 2;
    int hundredths = 0;
    if (at < text.size()) {
        if (text[at] != '.') return std::nullopt;
        const auto cc = TwoDigits(text, at + 1);
        if (!cc || at + 3 != text.size()) return std::nullopt;
        hundredths = *cc;
    }
    if (hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    return ((hours * 60 + *minutes) * 60 + *seconds) * 100 + hundredths;
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine options;
    CommandLineResult result;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    std::vector<std::string> gameWords;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!IsOption(word)) {
            gameWords.push_back(word);
            continue;
        }
        // "--name=value" gives the value in the same word; otherwise it is the next
        // word, which must not be an option itself (a forgotten value is then
        // reported instead of swallowing the next option).
        std::string name = word;
        std::optional<std::string> inlineValue;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        auto takesValue = [&](std::string& into) -> bool {
            if (inlineValue) {
                into = *inlineValue;
            } else if (i + 1 < args.size() && !IsOption(args[i + 1])) {
                into = args[++i];
            } else {
                return false;
            }
            return !into.empty();
        };
        auto noValue = [&]() { return !inlineValue.has_value(); };

        if (name == "--headless" && noValue()) {
            options.headless = true;
        } else if (name == "--script") {
            if (!takesValue(options.scriptPath)) return fail("--script needs a file name");
        } else if (name == "--clock") {
            std::string value;
            if (!takesValue(value)) return fail("--clock needs a time of day, HH:MM:SS.cc");
            const auto hundredths = ParseClockTime(value);
            if (!hundredths) return fail("--clock: '" + value + "' is not a time of day HH:MM:SS.cc");
            options.startHundredths = *hundredths;
            options.clockGiven = true;
        } else if (name == "--game-dir") {
            if (!takesValue(options.gameDir)) return fail("--game-dir needs a directory");
        } else if (name == "--user-dir" && noValue()) {
            options.userDir = true;
        } else if (name == "--wav") {
            if (!takesValue(options.wavPath)) return fail("--wav needs a file name");
        } else if (name == "--scale") {
            std::string value;
            if (!takesValue(value)) return fail("--scale needs a whole number");
            const auto scale = ParseScale(value);
            if (!scale) {
                return fail("--scale: '" + value + "' is not a whole number from 1 to " +
                            std::to_string(MaxWindowScale));
            }
            options.scale = *scale;
            options.scaleGiven = true;
        } else if (name == "--fullscreen" && noValue()) {
            options.fullscreen = true;
        } else if (name == "--square-pixels" && noValue()) {
            options.squarePixels = true;
        } else if (name == "--record") {
            if (!takesValue(options.recordPath)) return fail("--record needs a file name");
        } else if (name == "--replay") {
            if (!takesValue(options.replayPath)) return fail("--replay needs a file name");
        } else if (name == "--terminal" && noValue()) {
            options.terminal = true;
        } else if (name == "--terminal-bell" && noValue()) {
            options.terminalBell = true;
        } else if (name == "--check") {
            options.check = true;
            if (inlineValue) {
                if (inlineValue->empty()) return fail("--check needs a file name");
                options.checkFiles.push_back(*inlineValue);
            }
            while (i + 1 < args.size() && !IsOption(args[i + 1])) options.checkFiles.push_back(args[++i]);
            const bool fixFollows = i + 1 < args.size() && args[i + 1] == "--fix-line-ends";
            if (options.checkFiles.empty() && !fixFollows)
                return fail("--check needs at least one file name");
        } else if (name == "--fix-line-ends" && noValue()) {
            // The files to mend may follow it, as they follow --check.
            options.fixLineEnds = true;
            while (i + 1 < args.size() && !IsOption(args[i + 1])) options.checkFiles.push_back(args[++i]);
        } else if (name == "--solution") {
            if (!takesValue(options.solutionPath)) return fail("--solution needs a file name");
        } else if (name == "--check-seconds") {
            std::string value;
            if (!takesValue(value)) return fail("--check-seconds needs a number of seconds");
            const auto seconds = ParseSeconds(value);
            if (!seconds) return fail("--check-seconds: '" + value + "' is not a number of seconds above 0");
            options.checkSeconds = *seconds;
        } else if (name == "--par" && noValue()) {
            options.par = true;
        } else if (name == "--edit") {
            options.edit = true;
            if (inlineValue) {
                if (inlineValue->empty()) return fail("--edit needs a file name after '='");
                options.editTarget = *inlineValue;
            } else if (i + 1 < args.size() && !IsOption(args[i + 1]) && args[i + 1].front() != '/') {
                options.editTarget = args[++i];
            }
        } else if (name == "--practice") {
            std::string value;
            if (!takesValue(value)) return fail("--practice needs a level number");
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = std::from_chars(value.data(), end, options.practiceLevel);
            if (ec != std::errc() || ptr != end || options.practiceLevel < 1)
                return fail("--practice: '" + value + "' is not a level number from 1 on");
        } else if (name == "--export-link") {
            if (!takesValue(options.exportLinkIndex)) return fail("--export-link needs a level index");
        } else if (name == "--page-url") {
            if (!takesValue(options.pageUrl)) return fail("--page-url needs the page's address");
        } else if (name == "--print-config" && noValue()) {
            options.printConfig = true;
        } else if (name == "--help" && noValue()) {
            options.help = true;
        } else if (name == "--version" && noValue()) {
            options.version = true;
        } else if (inlineValue && (name == "--headless" || name == "--user-dir" || name == "--fullscreen" ||
                                   name == "--square-pixels" || name == "--help" || name == "--version" ||
                                   name == "--par" || name == "--fix-line-ends" || name == "--print-config" ||
                                   name == "--terminal" || name == "--terminal-bell")) {
            return fail(name + " takes no value");
        } else {
            return fail("unknown option '" + word + "'");
        }
    }
    if (options.fixLineEnds && !options.check) return fail("--fix-line-ends goes with --check");
    if (options.check && options.checkFiles.empty()) return fail("--check needs at least one file name");
    if (options.gameDir.size() > 0 && options.userDir) {
        return fail("--game-dir and --user-dir cannot be used together");
    }
    if (options.headless && (!options.recordPath.empty() || !options.replayPath.empty())) {
        return fail(std::string(options.recordPath.empty() ? "--replay" : "--record") +
                    " is for the window, not for --headless (a headless run takes the script with --script)");
    }
    if (!options.recordPath.empty() && !options.replayPath.empty()) {
        return fail("--record and --replay cannot be used together");
    }
    if (options.headless && options.terminal)
        return fail("--headless and --terminal cannot be used together");
    if (options.terminal && (!options.recordPath.empty() || !options.replayPath.empty())) {
        return fail(std::string(options.recordPath.empty() ? "--replay" : "--record") +
                    " is for the window, not for --terminal");
    }
    if (options.edit && options.check) return fail("--edit and --check cannot be used together");
    if (options.practiceLevel > 0 && (options.edit || options.check))
        return fail("--practice goes with neither --edit nor --check");
    if (!options.pageUrl.empty() && options.exportLinkIndex.empty())
        return fail("--page-url goes with --export-link INDEX");
    if (options.headless && options.scriptPath.empty() && !options.help && !options.version &&
        !options.printConfig) {
        return fail("--headless needs --script FILE");
    }
    for (std::size_t i = 0; i < gameWords.size(); ++i) {
        if (i > 0) options.commandText += ' ';
        options.commandText += gameWords[i];
    }
    result.options = std::move(options);
    return result;
}

std::string UsageText() {
    return "usage: vormlin [host options] [/NOSOUND] [/NOLOGO] [/LI:FILE]\n"
           "       vormlin --terminal [--terminal-bell] [game switches]\n"
           "       vormlin --headless --script FILE [--clock HH:MM:SS.cc] [--wav FILE] [game switches]\n"
           "       vormlin --record FILE | --replay FILE [window options] [game switches]\n"
           "       vormlin --check FILE... [--solution FILE] [--par] [--check-seconds N]\n"
           "       vormlin --edit [INDEX | LEVEL-FILE] [host options] [/LI:FILE]\n"
           "       vormlin --practice N [host options] [/LI:FILE]\n"
           "       vormlin --check --fix-line-ends FILE...\n"
           "       vormlin --export-link INDEX [--page-url URL]\n"
           "host options:\n"
           "  --headless            no window and no sound; virtual clock; keys from --script\n"
           "  --script FILE         the key script of a headless run\n"
           "  --clock HH:MM:SS.cc   headless, --replay: the time of day the clock starts at\n"
           "                        (12:00:00.00; --replay: the one the script was recorded at)\n"
           "  --game-dir DIR        play in DIR: the game reads and writes its files there\n"
           "  --user-dir            play in your own game directory (set up on first use)\n"
           "  --wav FILE            record the speaker as a WAV file\n"
           "  --scale N             window: initial size N times 320x240 (3)\n"
           "  --fullscreen          window: start in full screen\n"
           "  --square-pixels       window: square pixels instead of the 4:3 screen shape\n"
           "  --record FILE         window: write the game played as a key script that replays it\n"
           "  --replay FILE         window: play a key script back on the real clock\n"
           "  --terminal            play in this terminal (the default with no display)\n"
           "  --terminal-bell       in the terminal: ring the bell for each sound effect\n"
           "  --check FILE...       check a level index and its level files\n"
           "  --solution FILE       with --check: write a headless script playing the solution\n"
           "  --par                 with --check: add a table of every level's fewest moves\n"
           "  --fix-line-ends       with --check: first save the files whose lines end in LF alone\n"
           "                        with CR LF line ends, as the game reads them\n"
           "  --check-seconds N     with --check: the time the whole check may take (300)\n"
           "  --edit [FILE]         the level editor: an index's levels, or one level file\n"
           "                        (the game's index when no file is named)\n"
           "  --practice N          play level N alone, no score kept, then a line on how it went\n"
           "  --export-link INDEX   print the link part (after #) that carries a level set\n"
           "  --page-url URL        with --export-link: print the whole link to the page\n"
           "  --print-config        print the settings in force, as a settings file to edit\n"
           "  --help                show this text\n"
           "  --version             show the version\n"
           "game switches: /NOSOUND (no sound), /NOLOGO (no logo), /LI:FILE (another level index)\n";
}

bool AnsweredAtOnce(const CommandLine& options) {
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return true;
    }
    if (options.version) {
        std::printf("vormlin %s\n", VORMLIN_VERSION);
        return true;
    }
    return false;
}

std::string FromStartDir(const std::filesystem::path& startDir, const std::string& path) {
    if (path.empty()) return path;
    const std::filesystem::path given = PathFromText(path);
    if (given.is_absolute()) return path;
    return PathText((startDir / given).lexically_normal());
}

}  // namespace host::common::program
