/*
 * Turns the words of the command line into a CommandLine and builds the usage text, both from one
 * table of options, so a row added there is parsed and shown together. ParseCommandLine looks each
 * "--" word up in the table and calls the row's reader, which stores into the CommandLine and
 * takes following words through OptionWords, moving the parser's own index along. Checks between
 * options wait until the words have been read, so they do not depend on the order typed. A failed
 * reader or check ends the parse with its message. AnsweredAtOnce and FromStartDir serve the
 * caller after a successful parse.
 */
#include "host/common/program/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "console/portable.h"
#include "host/common/program/path_text.h"

namespace host::common::inline program {

namespace {

// A bare "--" counts as an option too, and is then refused as unknown because no row has that
// name. A single dash, as in "-x", leaves the word to the game.
bool IsOption(const std::string& word) { return word.size() >= 2 && word.compare(0, 2, "--") == 0; }

// Two decimal digits at `at`, as a number; nothing when they are not there.
std::optional<int> TwoDigits(std::string_view text, std::size_t at) {
    // Callers pass positions that may be at or past the end of the text, so the length is tested
    // before either character is read. For "12:" with `at` 3, 5 > 3 gives nothing.
    if (at + 2 > text.size()) return std::nullopt;
    const char a = text[at];
    const char b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "3x" leaves ptr short of the end. Empty text, "+3" and a number too large for an int come back
// as errors, and "-3" is read but falls below 1.
std::optional<int> ParseScale(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > MaxWindowScale) return std::nullopt;
    return value;
}

}  // namespace

// Checks the characters first and converts after, so that signs, exponents, blanks and words such
// as "inf" never reach the conversion.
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
    // The digits on both sides of the point are counted together: "2.5" has two, while
    // "1234567.125" has ten and is refused. A lone "." has no digit, and "1.2.3" has two points.
    if (digits == 0 || points > 1 || digits > 9) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = console::ReadReal(text.data(), end, value);
    // "0" and "0.0" get past the character check and are stopped here. Written as !(value > 0),
    // the test would refuse a NaN as well.
    if (ec != std::errc() || ptr != end || !(value > 0)) return std::nullopt;
    return value;
}

// Moves `at` through the text field by field, and each step relies on the one before having proved
// that its characters exist. The ranges are checked last, once the shape is known to be right.
std::optional<std::int32_t> ParseClockTime(std::string_view text) {
    // H:MM:SS or HH:MM:SS, then optionally .cc
    const std::size_t firstColon = text.find(':');
    // Text without a colon fails here as well, since npos is neither 1 nor 2. At most two hour
    // digits are left, so the sum below cannot overflow.
    if (firstColon != 1 && firstColon != 2) return std::nullopt;
    int hours = 0;
    for (std::size_t i = 0; i < firstColon; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        hours = hours * 10 + (text[i] - '0');
    }
    std::size_t at = firstColon + 1;
    const auto minutes = TwoDigits(text, at);
    // The length test must come before text[at + 2]: TwoDigits proves only that the two digits are
    // there, not that a colon follows them.
    if (!minutes || at + 2 >= text.size() || text[at + 2] != ':') return std::nullopt;
    at += 3;
    const auto seconds = TwoDigits(text, at);
    if (!seconds) return std::nullopt;
    at += 2;
    int hundredths = 0;
    if (at < text.size()) {
        if (text[at] != '.') return std::nullopt;
        const auto cc = TwoDigits(text, at + 1);
        // The point and exactly two digits must end the text, so "12:00:00.5" and "12:00:00.123"
        // are both refused, as is a point with nothing after it.
        if (!cc || at + 3 != text.size()) return std::nullopt;
        hundredths = *cc;
    }
    if (hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    // For "1:02:03.04": 1 * 60 + 2 = 62 minutes, 62 * 60 + 3 = 3723 seconds, 3723 * 100 + 4 =
    // 372304. The latest time, 23:59:59.99, gives 8639999, well within 32 bits.
    return ((hours * 60 + *minutes) * 60 + *seconds) * 100 + hundredths;
}

namespace {

// What an option reads of the words after it, and its value.
class OptionWords {
public:
    // `at` is the parser's loop index, held by reference: a word taken here is one the parser will
    // not see again. The words and the index must outlive this object.
    OptionWords(std::string_view name, const std::vector<std::string>& args, std::size_t& at,
                std::optional<std::string> inlineValue)
        : name_(name), args_(args), at_(at), inlineValue_(std::move(inlineValue)) {}

    std::string_view Name() const { return name_; }
    // The value of "--name=value", or else the next word, which must not be an
    // option itself (a forgotten value is then reported instead of swallowing
    // the next option). False when there is none or it is empty.
    bool Take(std::string& into) {
        // An inline value rules out the next word even when it is empty: "--wav= x" fails and does
        // not take x. It may also begin with "--", which a separate word may not.
        if (inlineValue_) {
            into = *inlineValue_;
        } else if (NextIsWord()) {
            // The index stands on the option, so it moves first and then names the value. The
            // parser's own ++i afterwards steps past that value.
            into = args_[++at_];
        } else {
            return false;
        }
        return !into.empty();
    }
    const std::optional<std::string>& Inline() const { return inlineValue_; }
    bool HasNext() const { return at_ + 1 < args_.size(); }
    bool NextIsWord() const { return HasNext() && !IsOption(args_[at_ + 1]); }
    // Reads past the last word unless HasNext() was true, so callers ask that or NextIsWord()
    // first. The same holds for TakeNext().
    const std::string& Next() const { return args_[at_ + 1]; }
    std::string TakeNext() { return args_[++at_]; }
    // Every word up to the next option.
    void TakeWords(std::vector<std::string>& into) {
        while (NextIsWord()) into.push_back(TakeNext());
    }

private:
    std::string_view name_;
    const std::vector<std::string>& args_;
    std::size_t& at_;
    std::optional<std::string> inlineValue_;
};

// An option's reading: failed with what is wrong when it cannot be read.
using OptionReader = Result (*)(CommandLine& options, OptionWords& words);

// A switch: the option alone sets it.
template <bool CommandLine::*flag>
Result Set(CommandLine& options, OptionWords&) {
    // The field is a template argument, so each switch gets its own plain function that fits
    // OptionReader and needs no state.
    options.*flag = true;
    return Result::Done();
}

// A word after the option, kept as it stands; `needs` names what it is
// when it is missing.
template <std::string CommandLine::*text, const char* needs>
Result Take(CommandLine& options, OptionWords& words) {
    // Writes straight into the field, so an option given twice keeps its last value.
    if (words.Take(options.*text)) return Result::Done();
    return Result::Failed(std::string(words.Name()) + " needs " + needs);
}
// These are named arrays because a string literal cannot be a template argument, while the address
// of a constant with static storage can.
constexpr char AFileName[] = "a file name";
constexpr char ADirectory[] = "a directory";
constexpr char ALevelIndex[] = "a level index";
constexpr char ThePagesAddress[] = "the page's address";

// One host option: its name, its argument as the usage shows it (empty: it
// takes no value), where it applies (the usage puts it before the help), its
// help (a line break goes on in the help's column) and its reading. The usage
// lists the options in this order.
struct OptionRow {
    std::string_view name;
    // An empty argument is also what makes the parser refuse "--name=value" for this option.
    std::string_view argument;
    std::string_view where;
    std::string_view help;
    OptionReader read;
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// OptionRow. Names must be distinct: the parser's search runs to the end and would keep the last
// of two equal rows.
constexpr OptionRow Options[] = {
    {"--headless", "", "", "no window and no sound; virtual clock; keys from --script",
     Set<&CommandLine::headless>},
    {"--script", "FILE", "", "the key script of a headless run", Take<&CommandLine::scriptPath, AFileName>},
    {"--clock", "HH:MM:SS.cc", "headless, --replay",
     "the time of day the clock starts at\n(12:00:00.00; --replay: the one the script was recorded at)",
     [](CommandLine& o, OptionWords& w) {
         std::string value;
         if (!w.Take(value)) return Result::Failed("--clock needs a time of day, HH:MM:SS.cc");
         const auto hundredths = ParseClockTime(value);
         if (!hundredths) return Result::Failed("--clock: '" + value + "' is not a time of day HH:MM:SS.cc");
         o.startHundredths = *hundredths;
         // The start time has a default, noon, so its value alone cannot tell "--clock 12:00:00"
         // from no --clock. The flag keeps the difference.
         o.clockGiven = true;
         return Result::Done();
     }},
    {"--game-dir", "DIR", "", "play in DIR: the game reads and writes its files there",
     Take<&CommandLine::gameDir, ADirectory>},
    {"--user-dir", "", "", "play in your own game directory (set up on first use)",
     Set<&CommandLine::userDir>},
    {"--wav", "FILE", "", "record the speaker as a WAV file", Take<&CommandLine::wavPath, AFileName>},
    {"--scale", "N", "window", "initial size N times 320x240 (3)",
     [](CommandLine& o, OptionWords& w) {
         std::string value;
         if (!w.Take(value)) return Result::Failed("--scale needs a whole number");
         const auto scale = ParseScale(value);
         if (!scale) {
             return Result::Failed("--scale: '" + value + "' is not a whole number from 1 to " +
                                   std::to_string(MaxWindowScale));
         }
         o.scale = *scale;
         // Kept apart from the value for the same reason: "--scale 3" asks for the default size,
         // yet still counts as given.
         o.scaleGiven = true;
         return Result::Done();
     }},
    {"--fullscreen", "", "window", "start in full screen", Set<&CommandLine::fullscreen>},
    {"--square-pixels", "", "window", "square pixels instead of the 4:3 screen shape",
     Set<&CommandLine::squarePixels>},
    {"--record", "FILE", "window", "write the game played as a key script that replays it",
     Take<&CommandLine::recordPath, AFileName>},
    {"--replay", "FILE", "window", "play a key script back on the real clock",
     Take<&CommandLine::replayPath, AFileName>},
    {"--terminal", "", "", "play in this terminal (the default with no display)",
     Set<&CommandLine::terminal>},
    {"--terminal-bell", "", "in the terminal", "ring the bell for each sound effect",
     Set<&CommandLine::terminalBell>},
    {"--check", "FILE...", "", "check a level index and its level files",
     [](CommandLine& o, OptionWords& w) {
         o.check = true;
         // The inline name is only the first file: "--check=a b" checks both a and b, because the
         // words after it are still taken below.
         if (w.Inline()) {
             if (w.Inline()->empty()) return Result::Failed("--check needs a file name");
             o.checkFiles.push_back(*w.Inline());
         }
         w.TakeWords(o.checkFiles);
         // In "--check --fix-line-ends FILE" the files come after the second option, so an empty
         // list is let through here. This holds only when --fix-line-ends is the very next word.
         // ParseCommandLine tests the list again at the end.
         const bool fixFollows = w.HasNext() && w.Next() == "--fix-line-ends";
         if (o.checkFiles.empty() && !fixFollows)
             return Result::Failed("--check needs at least one file name");
         return Result::Done();
     }},
    {"--solution", "FILE", "with --check", "write a headless script playing the solution",
     Take<&CommandLine::solutionPath, AFileName>},
    {"--par", "", "with --check", "add a table of every level's fewest moves", Set<&CommandLine::par>},
    {"--fix-line-ends", "", "with --check",
     "first save the files whose lines end in LF alone\nwith CR LF line ends, as the game reads them",
     [](CommandLine& o, OptionWords& w) {
         // The files to mend may follow it, as they follow --check.
         o.fixLineEnds = true;
         // Adds to the list that --check fills and does not replace it: "--check a --fix-line-ends
         // b" names a and b. With no word following, the list stays as it was, since the files may
         // already have been given.
         w.TakeWords(o.checkFiles);
         return Result::Done();
     }},
    {"--check-seconds", "N", "with --check", "the time the whole check may take (300)",
     [](CommandLine& o, OptionWords& w) {
         std::string value;
         if (!w.Take(value)) return Result::Failed("--check-seconds needs a number of seconds");
         const auto seconds = ParseSeconds(value);
         if (!seconds)
             return Result::Failed("--check-seconds: '" + value + "' is not a number of seconds above 0");
         o.checkSeconds = *seconds;
         return Result::Done();
     }},
    {"--edit", "[FILE]", "",
     "the level editor: an index's levels, or one level file\n(the game's index when no file is named)",
     [](CommandLine& o, OptionWords& w) {
         o.edit = true;
         if (w.Inline()) {
             if (w.Inline()->empty()) return Result::Failed("--edit needs a file name after '='");
             o.editTarget = *w.Inline();
         } else if (w.NextIsWord() && w.Next().front() != '/') {
             // A next word beginning with '/' is left to the game as a switch, so "--edit /LI:X"
             // names no target and /LI:X goes into the command text. A path from the root
             // therefore has to be written as "--edit=/dir/file".
             o.editTarget = w.TakeNext();
         }
         return Result::Done();
     }},
    {"--practice", "N", "", "play level N alone, no score kept, then a line on how it went",
     [](CommandLine& o, OptionWords& w) {
         std::string value;
         if (!w.Take(value)) return Result::Failed("--practice needs a level number");
         const char* end = value.data() + value.size();
         const auto [ptr, ec] = std::from_chars(value.data(), end, o.practiceLevel);
         // 0 is the field's value for no practice at all, so it cannot be accepted as a level
         // number.
         if (ec != std::errc() || ptr != end || o.practiceLevel < 1)
             return Result::Failed("--practice: '" + value + "' is not a level number from 1 on");
         return Result::Done();
     }},
    {"--export-link", "INDEX", "", "print the link part (after #) that carries a level set",
     Take<&CommandLine::exportLinkIndex, ALevelIndex>},
    {"--page-url", "URL", "with --export-link", "print the whole link to the page",
     Take<&CommandLine::pageUrl, ThePagesAddress>},
    {"--print-config", "", "", "print the settings in force, as a settings file to edit",
     Set<&CommandLine::printConfig>},
    {"--help", "", "", "show this text", Set<&CommandLine::help>},
    {"--version", "", "", "show the version", Set<&CommandLine::version>},
};

// Where the usage's help column starts, after "  " and the option.
constexpr std::size_t HelpColumn = 24;

}  // namespace

ResultOf<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine options;
    const auto fail = [](std::string message) { return Result::Failed(std::move(message)); };
    std::vector<std::string> gameWords;
    // The readers move `i` too: after "--script FILE" it stands on FILE, and the loop goes on
    // behind it.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (!IsOption(word)) {
            gameWords.push_back(word);
            continue;
        }
        // "--name=value" gives the value in the same word.
        std::string name = word;
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--script=a=b" has the name "--script" and the value
        // "a=b".
        if (const auto equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& option : Options) {
            if (option.name == name) row = &option;
        }
        if (row == nullptr) return fail("unknown option '" + word + "'");
        // Must come before the reader runs: Set ignores its words, so "--par=x" would otherwise
        // pass as "--par".
        if (row->argument.empty() && inlineValue) return fail(name + " takes no value");
        // Takes the row's name, not the local copy: OptionWords keeps only a view, and the table's
        // text lasts for the whole run.
        OptionWords words(row->name, args, i, std::move(inlineValue));
        if (Result read = row->read(options, words); !read.Ok()) return read;
    }
    if (options.fixLineEnds && !options.check) return fail("--fix-line-ends goes with --check");
    // Catches "--check --fix-line-ends" with no files behind it, which the --check reader let pass
    // in the hope that they would follow.
    if (options.check && options.checkFiles.empty()) return fail("--check needs at least one file name");
    if (options.gameDir.size() > 0 && options.userDir) {
        return fail("--game-dir and --user-dir cannot be used together");
    }
    // The message names the option actually given: an empty record path means it was --replay.
    // With both given, it names --record.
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
    // --help, --version and --print-config are let through without a script, so they can be
    // combined with --headless.
    if (options.headless && options.scriptPath.empty() && !options.help && !options.version &&
        !options.printConfig) {
        return fail("--headless needs --script FILE");
    }
    // The game's words keep their order even when options stood between them: "/NOSOUND --par
    // /LI:A" gives "/NOSOUND /LI:A". The blank goes before each word but the first, so none leads
    // or trails.
    for (std::size_t i = 0; i < gameWords.size(); ++i) {
        if (i > 0) options.commandText += ' ';
        options.commandText += gameWords[i];
    }
    return options;
}

std::string UsageText() {
    std::string text =
        "usage: vormlin [host options] [/NOSOUND] [/NOLOGO] [/LI:FILE]\n"
        "       vormlin --terminal [--terminal-bell] [game switches]\n"
        "       vormlin --headless --script FILE [--clock HH:MM:SS.cc] [--wav FILE] [game switches]\n"
        "       vormlin --record FILE | --replay FILE [window options] [game switches]\n"
        "       vormlin --check FILE... [--solution FILE] [--par] [--check-seconds N]\n"
        "       vormlin --edit [INDEX | LEVEL-FILE] [host options] [/LI:FILE]\n"
        "       vormlin --practice N [host options] [/LI:FILE]\n"
        "       vormlin --check --fix-line-ends FILE...\n"
        "       vormlin --export-link INDEX [--page-url URL]\n"
        "host options:\n";
    for (const OptionRow& option : Options) {
        std::string line = "  " + std::string(option.name);
        if (!option.argument.empty()) line += " " + std::string(option.argument);
        // Pads to the help column, or by one blank when the option is too long for it. "  --par"
        // has 7 characters and grows to 24; one of 24 or more would still be kept apart from its
        // help.
        line.resize(std::max(HelpColumn, line.size() + 1), ' ');
        if (!option.where.empty()) line += std::string(option.where) + ": ";
        // A line break in the help is followed by 24 blanks, so the next line starts under the
        // first.
        for (const char c : option.help)
            line += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
        text += line + "\n";
    }
    return text + "game switches: /NOSOUND (no sound), /NOLOGO (no logo), /LI:FILE (another level index)\n";
}

// With both options given, --help wins and the version is not printed. Both need a command line
// that parsed: "--help" beside an unknown option has already failed by then.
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
    // An empty path means the option was not given. Joined to the start directory it would name
    // that directory and look like a given path.
    if (path.empty()) return path;
    const std::filesystem::path given = PathFromText(path);
    if (given.is_absolute()) return path;
    // From "/a/b", "../c" becomes "/a/c". The dots are resolved in the text alone, without asking
    // the file system, so the file need not exist and links are not followed. The result holds
    // after a change of directory only if startDir is absolute.
    return PathText((startDir / given).lexically_normal());
}

}  // namespace host::common::program
