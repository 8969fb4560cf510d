// ./bench: whole-process figures of the real program, each against its budget.
//
// - Idle: processor time (user + system, from /proc/PID/stat) and wake-ups
//   (the context switches of all its threads, /proc/PID/task/*/status) of the
//   program in a window on a virtual X server while it is left alone 20
//   seconds on the menu and 20 seconds in a level, beside a bare SDL program
//   that only waits for events. Budgets: 0.1% of one core; in a level, where
//   nothing moves, one wake a 5 s rest (0.25 a second, one more for the edge
//   of the stretch measured); on the menu, the panel's deadline alone (a wake
//   with its frame every 11 s: 0.5 a second). With a virtual gamepad plugged
//   in (the preloaded probe attaches one), the wake-ups in a level beside the
//   same bare program with the same gamepad, which waits in SDL's own wait
//   for events: budget no more than it. The same for the terminal, in tmux,
//   beside `cat` waiting on its terminal.
// - Key press to frame: from a key pressed on the X server (XTest) to the
//   return of the first frame shown after it (SDL_RenderPresent, or
//   SDL_UpdateWindowSurface for a window drawn without a renderer; the
//   preloaded probe notes every one), in a level, against the same for a bare SDL program that
//   presents on each key press. Budget: 1.2 times the bare program's.
// - Turns: a turn of the hero and the enemy on the first arena (the turn
//   loop's pass with a movement key typed and polled): with callgrind, the
//   instructions it costs (two runs of different lengths, so that start-up
//   drops out of the difference), budget 3,000, beside the same count for a
//   pass that only types and polls a key; the heap allocations a turn,
//   budget none; the turns a second in process (turn_bench, the best of three
//   runs), budget 3 million, and for the whole headless program (two scripts
//   of different lengths, so that start-up and the title drop out of the
//   difference, each the quickest of three runs), budget 1 million.
// - Start-up: from the fork that starts the program to the return of its first
//   frame shown, as above (a preloaded probe notes it, and how much of the time
//   went to SDL_Init, SDL_CreateRenderer and that first present: the X
//   server's, the desktop's and the GL driver's part), in a window with the
//   logo off; and a whole headless run that quits at once, by turns with a
//   C++ program that only returns. Budgets 100 ms, and 2 ms and 1.5 times the
//   program that returns. Both runs are also counted in instructions with
//   callgrind, which other work on the machine does not change.
// - Peak memory (the kernel's high-water mark of the program's resident
//   memory, VmHWM, read as the run ends, held there by ptrace): a headless
//   run of the whole bundled campaign (which loads none of the window's
//   libraries), beside a C++ program that only returns and one that reads
//   through a stream (the least the shared C++ library and its locale take),
//   and the window at the end of its idle time. Budgets 3 MiB and 80 MiB. The
//   long headless run of the turn figure is shown too, and beside it what
//   its 1 MiB script takes once read, parsed and held (script_memory),
//   budget 4 MiB, and the heap's peak while it is read; and the run that
//   quits at once, beside the program that only returns.
// - Libraries: those mapped as a headless run (with a `shot`), `--check`,
//   `--help` and `--version` end (/proc/PID/maps): none of the window's, the
//   sound's or the X server's (SDL, X11, xcb, ALSA, PulseAudio, Wayland, GL,
//   the window module). Budget none.
//
// - Waiting headless: the processor time (user + system) of a headless run
//   that waits one virtual hour on the title, on an information page, in a
//   level and on the name panel of a best score. Budget: 1 s each. Before the
//   clock moved on over the waiting loops' idle passes an hour took 8.3 s on
//   the title and 7.5 s in a level (a `wait 86400` on the title over 120 s).
//   Beside them, the instructions of the hour on the title (callgrind) with a
//   score table whose best score is 1e38 (far too long for its row), against
//   the same with an ordinary table: budget 1.05 of it.
//
// - The level checker: `--check` of the bundled index with `--solution` and
//   without, each the quickest of three runs; budgets 3 s and 0.3 s. Beside
//   them, headless runs of the solution script the check writes (the game
//   playing what the checker found) and a check of the first level alone.
//   And the route search's memory at its bound of 400,000 situations: the
//   peak memory of a check of an open room of 120 stars (the search for the
//   fewest moves stops at the bound) less that of the check of the first
//   level, in all and a situation. Budgets 32 MiB and 64 bytes.
//   The instructions of `--check --solution` of the bundled index under
//   callgrind, at most half the 7.7 billion it took before the checker's
//   test plays left out the status lines, the pixels and the rehashing that
//   nobody reads. And `--check` of an open room of 20, 100, 400 and 700
//   stars with one walled off, each answered by the cells in reach before
//   any search: budget 50 ms each, beside the check of the first level.
// - The editor's live verdict: on every bundled level, the time from a change
//   to the final verdict, stepped a slice at a time as the editor's waiting
//   loop steps it (live_verdict_bench, the quickest of three), the slowest
//   level against 100 ms, beside `--check` of the same file; and its longest
//   slice, the longest a key waits for the editor while a check runs, on the
//   bundled levels and on an open room of 30 stars (the test's fixture).
//   Budgets 100 ms and 16 ms.
//
// Ends with status 0 when every budget is kept, 1 otherwise.

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checker/large_levels.h"
#include "reliability/reliability_support.h"

namespace {

namespace fs = std::filesystem;

std::int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    bool ok = false;
    int status = -1;
    double wallSeconds = 0;
    double processorSeconds = 0;  // user and system
    std::string out;
};

// Runs a program to its end with its output into a file (and `extraEnv`,
// NAME=VALUE, added to its environment), and says how long it took.
Run RunMeasured(const std::vector<std::string>& command, const fs::path& outputFile,
                const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& entry : envText) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // Runs in the directory of its output, so that what a script captures lands there.
    const std::string dir = outputFile.parent_path().string();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    Run run;
    const std::int64_t start = MonotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.wallSeconds = static_cast<double>(MonotonicNs() - start) / 1e9;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ok = run.status == 0;
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.out = reliability::ReadBytes(outputFile);
    return run;
}

// A memory figure of /proc/PID/status ("VmHWM:", "RssAnon:", ...) in MiB.
std::optional<double> StatusMiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
    }
    return std::nullopt;
}

// Runs a program to its end with its output into a file, and holds it there,
// its memory still in place, while `atEnd` looks at it in /proc. False when
// the run does not end well.
bool RunHeldAtEnd(const std::vector<std::string>& command, const fs::path& outputFile,
                  const std::function<void(pid_t)>& atEnd) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = outputFile.string();
    const std::string dir = outputFile.parent_path().string();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(127);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Held first at the exec; from there on also as it ends.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            atEnd(pid);
            signal = 0;
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(signal)));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident memory of a whole run in MiB: the kernel's high-water mark
// of the program's own memory (VmHWM) as it ends. (The largest resident set
// that wait4 tells also counts, up to the exec, the memory of the process that
// started it: here the bench's own.)
std::optional<double> PeakMemoryMiB(const std::vector<std::string>& command, const fs::path& outputFile) {
    std::optional<double> peak;
    if (!RunHeldAtEnd(command, outputFile, [&](pid_t pid) { peak = StatusMiB(pid, "VmHWM:"); }))
        return std::nullopt;
    return peak;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median, if there are values.
std::optional<double> MedianOf(const std::vector<double>& values) {
    std::optional<double> median;
    if (!values.empty()) median.emplace(Median(values));
    return median;
}

// --- The table ---

struct Figure {
    std::string name;
    std::string measured;
    std::string budget;
    std::string verdict;  // "ok", "OVER", "-" (information only), "n/a" (could not measure)
    std::string ratio;    // against the budget or the reference beside it
};

std::vector<Figure> figures;
bool allKept = true;

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Whether a figure keeps its budget; nothing when it was not measured.
std::optional<bool> AtMost(std::optional<double> value, double budget) {
    if (!value) return std::nullopt;
    return *value <= budget;
}
std::optional<bool> AtLeast(std::optional<double> value, double budget) {
    if (!value) return std::nullopt;
    return *value >= budget;
}

void Report(const std::string& name, std::optional<double> value, const char* format,
            const std::string& budget, std::optional<bool> kept, const std::string& ratio = "") {
    Figure figure{name, value ? Format(format, *value) : "not measured", budget, "-", ratio};
    if (!value) {
        figure.verdict = "n/a";
        allKept = false;
    } else if (kept) {
        figure.verdict = *kept ? "ok" : "OVER";
        allKept = allKept && *kept;
    }
    figures.push_back(figure);
    std::fprintf(stderr, "  %s: %s\n", name.c_str(), figure.measured.c_str());
}

void PrintTable() {
    std::printf("\n%-44s %-22s %-16s %-6s %s\n", "figure", "measured", "budget", "", "ratio");
    std::printf("%s\n", std::string(110, '-').c_str());
    for (const Figure& f : figures) {
        std::printf("%-44s %-22s %-16s %-6s %s\n", f.name.c_str(), f.measured.c_str(), f.budget.c_str(),
                    f.verdict.c_str(), f.ratio.c_str());
    }
}

// --- The measurements ---

void CopyData(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(fs::path(VORMLIN_SOURCE_DIR) / "data")) {
        fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
    reliability::WriteBytes(dir / "ONE.LI", "1\r\nARENA01.LEV\r\n");
}

// A headless script that starts a game on the first bundled level and then
// types `turns` movement keys, right and left by turns, fifteen at a time (as
// many as the keyboard buffer holds), each block given 16 ms: one pass a key.
std::string TurnScript(long turns) {
    std::string script = "wait 3\nkey S\nwait 12\n";
    for (long typed = 0; typed < turns; typed += 15) script += "type dadadadadadadad\nwait 0.016\n";
    return script;
}

// "x.xx of the budget" or "x.xx of the reference": a figure over another.
std::string RatioText(std::optional<double> value, std::optional<double> other, const char* of) {
    if (!value || !other || *other == 0) return "";
    return Format("%.2f", *value / *other) + " of " + of;
}

// A number that turn_bench prints after `key`, if the run went well.
std::optional<double> BenchValue(const Run& run, const std::string& key) {
    const std::size_t at = run.out.find(key + " ");
    if (!run.ok || at == std::string::npos) return std::nullopt;
    return std::stod(run.out.substr(at + key.size() + 1));
}

// The instructions one pass of turn_bench costs in `mode`: two runs under
// callgrind that differ only in their passes.
std::optional<double> PassInstructions(const fs::path& work, const std::string& level, const char* mode) {
    std::vector<double> collected;
    for (const char* passes : {"2000", "6000"}) {
        const Run run = RunMeasured(
            {"/usr/bin/valgrind", "--tool=callgrind",
             "--callgrind-out-file=" + (work / "callgrind.out").string(), TURN_BENCH, level, passes, mode},
            work / "callgrind.txt");
        const std::size_t at = run.out.find("Collected : ");
        if (run.ok && at != std::string::npos) collected.push_back(std::stod(run.out.substr(at + 12)));
    }
    if (collected.size() != 2) return std::nullopt;
    return (collected[1] - collected[0]) / 4000.0;
}

void MeasureTurns(const fs::path& work) {
    std::fprintf(stderr, "turn loop...\n");
    const std::string level = (fs::path(VORMLIN_SOURCE_DIR) / "data" / "ARENA01.LEV").string();
    constexpr double InstructionBudget = 3000;
    constexpr double InProcessBudget = 3000000;
    constexpr double HeadlessBudget = 1000000;

    if (reliability::InstalledInPath("valgrind")) {
        const std::optional<double> instructions = PassInstructions(work, level, "turns");
        const std::optional<double> polling = PassInstructions(work, level, "poll");
        Report("instructions a turn (callgrind)", instructions, "%.0f", "<= 3000",
               AtMost(instructions, InstructionBudget), RatioText(instructions, InstructionBudget, "budget"));
        Report("  reference: a pass that only polls a key", polling, "%.0f", "", std::nullopt,
               "turn " + RatioText(instructions, polling, "it"));
    } else {
        Report("instructions a turn (callgrind)", std::nullopt, "%.0f", "valgrind missing", std::nullopt);
    }

    // In process: the best of three runs, for the turns and for the polling alone.
    std::optional<double> perSecond;
    std::optional<double> pollsPerSecond;
    std::optional<double> allocations;
    for (int i = 0; i < 3; ++i) {
        const Run turns = RunMeasured({TURN_BENCH, level, "3000000", "turns"}, work / "turn_bench.txt");
        const Run polls = RunMeasured({TURN_BENCH, level, "30000000", "poll"}, work / "turn_bench.txt");
        const auto rate = BenchValue(turns, "passes_per_second");
        const auto pollRate = BenchValue(polls, "passes_per_second");
        if (rate && (!perSecond || *rate > *perSecond)) perSecond = rate;
        if (pollRate && (!pollsPerSecond || *pollRate > *pollsPerSecond)) pollsPerSecond = pollRate;
        if (!allocations) allocations = BenchValue(turns, "allocations_per_pass");
    }
    Report("heap allocations a turn", allocations, "%.4f", "0", AtMost(allocations, 0));
    Report("turns a second, turn loop in process", perSecond, "%.0f", ">= 3000000",
           AtLeast(perSecond, InProcessBudget), RatioText(perSecond, InProcessBudget, "budget"));
    Report("  reference: polls a second in process", pollsPerSecond, "%.0f", "", std::nullopt,
           "turns " + RatioText(perSecond, pollsPerSecond, "it"));

    // The whole program: a short and a long run differ only in their turns.
    const fs::path dir = work / "headless";
    fs::create_directories(dir);
    CopyData(dir);
    constexpr long ShortTurns = 60000;
    constexpr long LongTurns = 450000;
    // Each length the quickest of three runs: the machine's other work only adds time.
    std::vector<Run> runs;
    for (long turns : {ShortTurns, LongTurns}) {
        const fs::path script = work / ("turns-" + std::to_string(turns) + ".script");
        reliability::WriteBytes(script, TurnScript(turns));
        Run quickest;
        for (int i = 0; i < 3; ++i) {
            const Run run = RunMeasured({VORMLIN_BINARY, "--headless", "--script", script.string(),
                                         "--game-dir", dir.string(), "/LI:ONE.LI", "/NOLOGO", "/NOSOUND"},
                                        work / "headless-turns.txt");
            if (!run.ok) {
                quickest = run;
                break;
            }
            if (!quickest.ok || run.wallSeconds < quickest.wallSeconds) quickest = run;
        }
        runs.push_back(quickest);
    }
    std::optional<double> whole;
    if (runs[0].ok && runs[1].ok && runs[1].wallSeconds > runs[0].wallSeconds) {
        whole = static_cast<double>(LongTurns - ShortTurns) / (runs[1].wallSeconds - runs[0].wallSeconds);
    }
    Report("turns a second, whole headless program", whole, "%.0f", ">= 1000000",
           AtLeast(whole, HeadlessBudget), RatioText(whole, HeadlessBudget, "budget"));
    Report("  reference: the turn loop in process", perSecond, "%.0f", "", std::nullopt,
           "program " + RatioText(whole, perSecond, "it"));
    const fs::path longScript = work / ("turns-" + std::to_string(LongTurns) + ".script");
    const std::optional<double> memory =
        PeakMemoryMiB({VORMLIN_BINARY, "--headless", "--script", longScript.string(), "--game-dir",
                       dir.string(), "/LI:ONE.LI", "/NOLOGO", "/NOSOUND"},
                      work / "headless-turns.txt");
    Report("peak memory, headless, 1 MiB script of keys", memory, "%.1f MiB", "", std::nullopt);
    // The script itself, read as the headless host reads it, without the program around it.
    const Run parsed = RunMeasured({SCRIPT_MEMORY, longScript.string()}, work / "script-memory.txt");
    const auto mib = [](std::optional<double> bytes) {
        return bytes ? std::optional<double>(*bytes / 1048576.0) : std::nullopt;
    };
    std::error_code sizeError;
    const std::uintmax_t fileBytes = fs::file_size(longScript, sizeError);
    std::optional<double> scriptFile;
    if (!sizeError) scriptFile.emplace(static_cast<double>(fileBytes) / 1048576.0);
    const std::optional<double> held = mib(BenchValue(parsed, "held_bytes"));
    const std::optional<double> peak = mib(BenchValue(parsed, "peak_bytes"));
    Report("  of it the script once read (parsed, held)", held, "%.2f MiB", "<= 4 MiB", AtMost(held, 4),
           RatioText(held, scriptFile, "its file"));
    Report("  the heap's peak while reading it", peak, "%.2f MiB", "", std::nullopt,
           RatioText(peak, scriptFile, "its file"));
    Report("  the script's file", scriptFile, "%.2f MiB", "", std::nullopt);

    const std::optional<double> campaignMemory = PeakMemoryMiB(
        {VORMLIN_BINARY, "--headless", "--script",
         (fs::path(VORMLIN_SOURCE_DIR) / "tests" / "e2e" / "levels" / "CAMPAIGN.script").string(),
         "--game-dir", dir.string()},
        work / "campaign.txt");
    // Beside it, the least that a dynamically linked C++ program takes here.
    const auto peakOf = [&](const char* program) {
        std::vector<double> peaks;
        for (int i = 0; i < 5; ++i) {
            if (const auto peak = PeakMemoryMiB({program}, work / "reference.txt")) peaks.push_back(*peak);
        }
        return MedianOf(peaks);
    };
    const std::optional<double> returns = peakOf(RETURNS_AT_ONCE);
    const std::optional<double> streams = peakOf(READS_A_STREAM);
    Report("peak memory, headless, the whole campaign", campaignMemory, "%.1f MiB", "<= 3 MiB",
           AtMost(campaignMemory, 3), RatioText(campaignMemory, 3, "budget"));
    Report("  reference: a C++ program that only returns", returns, "%.1f MiB", "", std::nullopt,
           "campaign " + RatioText(campaignMemory, returns, "it"));
    Report("  reference: one that reads through a stream", streams, "%.1f MiB", "", std::nullopt,
           "campaign " + RatioText(campaignMemory, streams, "it"));
}

// The libraries a run had mapped as it ended (/proc/PID/maps), each once.
std::optional<std::vector<std::string>> MappedLibraries(const std::vector<std::string>& command,
                                                        const fs::path& work) {
    std::string maps;
    if (!RunHeldAtEnd(
            command, work / "mapped.txt",
            [&](pid_t pid) { maps = reliability::ReadBytes("/proc/" + std::to_string(pid) + "/maps"); }) ||
        maps.empty())
        return std::nullopt;
    std::vector<std::string> libraries;
    std::istringstream lines(maps);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string name = fs::path(line.substr(slash)).filename().string();
        if (name.find(".so") == std::string::npos) continue;
        if (std::find(libraries.begin(), libraries.end(), name) == libraries.end()) libraries.push_back(name);
    }
    return libraries;
}

// Runs without a window map none of the window's, the sound's or the X
// server's libraries (read from /proc/PID/maps at their end).
void MeasureLibraries(const fs::path& work) {
    std::fprintf(stderr, "libraries mapped...\n");
    const fs::path dir = work / "libraries";
    fs::create_directories(dir);
    CopyData(dir);
    const fs::path script = work / "shot.script";
    reliability::WriteBytes(script, "wait 1\nshot title.png\nquit\n");
    const char* const windowLibraries[] = {"libSDL2",  "libX11",     "libxcb", "libasound",
                                           "libpulse", "libwayland", "libGL",  "vormlin-window.so"};
    struct Mapped {
        const char* name;
        std::vector<std::string> command;
    };
    const std::string game = VORMLIN_BINARY;
    const Mapped runs[] = {
        {"headless", {game, "--headless", "--script", script.string(), "--game-dir", dir.string()}},
        {"--check", {game, "--check", (dir / "NVLEVELS.LI").string()}},
        {"--help", {game, "--help"}},
        {"--version", {game, "--version"}},
    };
    for (const Mapped& run : runs) {
        const auto libraries = MappedLibraries(run.command, work);
        std::optional<double> window;
        std::string seen;
        if (libraries) {
            window = 0;
            for (const std::string& library : *libraries) {
                for (const char* part : windowLibraries) {
                    if (library.find(part) == std::string::npos) continue;
                    *window += 1;
                    seen += (seen.empty() ? "" : " ") + library;
                }
            }
        }
        Report(std::string("window, sound, X libraries mapped: ") + run.name, window, "%.0f", "0",
               AtMost(window, 0), seen);
        if (run.name == runs[0].name) {
            const auto reference = MappedLibraries({RETURNS_AT_ONCE}, work);
            const auto count = [](const auto& found) {
                return found ? std::optional<double>(static_cast<double>(found->size())) : std::nullopt;
            };
            Report("  libraries mapped in all, headless", count(libraries), "%.0f", "", std::nullopt,
                   "the C++ program that returns: " + (reference ? std::to_string(reference->size()) : "?"));
        }
    }
}

void MeasureHeadlessStart(const fs::path& work) {
    std::fprintf(stderr, "headless start-up...\n");
    const fs::path dir = work / "quick";
    fs::create_directories(dir);
    CopyData(dir);
    const fs::path script = work / "quit.script";
    reliability::WriteBytes(script, "quit\n");
    // By turns with the reference, so that both see the same machine.
    std::vector<double> times;
    std::vector<double> reference;
    for (int i = 0; i < 41; ++i) {
        const Run run = RunMeasured(
            {VORMLIN_BINARY, "--headless", "--script", script.string(), "--game-dir", dir.string()},
            work / "quick.txt");
        const Run bare = RunMeasured({RETURNS_AT_ONCE}, work / "returns.txt");
        if (!run.ok || !bare.ok) {
            times.clear();
            break;
        }
        times.push_back(run.wallSeconds * 1000);
        reference.push_back(bare.wallSeconds * 1000);
    }
    const std::optional<double> median = times.empty() ? std::nullopt : std::optional<double>(Median(times));
    const std::optional<double> bare =
        reference.empty() ? std::nullopt : std::optional<double>(Median(reference));
    std::optional<double> ratio;
    if (median && bare && *bare > 0) ratio = *median / *bare;
    Report("headless run that quits at once (median)", median, "%.2f ms", "<= 2 ms", AtMost(median, 2));
    Report("  a C++ program that only returns (median)", bare, "%.2f ms", "", std::nullopt);
    Report("  the run against it", ratio, "%.2f x", "<= 1.5 x", AtMost(ratio, 1.5));
    std::vector<double> peaks;
    std::vector<double> referencePeaks;
    for (int i = 0; i < 5; ++i) {
        const auto runPeak = PeakMemoryMiB(
            {VORMLIN_BINARY, "--headless", "--script", script.string(), "--game-dir", dir.string()},
            work / "quick.txt");
        const auto barePeak = PeakMemoryMiB({RETURNS_AT_ONCE}, work / "returns.txt");
        if (runPeak) peaks.push_back(*runPeak);
        if (barePeak) referencePeaks.push_back(*barePeak);
    }
    const std::optional<double> peak = MedianOf(peaks);
    const std::optional<double> referencePeak = MedianOf(referencePeaks);
    // The same two runs counted in instructions (the dynamic loader's among them), which the
    // machine's other work does not change.
    if (reliability::InstalledInPath("valgrind")) {
        const auto instructions = [&](std::vector<std::string> command) -> std::optional<double> {
            command.insert(command.begin(), {"/usr/bin/valgrind", "--tool=callgrind",
                                             "--callgrind-out-file=" + (work / "callgrind.out").string()});
            const Run run = RunMeasured(command, work / "callgrind.txt");
            const std::size_t at = run.out.find("Collected : ");
            if (!run.ok || at == std::string::npos) return std::nullopt;
            return std::stod(run.out.substr(at + 12));
        };
        const std::optional<double> counted = instructions(
            {VORMLIN_BINARY, "--headless", "--script", script.string(), "--game-dir", dir.string()});
        const std::optional<double> bareCounted = instructions({RETURNS_AT_ONCE});
        Report("  its instructions (callgrind)", counted, "%.0f", "", std::nullopt);
        Report("  the C++ program that only returns", bareCounted, "%.0f", "", std::nullopt,
               "run " + RatioText(counted, bareCounted, "it"));
    }
    Report("peak memory, headless run that quits at once", peak, "%.1f MiB", "", std::nullopt);
    Report("  the C++ program that only returns", referencePeak, "%.1f MiB", "", std::nullopt,
           "run " + RatioText(peak, referencePeak, "it"));
}

struct Idle {
    std::optional<double> coreShare;  // per cent of one core
    std::optional<double> wakeUps;    // a second
};

// Leaves a running program alone for `seconds`.
Idle IdleFor(pid_t pid, double seconds) {
    const auto cpuBefore = reliability::ProcessorSeconds(pid);
    const auto wakeUpsBefore = reliability::WakeUps(pid);
    const std::int64_t start = MonotonicNs();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto cpuAfter = reliability::ProcessorSeconds(pid);
    const auto wakeUpsAfter = reliability::WakeUps(pid);
    const double elapsed = static_cast<double>(MonotonicNs() - start) / 1e9;
    Idle idle;
    if (cpuBefore && cpuAfter) idle.coreShare = (*cpuAfter - *cpuBefore) / elapsed * 100;
    if (wakeUpsBefore && wakeUpsAfter) idle.wakeUps = (*wakeUpsAfter - *wakeUpsBefore) / elapsed;
    return idle;
}

// Presses keys on a virtual X server as a keyboard does (XTest), opened at run
// time like every X library of the bench.
class KeyPresser {
public:
    explicit KeyPresser(const std::string& display) {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtest_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11_ == nullptr || xtest_ == nullptr) return;
        open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
        keysym_ = reinterpret_cast<unsigned long (*)(const char*)>(::dlsym(x11_, "XStringToKeysym"));
        keycode_ =
            reinterpret_cast<unsigned char (*)(void*, unsigned long)>(::dlsym(x11_, "XKeysymToKeycode"));
        flush_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFlush"));
        close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
        fake_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            ::dlsym(xtest_, "XTestFakeKeyEvent"));
        if (open_ && keysym_ && keycode_ && flush_ && close_ && fake_) connection_ = open_(display.c_str());
    }
    ~KeyPresser() {
        if (connection_ != nullptr) close_(connection_);
    }
    KeyPresser(const KeyPresser&) = delete;
    KeyPresser& operator=(const KeyPresser&) = delete;

    bool Ready() const { return connection_ != nullptr; }
    // Presses and releases the key; returns the moment of the press.
    std::int64_t Press(const char* key) {
        const unsigned code = keycode_(connection_, keysym_(key));
        const std::int64_t at = MonotonicNs();
        fake_(connection_, code, 1, 0);
        fake_(connection_, code, 0, 0);
        flush_(connection_);
        return at;
    }

private:
    void* x11_ = nullptr;
    void* xtest_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    unsigned long (*keysym_)(const char*) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
    void* connection_ = nullptr;
};

// Key press to the frame that shows it: presses `d` and `a` by turns and
// takes, for each, the first frame presented after it (from the probe's
// file of presents). The median in milliseconds.
std::optional<double> KeyToFrame(KeyPresser& keys, const fs::path& presentsFile) {
    std::vector<double> latencies;
    for (int i = 0; i < 16; ++i) {
        const std::int64_t pressed = keys.Press(i % 2 == 0 ? "d" : "a");
        std::int64_t shown = 0;
        reliability::WaitFor(
            [&] {
                std::istringstream noted(reliability::ReadBytes(presentsFile));
                std::string word;
                long long ns = 0;
                while (noted >> word >> ns) {
                    if (ns >= pressed) {
                        shown = ns;
                        return true;
                    }
                }
                return false;
            },
            2000);
        if (shown != 0) latencies.push_back(static_cast<double>(shown - pressed) / 1e6);
        // Whatever the key set going has settled before the next one.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (latencies.size() < 12) return std::nullopt;
    return Median(latencies);
}

// Headless runs that wait an hour of virtual time on one screen each.
void MeasureHeadlessWaits(const fs::path& work) {
    std::fprintf(stderr, "headless waits...\n");
    const fs::path dir = work / "waits";
    fs::create_directories(dir);
    CopyData(dir);
    // A level whose hero starts beside a trap: three steps lose the game.
    fs::copy_file(fs::path(VORMLIN_SOURCE_DIR) / "tests" / "e2e" / "screens" / "TRAP.LEV", dir / "TRAP.LEV",
                  fs::copy_options::overwrite_existing);
    reliability::WriteBytes(dir / "TRAP.LI", "1\r\nTRAP.LEV\r\n");
    struct Wait {
        const char* name;
        const char* index;
        const char* script;
    };
    const Wait waits[] = {
        {"an hour waiting on the title, headless", "ONE.LI", "wait 3600\n"},
        {"an hour on an information page, headless", "ONE.LI", "wait 3\nkey I\nwait 3600\n"},
        {"an hour in a level, headless", "ONE.LI", "wait 3\nkey S\nwait 12\nwait 3600\n"},
        {"an hour on the name panel, headless", "TRAP.LI",
         "wait 3\nkey S\nwait 10\nkey d\nwait 0.5\nkey d\nwait 0.5\nkey d\nwait 3600\n"},
    };
    for (const Wait& wait : waits) {
        const fs::path script = work / "wait.script";
        reliability::WriteBytes(script, wait.script);
        const Run run = RunMeasured({VORMLIN_BINARY, "--headless", "--script", script.string(), "--game-dir",
                                     dir.string(), std::string("/LI:") + wait.index, "/NOLOGO"},
                                    work / "wait.txt");
        const std::optional<double> seconds =
            run.ok ? std::optional<double>(run.processorSeconds) : std::nullopt;
        Report(wait.name, seconds, "%.2f s", "<= 1 s", AtMost(seconds, 1));
    }
    // The same hour on the title counted in instructions, with an ordinary
    // score table and with one whose best score is far too long for its row:
    // what the game costs never depends on the values in its files.
    if (!reliability::InstalledInPath("valgrind")) {
        Report("instructions of an hour on the title, a score of 1e38", std::nullopt, "%.0f",
               "valgrind missing", std::nullopt);
        return;
    }
    const fs::path script = work / "hour.script";
    reliability::WriteBytes(script, "wait 3600\n");
    const auto hourInstructions = [&](const std::string& table) -> std::optional<double> {
        const fs::path tableDir = work / "hour-table";
        fs::remove_all(tableDir);
        fs::create_directories(tableDir);
        CopyData(tableDir);
        reliability::WriteBytes(tableDir / "TOPSCORE.ASC", table);
        const Run run = RunMeasured(
            {"/usr/bin/valgrind", "--tool=callgrind",
             "--callgrind-out-file=" + (work / "callgrind.out").string(), VORMLIN_BINARY, "--headless",
             "--script", script.string(), "--game-dir", tableDir.string(), "/LI:ONE.LI", "/NOLOGO"},
            work / "callgrind.txt");
        const std::size_t at = run.out.find("Collected : ");
        if (!run.ok || at == std::string::npos) return std::nullopt;
        return std::stod(run.out.substr(at + 12));
    };
    const std::optional<double> ordinary = hourInstructions(reliability::ReadBytes(
        fs::path(VORMLIN_SOURCE_DIR) / "tests" / "fixtures" / "scores" / "TOPSCORE.ASC"));
    const std::optional<double> huge = hourInstructions("1e38          BIG\r\n");
    const std::optional<double> budget = ordinary ? std::optional<double>(*ordinary * 1.05) : std::nullopt;
    Report("instructions of an hour on the title, a score of 1e38", huge, "%.0f", "<= 1.05 of the reference",
           budget ? AtMost(huge, *budget) : std::nullopt, RatioText(huge, ordinary, "it"));
    Report("  reference: the same with an ordinary table", ordinary, "%.0f", "", std::nullopt);
}

// The window: start-up to the first frame, then idle on the menu and in a level.
void MeasureWindow(const fs::path& work) {
    if (!reliability::InstalledInPath("Xvfb") || !reliability::InstalledInPath("xdotool")) {
        for (const char* name :
             {"start-up to the first frame, window (median)", "idle on the menu, window (% of one core)",
              "idle on the menu, window (wake-ups a second)", "idle in a level, window (% of one core)",
              "idle in a level, window (wake-ups a second)",
              "idle in a level with a gamepad, window (wake-ups a second)", "  the game against it",
              "peak memory, window"}) {
            Report(name, std::nullopt, "", "Xvfb/xdotool missing", std::nullopt);
        }
        return;
    }
    std::fprintf(stderr, "window start-up...\n");
    reliability::VirtualDisplay display;
    if (display.Display().empty()) {
        Report("start-up to the first frame, window (median)", std::nullopt, "", "no X server", std::nullopt);
        return;
    }
    const fs::path dir = work / "window";
    fs::create_directories(dir);
    CopyData(dir);
    const fs::path probeFile = work / "startup-probe.txt";
    testsupport::ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.workingDir = dir.string();
    options.env = {{"DISPLAY", display.Display()}, {"SDL_AUDIODRIVER", "dummy"}};
    options.unsetEnv = {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};

    // Each start: the whole time, and the parts SDL_Init and SDL_CreateRenderer took.
    std::vector<double> total;
    std::vector<double> init;
    std::vector<double> renderer;
    std::vector<double> firstPresent;
    for (int i = 0; i < 7; ++i) {
        fs::remove(probeFile);
        options.args = {"/NOLOGO"};
        options.env.resize(2);
        options.env.emplace_back("LD_PRELOAD", STARTUP_PROBE);
        options.env.emplace_back("VORMLIN_STARTUP_PROBE_FILE", probeFile.string());
        const std::int64_t start = MonotonicNs();
        testsupport::BackgroundProcess game(options);
        const bool shown = reliability::WaitFor(
            [&] { return reliability::ReadBytes(probeFile).find("first_present") != std::string::npos; },
            10000);
        game.Stop();
        if (!shown) {
            total.clear();
            break;
        }
        std::istringstream noted(reliability::ReadBytes(probeFile));
        std::string key;
        long long value = 0;
        while (noted >> key >> value) {
            if (key == "first_frame") total.push_back(static_cast<double>(value - start) / 1e6);
            if (key == "init") init.push_back(static_cast<double>(value) / 1e6);
            if (key == "renderer") renderer.push_back(static_cast<double>(value) / 1e6);
            if (key == "first_present") firstPresent.push_back(static_cast<double>(value) / 1e6);
        }
    }
    const auto median = [](const std::vector<double>& values) {
        return values.empty() ? std::nullopt : std::optional<double>(Median(values));
    };
    const std::optional<double> startUp = median(total);
    Report("start-up to the first frame, window (median)", startUp, "%.1f ms", "<= 100 ms",
           AtMost(startUp, 100));
    Report("  of it in SDL_Init (X server, desktop bus)", median(init), "%.1f ms", "", std::nullopt);
    Report("  of it in SDL_CreateRenderer (GL driver)", median(renderer), "%.1f ms", "", std::nullopt);
    Report("  of it in showing the first frame", median(firstPresent), "%.1f ms", "", std::nullopt);
    // What is left: loading the libraries, the host's first frame and the game's own start-up.
    std::vector<double> rest;
    for (std::size_t i = 0;
         i < total.size() && i < init.size() && i < renderer.size() && i < firstPresent.size(); ++i) {
        rest.push_back(total[i] - init[i] - renderer[i] - firstPresent[i]);
    }
    Report("  the rest: loading, the host, the game", median(rest), "%.1f ms", "", std::nullopt);

    std::fprintf(stderr, "window idle (about 70 seconds)...\n");
    const fs::path presentsFile = work / "presents.txt";
    options.args = {"/NOLOGO"};
    options.env.resize(2);
    // The probe notes every frame presented; while the program is idle it presents none.
    options.env.emplace_back("LD_PRELOAD", STARTUP_PROBE);
    options.env.emplace_back("VORMLIN_PRESENT_PROBE_FILE", presentsFile.string());
    testsupport::BackgroundProcess game(options);
    const auto xdotool = [&](std::vector<std::string> args) {
        testsupport::ProcessOptions tool;
        tool.program = "xdotool";
        tool.args = std::move(args);
        tool.env = {{"DISPLAY", display.Display()}};
        tool.timeoutMs = 15000;
        return testsupport::RunProcess(tool);
    };
    const auto findWindow = [&](const char* name) {
        const auto found = xdotool({"search", "--sync", "--onlyvisible", "--name", name});
        return found.exitStatus == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
    };
    KeyPresser keys(display.Display());
    constexpr double IdleSeconds = 20;
    const std::string window = findWindow("^Vormlin$");
    Idle menu;
    Idle level;
    std::optional<double> keyToFrame;
    if (!window.empty()) {
        // The title animation first, then the menu waits for a key.
        std::this_thread::sleep_for(std::chrono::seconds(4));
        menu = IdleFor(game.Pid(), IdleSeconds);
        xdotool({"windowfocus", "--sync", window});
        xdotool({"key", "s"});
        // The wipe and the level's fanfare, then the turn loop waits for a key.
        std::this_thread::sleep_for(std::chrono::seconds(12));
        level = IdleFor(game.Pid(), IdleSeconds);
        if (keys.Ready()) keyToFrame = KeyToFrame(keys, presentsFile);
    }
    const std::optional<double> memory = game.Running() ? StatusMiB(game.Pid(), "VmHWM:") : std::nullopt;
    const std::optional<double> anonymous = game.Running() ? StatusMiB(game.Pid(), "RssAnon:") : std::nullopt;
    const std::optional<double> files = game.Running() ? StatusMiB(game.Pid(), "RssFile:") : std::nullopt;
    game.Stop();

    // The reference: a bare SDL window that waits for events and presents on each key.
    std::fprintf(stderr, "a bare SDL window beside it (about 15 seconds)...\n");
    const fs::path barePresentsFile = work / "bare-presents.txt";
    testsupport::ProcessOptions bareOptions = options;
    bareOptions.program = BARE_SDL_WINDOW;
    bareOptions.args = {};
    bareOptions.env.back().second = barePresentsFile.string();
    testsupport::BackgroundProcess bare(bareOptions);
    const std::string bareWindow = findWindow("^Bare SDL$");
    Idle bareIdle;
    std::optional<double> bareKeyToFrame;
    if (!bareWindow.empty()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        bareIdle = IdleFor(bare.Pid(), IdleSeconds / 2);
        xdotool({"windowfocus", "--sync", bareWindow});
        if (keys.Ready()) bareKeyToFrame = KeyToFrame(keys, barePresentsFile);
    }
    bare.Stop();

    // A gamepad plugged in: the game in a level, and the bare window with the same gamepad.
    std::fprintf(stderr, "the window and the bare one with a gamepad (about 40 seconds)...\n");
    Idle padLevel;
    Idle bareWithPad;
    {
        testsupport::ProcessOptions padOptions = options;
        padOptions.env.emplace_back("VORMLIN_PROBE_GAMEPAD", "1");
        testsupport::BackgroundProcess padGame(padOptions);
        const std::string padWindow = findWindow("^Vormlin$");
        if (!padWindow.empty()) {
            std::this_thread::sleep_for(std::chrono::seconds(4));
            xdotool({"windowfocus", "--sync", padWindow});
            xdotool({"key", "s"});
            std::this_thread::sleep_for(std::chrono::seconds(12));
            padLevel = IdleFor(padGame.Pid(), IdleSeconds / 2);
        }
        padGame.Stop();
        testsupport::ProcessOptions barePadOptions = bareOptions;
        barePadOptions.args = {"--gamepad"};
        testsupport::BackgroundProcess barePad(barePadOptions);
        if (!findWindow("^Bare SDL$").empty()) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            bareWithPad = IdleFor(barePad.Pid(), IdleSeconds / 2);
        }
        barePad.Stop();
    }
    std::optional<double> keyRatio;
    if (keyToFrame && bareKeyToFrame && *bareKeyToFrame > 0) keyRatio = *keyToFrame / *bareKeyToFrame;

    Report("idle on the menu, window (% of one core)", menu.coreShare, "%.3f %%", "<= 0.1 %",
           AtMost(menu.coreShare, 0.1));
    Report("idle on the menu, window (wake-ups a second)", menu.wakeUps, "%.2f", "<= 0.5",
           AtMost(menu.wakeUps, 0.5));
    Report("idle in a level, window (% of one core)", level.coreShare, "%.3f %%", "<= 0.1 %",
           AtMost(level.coreShare, 0.1));
    Report("idle in a level, window (wake-ups a second)", level.wakeUps, "%.2f", "<= 0.25",
           AtMost(level.wakeUps, 0.25));
    Report("  a bare SDL window idle (% of one core)", bareIdle.coreShare, "%.3f %%", "", std::nullopt);
    Report("  a bare SDL window idle (wake-ups a second)", bareIdle.wakeUps, "%.2f", "", std::nullopt);
    Report("idle in a level with a gamepad, window (wake-ups a second)", padLevel.wakeUps, "%.1f",
           "<= the bare one's",
           bareWithPad.wakeUps ? AtMost(padLevel.wakeUps, *bareWithPad.wakeUps) : std::nullopt);
    Report("  a bare SDL window with a gamepad (wake-ups a second)", bareWithPad.wakeUps, "%.1f", "",
           std::nullopt);
    Report("key press to its frame, in a level (median)", keyToFrame, "%.2f ms", "", std::nullopt);
    Report("  a bare SDL window, key to frame (median)", bareKeyToFrame, "%.2f ms", "", std::nullopt);
    Report("  the game against it", keyRatio, "%.2f x", "<= 1.2 x", AtMost(keyRatio, 1.2));
    Report("peak memory, window", memory, "%.1f MiB", "<= 80 MiB", AtMost(memory, 80));
    Report("  resident now: allocated memory", anonymous, "%.1f MiB", "", std::nullopt);
    Report("  resident now: libraries and files", files, "%.1f MiB", "", std::nullopt);
}

// The terminal in tmux: idle on the menu and in a level, beside `cat` waiting
// on its terminal.
void MeasureTerminal(const fs::path& work) {
    const char* names[] = {"idle on the menu, terminal (wake-ups a second)",
                           "idle in a level, terminal (wake-ups a second)"};
    if (!reliability::InstalledInPath("tmux")) {
        for (const char* name : names) Report(name, std::nullopt, "", "tmux missing", std::nullopt);
        return;
    }
    std::fprintf(stderr, "terminal idle (about 60 seconds)...\n");
    const fs::path dir = work / "terminal";
    fs::create_directories(dir);
    CopyData(dir);
    const std::string socket = (work / "tmux.socket").string();
    const auto tmux = [&](std::vector<std::string> args) {
        testsupport::ProcessOptions tool;
        tool.program = "tmux";
        tool.args = {"-S", socket};
        tool.args.insert(tool.args.end(), args.begin(), args.end());
        tool.unsetEnv = {"TMUX", "DISPLAY", "WAYLAND_DISPLAY"};
        tool.timeoutMs = 15000;
        return testsupport::RunProcess(tool);
    };
    // Each command runs in a session of its own; its process is the pane's.
    const auto start = [&](const std::string& session, const std::string& command) -> pid_t {
        tmux({"new-session", "-d", "-s", session, "-x", "100", "-y", "30", "-c", dir.string(),
              "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy TERM=xterm-256color " + command});
        const auto shown = tmux({"display-message", "-p", "-t", session, "#{pane_pid}"});
        return shown.exitStatus == 0 ? static_cast<pid_t>(std::atol(shown.out.c_str())) : 0;
    };
    constexpr double IdleSeconds = 20;
    Idle menu;
    Idle level;
    Idle bare;
    if (const pid_t game = start("game", std::string(VORMLIN_BINARY) + " --terminal /NOLOGO"); game > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        menu = IdleFor(game, IdleSeconds);
        tmux({"send-keys", "-t", "game", "s"});
        std::this_thread::sleep_for(std::chrono::seconds(12));
        level = IdleFor(game, IdleSeconds);
    }
    if (const pid_t cat = start("bare", "cat"); cat > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        bare = IdleFor(cat, IdleSeconds / 2);
    }
    tmux({"kill-server"});
    Report(names[0], menu.wakeUps, "%.2f", "<= 0.5", AtMost(menu.wakeUps, 0.5));
    Report(names[1], level.wakeUps, "%.2f", "<= 0.25", AtMost(level.wakeUps, 0.25));
    Report("  cat waiting on its terminal (wake-ups a second)", bare.wakeUps, "%.2f", "", std::nullopt);
}

// The level checker's time and the route search's memory.
void MeasureChecker(const fs::path& work) {
    std::fprintf(stderr, "level checker...\n");
    const fs::path dir = work / "checker";
    fs::create_directories(dir);
    CopyData(dir);
    const std::string index = (dir / "NVLEVELS.LI").string();
    const std::string solution = (dir / "SOLUTION.script").string();
    // The quickest of three runs: the machine's other work only adds time.
    auto quickest = [&](const std::vector<std::string>& command) -> std::optional<Run> {
        std::optional<Run> best;
        for (int i = 0; i < 3; ++i) {
            const Run run = RunMeasured(command, work / "checker.txt");
            if (!run.ok) return std::nullopt;
            if (!best || run.wallSeconds < best->wallSeconds) best = run;
        }
        return best;
    };
    auto seconds = [](const std::optional<Run>& run) {
        return run ? std::optional<double>(run->wallSeconds) : std::nullopt;
    };
    const auto withSolution = seconds(quickest({VORMLIN_BINARY, "--check", index, "--solution", solution}));
    const auto played = seconds(quickest({VORMLIN_BINARY, "--headless", "--script", solution, "--game-dir",
                                          dir.string(), "/NOLOGO", "/LI:NVLEVELS.LI"}));
    const auto alone = seconds(quickest({VORMLIN_BINARY, "--check", index}));
    const auto firstRun = quickest({VORMLIN_BINARY, "--check", (dir / "ARENA01.LEV").string()});
    const auto first = seconds(firstRun);
    Report("--check of the bundled levels, --solution", withSolution, "%.2f s", "<= 3 s",
           AtMost(withSolution, 3), RatioText(withSolution, 3, "budget"));
    Report("  reference: the script it writes, headless", played, "%.2f s", "", std::nullopt,
           "check " + RatioText(withSolution, played, "it"));
    Report("--check of the bundled levels", alone, "%.3f s", "<= 0.3 s", AtMost(alone, 0.3),
           RatioText(alone, 0.3, "budget"));
    Report("  reference: --check of the first level", first, "%.3f s", "", std::nullopt,
           "all " + RatioText(alone, first, "it"));

    // The instructions of the check with a solution, beside the figure it had
    // before its test plays left out what nobody reads (measured the same way).
    constexpr double InstructionsBefore = 7703308178;
    if (reliability::InstalledInPath("valgrind")) {
        const Run run = RunMeasured({"/usr/bin/valgrind", "--tool=callgrind",
                                     "--callgrind-out-file=" + (work / "callgrind.out").string(),
                                     VORMLIN_BINARY, "--check", index, "--solution", solution},
                                    work / "callgrind.txt");
        const std::size_t at = run.out.find("Collected : ");
        const std::optional<double> instructions =
            run.ok && at != std::string::npos ? std::optional<double>(std::stod(run.out.substr(at + 12)))
                                              : std::nullopt;
        Report("--check --solution, instructions (callgrind)", instructions, "%.3g", "<= half before",
               AtMost(instructions, InstructionsBefore / 2),
               RatioText(instructions, InstructionsBefore, "before"));
        Report("  reference: the same before", InstructionsBefore, "%.3g", "", std::nullopt);
    } else {
        Report("--check --solution, instructions (callgrind)", std::nullopt, "%.0f", "valgrind missing",
               std::nullopt);
    }

    // An open room of N stars, one of them walled off: the cells in reach
    // show it lost before any search.
    for (const int stars : {20, 100, 400, 700}) {
        const fs::path walled = dir / ("WALLED" + std::to_string(stars) + ".LEV");
        reliability::WriteBytes(walled, checkertest::WalledOffLevel(stars).Bytes());
        // The quickest of three runs; the check finds the error, so it ends with status 1.
        std::optional<double> ms;
        for (int i = 0; i < 3; ++i) {
            const Run run = RunMeasured({VORMLIN_BINARY, "--check", walled.string()}, work / "checker.txt");
            if (run.status != 1 || run.out.find("is walled off, at row 2, column 39") == std::string::npos) {
                ms.reset();
                break;
            }
            ms = std::min(ms.value_or(run.wallSeconds * 1000), run.wallSeconds * 1000);
        }
        Report(
            "--check, " + std::to_string(stars) + " stars, one walled off", ms, "%.1f ms", "<= 50 ms",
            AtMost(ms, 50),
            RatioText(ms, first ? std::optional<double>(*first * 1000) : std::nullopt, "the first level's"));
    }

    constexpr double Situations = 400000;
    reliability::WriteBytes(dir / "STARRY.LEV", checkertest::StarryLevel().Bytes());
    const auto starry = quickest({VORMLIN_BINARY, "--check", (dir / "STARRY.LEV").string()});
    std::optional<double> cap;
    std::optional<double> perSituation;
    std::optional<double> base;
    if (starry && starry->out.find("stopped at 400000 situations") != std::string::npos) {
        base =
            PeakMemoryMiB({VORMLIN_BINARY, "--check", (dir / "ARENA01.LEV").string()}, work / "checker.txt");
        const std::optional<double> peak =
            PeakMemoryMiB({VORMLIN_BINARY, "--check", (dir / "STARRY.LEV").string()}, work / "checker.txt");
        if (base && peak) {
            cap = *peak - *base;
            perSituation = *cap * 1024 * 1024 / Situations;
        }
    }
    Report("route search at its 400,000 situations", cap, "%.1f MiB", "<= 32 MiB", AtMost(cap, 32),
           RatioText(cap, 32, "budget"));
    Report("  a situation", perSituation, "%.0f bytes", "<= 64 bytes", AtMost(perSituation, 64),
           RatioText(perSituation, 64, "budget"));
    Report("  reference: peak, check of the first level", base, "%.1f MiB", "", std::nullopt,
           "search " + RatioText(cap, base, "it"));

    // The editor's live verdict on every bundled level, and the longest slice.
    std::vector<std::string> live{LIVE_VERDICT_BENCH};
    std::string slowest;
    for (int number = 1; number <= 12; ++number)
        live.push_back((dir / ((number < 10 ? "ARENA0" : "ARENA") + std::to_string(number) + ".LEV")).string());
    live.push_back((fs::path(VORMLIN_SOURCE_DIR) / "tests" / "e2e" / "editor" / "open-room.LEV").string());
    const Run liveRun = RunMeasured(live, work / "live.txt");
    double slowestMs = -1;
    std::istringstream lines(liveRun.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" ms ");
        if (at == std::string::npos || line.find("open-room") != std::string::npos) continue;
        const double ms = std::stod(line.substr(at + 4));
        if (ms > slowestMs) {
            slowestMs = ms;
            slowest = line.substr(0, at);
        }
    }
    const std::optional<double> liveMs =
        liveRun.ok && slowestMs >= 0 ? std::optional<double>(slowestMs) : std::nullopt;
    const auto slowestCheck =
        slowest.empty() ? std::nullopt : seconds(quickest({VORMLIN_BINARY, "--check", slowest}));
    Report("editor's live verdict, slowest bundled level", liveMs, "%.1f ms", "<= 100 ms", AtMost(liveMs, 100),
           RatioText(liveMs, 100, "budget"));
    Report("  reference: --check of that file (" + fs::path(slowest).filename().string() + ")",
           slowestCheck ? std::optional<double>(*slowestCheck * 1000) : std::nullopt, "%.1f ms", "", std::nullopt,
           "live " + RatioText(liveMs, slowestCheck ? std::optional<double>(*slowestCheck * 1000) : std::nullopt,
                               "it"));
    const std::optional<double> slice = BenchValue(liveRun, "worst-slice-ms");
    Report("  its longest slice (a key's wait)", slice, "%.2f ms", "<= 16 ms", AtMost(slice, 16),
           RatioText(slice, 16, "budget"));
}

}  // namespace

int main() {
    reliability::ScratchDirectory work("bench");
    MeasureTurns(work.Path());
    MeasureHeadlessStart(work.Path());
    MeasureLibraries(work.Path());
    MeasureHeadlessWaits(work.Path());
    MeasureChecker(work.Path());
    MeasureWindow(work.Path());
    MeasureTerminal(work.Path());
    PrintTable();
    std::printf("\n%s\n",
                allKept ? "All budgets kept." : "Some budgets were missed (OVER) or not measured (n/a).");
    return allKept ? 0 : 1;
}
