// The soak: the real program, headless and sanitized, plays the bundled levels
// and sets of deliberately odd levels (open edges, start cells off the map or
// on walls, huge counts, empty files, line feeds alone, binary junk) with
// thousands of random keys a round. After every run the program must have ended
// normally, and the score file must be whole, in the game's layout, and must
// have lost no entry that games could not have pushed out.
//
// Everything random comes from one seed, so a failing round can be run again:
// the failure names the seed, the round and the script it played (kept, with
// the game directory). Settings, from the environment:
//   VORMLIN_SOAK_ROUNDS  rounds to play (default 5; every fourth plays each
//                        bundled arena in a run of its own, with a sixth of the keys)
//   VORMLIN_SOAK_KEYS    keys a round (default 2000)
//   VORMLIN_SOAK_SEED    the seed (default fixed)
//   VORMLIN_SOAK_ROUND   play only this round (to replay a failure)
//   VORMLIN_SOAK_KEEP    1: keep the scripts and game directories also when all is well
//   VORMLIN_SOAK_PAIRS   pairs of games run at once in one directory (default 10)

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reliability/reliability_support.h"

namespace {

namespace fs = std::filesystem;
using reliability::ScoreLine;

constexpr std::uint64_t DefaultSeed = 0x5eed2024;
constexpr int DefaultRounds = 5;
constexpr int DefaultKeys = 2000;
constexpr int RunTimeoutMs = 600000;

std::uint64_t Setting(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return std::strtoull(value, nullptr, 0);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // A whole number from `low` to `high`, both included.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }
    bool Chance(double probability) { return Real(0, 1) < probability; }
    template <class T>
    const T& Pick(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(Between(0, static_cast<int>(choices.size()) - 1))];
    }
    char Byte() { return static_cast<char>(Between(0, 255)); }

private:
    std::mt19937_64 engine_;
};

// --- Odd levels ---

// The tiles, the floor weighted heaviest, and now and then any byte at all.
char MapCharacter(Random& random) {
    static const std::string tiles = "                        #########~~DD%%LLkk***$$$@&";
    if (random.Chance(0.02)) {
        char ch = random.Byte();
        return ch == '\r' || ch == '\n' || ch == ',' || ch == '"' ? '?' : ch;
    }
    return tiles[static_cast<std::size_t>(random.Between(0, static_cast<int>(tiles.size()) - 1))];
}

std::string MapRow(Random& random, bool closed, bool edgeRow) {
    int length = 40;
    const double shape = random.Real(0, 1);
    if (shape < 0.06) {
        length = random.Between(0, 39);
    } else if (shape < 0.10) {
        length = random.Between(41, 200);
    } else if (shape < 0.11) {
        length = random.Between(1000, 6000);
    }
    std::string row;
    for (int i = 0; i < length; ++i) {
        const bool edge = i == 0 || i == 39 || edgeRow;
        row += closed && edge && i < 40 ? '#' : MapCharacter(random);
    }
    if (random.Chance(0.05)) row.insert(0, std::string(static_cast<std::size_t>(random.Between(1, 5)), ' '));
    // A row in quotes keeps its leading blanks and may hold commas; one with a
    // comma outside quotes splits into two fields.
    if (random.Chance(0.1)) {
        row = "\"" + row + (random.Chance(0.2) ? ", inside" : "") + "\"";
    } else if (random.Chance(0.03)) {
        row += ",split";
    }
    return row;
}

std::string StartNumber(Random& random, int low, int high) {
    static const std::vector<std::string> odd = {"0",   "-1",   "23",   "24",   "25",  "26",   "41",
                                                 "100", "-1e9", "1e30", "1e39", "2.5", "22.5", "x",
                                                 "",    "1D2",  "-0",   "+3",   "3.",  ".5",   "7e-45"};
    if (random.Chance(0.25)) return random.Pick(odd);
    return std::to_string(random.Between(low, high));
}

std::string OddLevel(Random& random) {
    const double kind = random.Real(0, 1);
    if (kind < 0.05) return "";
    if (kind < 0.10) {
        std::string junk;
        const int length = random.Between(1, 3000);
        for (int i = 0; i < length; ++i) junk += random.Byte();
        return junk;
    }
    const std::string lineEnd = random.Chance(0.12) ? "\n" : "\r\n";
    const bool closed = random.Chance(0.6);
    std::vector<std::string> rows;
    for (int r = 1; r <= 22; ++r) rows.push_back(MapRow(random, closed, r == 1 || r == 22));
    // Traps and coins around the start make games short and scores differ.
    if (random.Chance(0.3)) {
        rows[1] = "#@%$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$#";
        rows[2] = "#%$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$#";
    }
    std::string text;
    int fields = random.Chance(0.1) ? random.Between(0, 27) : 28;
    for (int r = 0; r < 22 && fields > 0; ++r, --fields) text += rows[static_cast<std::size_t>(r)] + lineEnd;
    if (fields-- > 0) {
        std::string name = random.Chance(0.05)
                               ? std::string(static_cast<std::size_t>(random.Between(41, 2000)), 'N')
                               : "Odd " + std::to_string(random.Between(1, 999));
        if (random.Chance(0.05)) name += ", with a comma";
        text += name + lineEnd;
    }
    const int starsOnMap = random.Between(0, 6);
    std::vector<std::string> numbers = {StartNumber(random, 1, 22), StartNumber(random, 1, 40),
                                        StartNumber(random, 1, 22), StartNumber(random, 1, 40),
                                        random.Chance(0.2)
                                            ? random.Pick(std::vector<std::string>{"0", "1e30", "-5", "999"})
                                            : std::to_string(starsOnMap)};
    for (std::size_t i = 0; i < numbers.size() && fields > 0; ++i, --fields) {
        const bool pairWithNext = i % 2 == 0 && i + 1 < numbers.size() && random.Chance(0.5);
        text += numbers[i] + (pairWithNext ? (random.Chance(0.5) ? "," : "  ") : lineEnd);
    }
    if (random.Chance(0.1)) text += "trailing text after the level" + lineEnd;
    return text;
}

// A logo that is cut short or lies about its size.
std::string OddLogo(Random& random) {
    std::string logo(1078, '\0');
    const auto put32 = [&](std::size_t at, std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            logo[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(18, random.Pick(std::vector<std::int32_t>{320, 7, 0, -5, 2147483647}));
    put32(22, random.Pick(std::vector<std::int32_t>{200, 3, 0, -200, 2147483647}));
    for (std::size_t i = 54; i < logo.size(); ++i) logo[i] = random.Byte();
    logo.resize(static_cast<std::size_t>(random.Between(0, 1078 + 3000)), 'x');
    return logo;
}

// Writes a new odd level set into `dir` (the score file stays): an index, some
// levels, now and then a damaged logo or no index at all.
void WriteOddLevels(Random& random, const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "TOPSCORE.ASC") fs::remove_all(entry.path());
    }
    const int levels = random.Between(1, 5);
    std::vector<std::string> names;
    for (int i = 1; i <= levels; ++i) {
        const std::string name = "ODD" + std::to_string(i) + ".LEV";
        reliability::WriteBytes(dir / name, OddLevel(random));
        // Names are found whatever their case.
        std::string written = name;
        if (random.Chance(0.2)) {
            for (char& ch : written) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        names.push_back(written);
    }
    if (random.Chance(0.3)) {
        names.insert(names.begin() + random.Between(0, static_cast<int>(names.size())),
                     random.Pick(std::vector<std::string>{"MISSING.LEV", ".", "NVLEVELS.LI", "TOPSCORE.ASC",
                                                          "", "kru-lr.bmp", "../ODD1.LEV", "\"ODD1.LEV\""}));
    }
    if (random.Chance(0.3)) reliability::WriteBytes(dir / "kru-lr.bmp", OddLogo(random));
    if (random.Chance(0.03)) return;  // no level index: the game ends at once with its message

    const std::string lineEnd = random.Chance(0.1) ? "\n" : "\r\n";
    std::string count = std::to_string(names.size());
    if (random.Chance(0.15))
        count = random.Pick(std::vector<std::string>{"0", "-1", "1e9", "32767", "x", "2.5", "1e39"});
    std::string index = count + lineEnd;
    for (const std::string& name : names) index += name + lineEnd;
    reliability::WriteBytes(dir / "NVLEVELS.LI", index);
}

// --- Random keys ---

std::string RandomKey(Random& random) {
    const double p = random.Real(0, 1);
    if (p < 0.50) return random.Pick(std::vector<std::string>{"w", "a", "s", "d", "W", "A", "S", "D"});
    if (p < 0.54) return random.Pick(std::vector<std::string>{"UP", "DOWN", "LEFT", "RIGHT"});
    if (p < 0.56) return random.Pick(std::vector<std::string>{"R", "r"});
    if (p < 0.563) return "ESC";
    if (p < 0.60) return random.Pick(std::vector<std::string>{"S", "s"});
    if (p < 0.66) return "SPACE";
    if (p < 0.70) return "ENTER";
    if (p < 0.72) return "BACKSPACE";
    if (p < 0.74) return random.Pick(std::vector<std::string>{"I", "i", "C", "c"});
    if (p < 0.75) return "SHIFT";
    if (p < 0.77)
        return random.Pick(std::vector<std::string>{"TAB", "F1", "F12", "HOME", "DEL", "!", ".", "-", "~"});
    static const std::string nameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return std::string(1, nameCharacters[static_cast<std::size_t>(random.Between(0, 61))]);
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string RandomScript(Random& random, int keys) {
    std::string script = "# soak\nwait " + Seconds(random.Real(0.1, 3)) + "\n";
    for (int i = 0; i < keys; ++i) {
        if (random.Chance(0.01)) {
            // A whole name at once, as a fast typist enters it.
            script +=
                "type " +
                random.Pick(std::vector<std::string>{"BOB", "Ann Lee", "  X  ", "ZUVE1234567890ABCDEF"}) +
                "\n";
        } else {
            script += "key " + RandomKey(random) + "\n";
        }
        // Mostly quick keys, as a player hurries; now and then a pause long
        // enough for an animation or a wipe to run to its end.
        const double pause = random.Real(0, 1);
        double seconds = random.Real(0.002, 0.03);
        if (pause > 0.99) {
            seconds = random.Real(2, 10);
        } else if (pause > 0.95) {
            seconds = random.Real(0.3, 2);
        } else if (pause > 0.75) {
            seconds = random.Real(0.03, 0.3);
        }
        script += "wait " + Seconds(seconds) + "\n";
    }
    return script;
}

std::string RandomClock(Random& random) {
    // Now and then just before midnight, when the clock starts again from 0.
    if (random.Chance(0.2)) return "23:59:" + std::to_string(random.Between(30, 59)) + ".00";
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", random.Between(0, 23), random.Between(0, 59),
                  random.Between(0, 59), random.Between(0, 99));
    return text;
}

// --- Checks ---

bool SanitizerSpoke(const std::string& err) {
    for (const char* mark : {"Sanitizer", "runtime error", "LeakSanitizer", "ERROR:"}) {
        if (err.find(mark) != std::string::npos) return true;
    }
    return false;
}

bool ValidNewName(const std::string& name) {
    if (name == "Vormlin") return true;
    if (name.empty() || name.size() > 16) return false;
    for (char ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != ' ') return false;
    }
    return true;
}

// One run of the program and the checks after it. Returns what went wrong, or
// nothing; `newEntries` counts the score table's new entries.
struct RunSetup {
    fs::path dir;  // the game directory, whose score file carries over
    fs::path scriptPath;
    std::vector<std::string> switches;
    std::string clock;
};

std::optional<std::string> PlayAndCheck(const RunSetup& setup, const fs::path& snapshot, int& newEntries,
                                        std::string& command) {
    const fs::path scoreFile = setup.dir / "TOPSCORE.ASC";
    std::string problem;
    std::vector<ScoreLine> before = reliability::EmptyTable();
    const bool hadScores = fs::exists(scoreFile);
    if (hadScores) {
        const auto parsed = reliability::ParseGameScoreFile(reliability::ReadBytes(scoreFile), problem);
        if (!parsed) return "the score file left by the run before: " + problem;
        before = *parsed;
    }
    // Kept as it was, to replay the run from should it fail.
    fs::remove_all(snapshot);
    fs::copy(setup.dir, snapshot, fs::copy_options::recursive);

    testsupport::ProcessOptions options;
    options.program = VORMLIN_BINARY;
    options.args = {"--headless", "--script", setup.scriptPath.string(), "--game-dir", setup.dir.string(),
                    "--clock",    setup.clock};
    options.args.insert(options.args.end(), setup.switches.begin(), setup.switches.end());
    options.timeoutMs = RunTimeoutMs;
    command = VORMLIN_BINARY;
    for (const auto& arg : options.args) command += " '" + arg + "'";
    const testsupport::ProcessResult result = testsupport::RunProcess(options);

    // It ended by itself, with status 0 and nothing from the sanitizers
    if (!result.started || result.timedOut || result.signal != 0 || result.exitStatus != 0 ||
        SanitizerSpoke(result.err)) {
        return "the run did not end normally: " + result.Describe();
    }
    // No half-saved file is left behind
    for (const auto& entry : fs::directory_iterator(setup.dir)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            return "a temporary file is left: " + entry.path().string();
    }
    if (!hadScores && !fs::exists(scoreFile)) return std::nullopt;
    // The score file is whole and lost nothing games could not push out
    const auto after = reliability::ParseGameScoreFile(reliability::ReadBytes(scoreFile), problem);
    if (!after) return "the score file is damaged: " + problem;
    if (!reliability::OnlyImproved(before, *after, problem)) {
        return problem + "\nbefore:\n" + reliability::Describe(before) + "after:\n" +
               reliability::Describe(*after);
    }
    std::vector<ScoreLine> added = *after;
    for (const ScoreLine& entry : before) {
        const auto found = std::find(added.begin(), added.end(), entry);
        if (found != added.end()) added.erase(found);
    }
    for (const ScoreLine& entry : added) {
        if (!ValidNewName(entry.name)) return "a new entry has the name '" + entry.name + "'";
    }
    newEntries += static_cast<int>(added.size());
    return std::nullopt;
}

std::vector<std::string> RandomSwitches(Random& random) {
    std::vector<std::string> switches;
    for (const char* word : {"/NOSOUND", "/NOLOGO"}) {
        if (random.Chance(0.5)) switches.emplace_back(word);
    }
    return switches;
}

constexpr int BundledLevels = 12;

TEST(Soak, RandomPlayEndsNormallyAndNeverDamagesTheScoreFile) {
    const std::uint64_t seed = Setting("VORMLIN_SOAK_SEED", DefaultSeed);
    const int rounds = static_cast<int>(Setting("VORMLIN_SOAK_ROUNDS", DefaultRounds));
    const int keys = static_cast<int>(Setting("VORMLIN_SOAK_KEYS", DefaultKeys));
    const std::uint64_t onlyRound = Setting("VORMLIN_SOAK_ROUND", ~0ULL);
    std::printf("soak: seed %" PRIu64 ", %d rounds of %d keys\n", seed, rounds, keys);

    // Given a game directory with the bundled levels and one for odd levels,
    // each keeping its score file from run to run
    reliability::ScratchDirectory work("soak");
    if (Setting("VORMLIN_SOAK_KEEP", 0) != 0) {
        work.Keep();
        std::printf("soak: keeping %s\n", work.Path().c_str());
    }
    const fs::path bundledDir = work.Path() / "bundled";
    const fs::path oddDir = work.Path() / "odd";
    fs::create_directories(bundledDir);
    fs::create_directories(oddDir);
    for (const auto& entry : fs::directory_iterator(fs::path(VORMLIN_SOURCE_DIR) / "data")) {
        fs::copy_file(entry.path(), bundledDir / entry.path().filename());
    }
    const fs::path snapshot = work.Path() / "before-run";

    long totalKeys = 0;
    for (int round = 0; round < rounds; ++round) {
        if (onlyRound != ~0ULL && static_cast<std::uint64_t>(round) != onlyRound) continue;
        Random random(seed ^ (0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(round + 1)));
        // Every fourth round plays the bundled arenas, each in a run of its own
        // that starts the game on it; the others a new set of odd levels.
        const bool bundled = round % 4 == 0;
        std::vector<RunSetup> runs;
        if (bundled) {
            for (int first = 1; first <= BundledLevels; ++first) {
                std::string index = std::to_string(BundledLevels) + "\r\n";
                for (int i = 0; i < BundledLevels; ++i) {
                    char name[16];
                    std::snprintf(name, sizeof name, "ARENA%02d.LEV", (first - 1 + i) % BundledLevels + 1);
                    index += std::string(name) + "\r\n";
                }
                const std::string indexName = "SOAK" + std::to_string(first) + ".LI";
                reliability::WriteBytes(bundledDir / indexName, index);
                RunSetup run{bundledDir,
                             work.Path() / ("round-" + std::to_string(round) + "-arena-" +
                                            std::to_string(first) + ".script"),
                             RandomSwitches(random), RandomClock(random)};
                run.switches.push_back("/LI:" + indexName);
                reliability::WriteBytes(run.scriptPath, RandomScript(random, keys / 6));
                totalKeys += keys / 6;
                runs.push_back(run);
            }
        } else {
            WriteOddLevels(random, oddDir);
            RunSetup run{oddDir, work.Path() / ("round-" + std::to_string(round) + ".script"),
                         RandomSwitches(random), RandomClock(random)};
            reliability::WriteBytes(run.scriptPath, RandomScript(random, keys));
            totalKeys += keys;
            runs.push_back(run);
        }

        // When the program plays each run's random keys
        int newEntries = 0;
        for (const RunSetup& run : runs) {
            std::string command;
            // Then each run ends normally and leaves a whole score file that lost nothing
            if (const auto problem = PlayAndCheck(run, snapshot, newEntries, command)) {
                work.Keep();
                FAIL() << "round " << round << " (VORMLIN_SOAK_SEED=" << seed
                       << " VORMLIN_SOAK_ROUND=" << round << "): " << *problem
                       << "\n  script: " << run.scriptPath.string()
                       << "\n  game directory after the run: " << run.dir.string() << "\n  to replay: copy "
                       << snapshot.string() << " and run\n  " << command << "\n  with the copy as --game-dir";
            }
        }
        std::printf("soak: round %d (%s): %zu runs, %d new entries in the score tables\n", round,
                    bundled ? "bundled arenas" : "odd levels", runs.size(), newEntries);
        std::fflush(stdout);
    }
    std::printf("soak: %ld random keys played\n", totalKeys);
}

// Two games lost on the traps, each entered under `name`, after a random pause.
std::string TwoGamesAs(Random& random, const std::string& name) {
    const std::string game = "key S\nwait 8\nkey d\nwait 1\nkey s\nwait 1\nkey d\nwait 4\ntype " + name +
                             "\nkey ENTER\nwait 10\nkey SPACE\nwait 5\n";
    return "wait " + Seconds(random.Real(4, 6)) + "\n" + game + game;
}

TEST(Soak, TwoGamesSavingInOneDirectoryLoseNoEntry) {
    const std::uint64_t seed = Setting("VORMLIN_SOAK_SEED", DefaultSeed);
    const int pairs = static_cast<int>(Setting("VORMLIN_SOAK_PAIRS", 10));
    // Given one game directory, played in by two runs at a time, each run
    // ending two games of 0 points under its own name: every game's entry is
    // then among the newest, which stand at the top of the table
    reliability::ScratchDirectory work("soak-pairs");
    reliability::WriteBytes(work.Path() / "NVLEVELS.LI", "1\r\nTRAPS.LEV\r\n");
    reliability::WriteBytes(work.Path() / "TRAPS.LEV", reliability::TrapLevel());
    Random random(seed ^ 0x7A17ULL);
    int lost = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        // When both play at once, started a random moment apart
        std::vector<std::unique_ptr<testsupport::BackgroundProcess>> runs;
        std::vector<std::string> names;
        for (const char* side : {"A", "B"}) {
            names.push_back(side + std::to_string(pair));
            const fs::path script = work.Path() / ("pair-" + names.back() + ".script");
            reliability::WriteBytes(script, TwoGamesAs(random, names.back()));
            testsupport::ProcessOptions options;
            options.program = VORMLIN_BINARY;
            options.args = {"--headless",         "--script", script.string(),     "--game-dir",
                            work.Path().string(), "--clock",  RandomClock(random), "/NOLOGO"};
            if (random.Chance(0.5)) options.args.emplace_back("/NOSOUND");
            options.timeoutMs = RunTimeoutMs;
            runs.push_back(std::make_unique<testsupport::BackgroundProcess>(options));
            std::this_thread::sleep_for(std::chrono::microseconds(random.Between(0, 20000)));
        }
        // Then both end normally, the file is whole, and it holds all four entries
        for (auto& run : runs) {
            ASSERT_TRUE(run->Wait(RunTimeoutMs));
            const testsupport::ProcessResult& result = run->Result();
            ASSERT_TRUE(result.exitStatus == 0 && result.signal == 0 && !SanitizerSpoke(result.err))
                << "pair " << pair << ": " << result.Describe();
        }
        std::string problem;
        const auto table =
            reliability::ParseGameScoreFile(reliability::ReadBytes(work.Path() / "TOPSCORE.ASC"), problem);
        ASSERT_TRUE(table.has_value()) << "pair " << pair << ": " << problem;
        for (const std::string& name : names) {
            const auto entries = std::count_if(table->begin(), table->end(),
                                               [&](const ScoreLine& entry) { return entry.name == name; });
            if (entries != 2) {
                ++lost;
                ADD_FAILURE() << "pair " << pair << ": " << name << " has " << entries << " entries of 2:\n"
                              << reliability::Describe(*table);
            }
        }
    }
    std::printf("soak: %d pairs of runs saving at once: %d runs lost an entry\n", pairs, lost);
}

}  // namespace
