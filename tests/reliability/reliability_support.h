#pragma once
// What the soak, the crash-safety and the idle tests share: scratch
// directories, a virtual X server of a test's own, the processor time a
// process has used and how often it was woken, and the score file read
// strictly in the layout the game writes it, for checking that no save ever
// damages it or loses an entry.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace reliability {

namespace fs = std::filesystem;

// A directory of its own, removed afterwards unless kept (to look at a failure).
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& purpose) {
        static int made = 0;
        path_ = fs::temp_directory_path() /
                ("vormlin-" + purpose + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        fs::create_directories(path_);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!keep_) fs::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const fs::path& Path() const { return path_; }
    void Keep() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool InstalledInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Polls `done` every 20 ms until it holds or `timeoutMs` pass.
template <class Condition>
bool WaitFor(Condition done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A virtual X server that picks a free display and says which once it takes
// connections. Display() is empty when it did not start.
class VirtualDisplay {
public:
    VirtualDisplay() {
        testsupport::ProcessOptions options;
        options.program = "Xvfb";
        options.args = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
        if (!server_.Start(options)) return;
        WaitFor(
            [&] {
                const std::string& out = server_.Out();
                if (out.find('\n') == std::string::npos) return !server_.Running();
                display_ = ':' + out.substr(0, out.find('\n'));
                return true;
            },
            10000);
    }
    const std::string& Display() const { return display_; }
    std::string Errors() { return server_.Err(); }

private:
    testsupport::BackgroundProcess server_;
    std::string display_;
};

// The processor time (user and system) a running process has used so far, in
// seconds; nothing when it cannot be read.
inline std::optional<double> ProcessorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name (field 2) stands in parentheses and may hold blanks.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::vector<std::string> after;
    std::string field;
    while (fields >> field) after.push_back(field);
    // Field 3 (the state) is after[0]; utime and stime are fields 14 and 15.
    if (after.size() < 13) return std::nullopt;
    const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (std::stod(after[11]) + std::stod(after[12])) / ticksPerSecond;
}

// Context switches of every thread of a running process so far, voluntary and
// not: how often it was woken or put aside.
inline std::optional<double> WakeUps(pid_t pid) {
    std::error_code error;
    double total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line)) {
            for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
                if (line.rfind(field, 0) == 0) {
                    total += std::stod(line.substr(std::strlen(field)));
                    any = true;
                }
            }
        }
    }
    if (error || !any) return std::nullopt;
    return total;
}

// --- The score file ---

struct ScoreLine {
    std::int64_t score = 0;
    std::string name;  // as the game reads it back: without blanks around it
    friend bool operator==(const ScoreLine&, const ScoreLine&) = default;
};

constexpr int TableSize = 10;

inline std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The line the game writes for an entry: a blank, the number, blanks up to
// column 15, the name, CR LF.
inline std::string GameLine(std::int64_t score, const std::string& name) {
    std::string line = " " + std::to_string(score) + " ";
    line.append(14 - line.size() % 14, ' ');
    return line + name + "\r\n";
}

// Reads a score file strictly: exactly ten lines, each in the game's layout
// with a whole score from 0 up; nothing otherwise (and `problem` says why).
inline std::optional<std::vector<ScoreLine>> ParseGameScoreFile(const std::string& text,
                                                                std::string& problem) {
    std::vector<ScoreLine> table;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            problem = "a line without CR LF at byte " + std::to_string(at);
            return std::nullopt;
        }
        const std::string line = text.substr(at, end - at);
        if (line.find_first_of("\r\n") != std::string::npos) {
            problem = "a lone CR or LF in line " + std::to_string(table.size() + 1);
            return std::nullopt;
        }
        std::size_t digits = 1;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (line.size() < 14 || line[0] != ' ' || digits == 1 || digits > 8) {
            problem =
                "line " + std::to_string(table.size() + 1) + " is not in the game's layout: '" + line + "'";
            return std::nullopt;
        }
        ScoreLine entry;
        entry.score = std::stoll(line.substr(1, digits - 1));
        const std::string name = line.substr(14);
        if (GameLine(entry.score, name) != line + "\r\n") {
            problem =
                "line " + std::to_string(table.size() + 1) + " is not in the game's layout: '" + line + "'";
            return std::nullopt;
        }
        entry.name = TrimBlanks(name);
        table.push_back(entry);
        at = end + 2;
    }
    if (table.size() != TableSize) {
        problem = std::to_string(table.size()) + " lines instead of ten";
        return std::nullopt;
    }
    return table;
}

// The table before any game: ten entries of 0 with no name.
inline std::vector<ScoreLine> EmptyTable() { return std::vector<ScoreLine>(TableSize); }

// Whether `after` is what games can have made of `before`: best first, and
// every entry of `before` still there unless pushed out by better ones (an
// entry is only ever dropped from the bottom, by a score at least as high).
inline bool OnlyImproved(const std::vector<ScoreLine>& before, const std::vector<ScoreLine>& after,
                         std::string& problem) {
    for (std::size_t i = 1; i < after.size(); ++i) {
        if (after[i].score > after[i - 1].score) {
            problem = "entry " + std::to_string(i + 1) + " scores more than the one above it";
            return false;
        }
    }
    std::vector<ScoreLine> added = after;
    std::vector<ScoreLine> dropped;
    for (const ScoreLine& entry : before) {
        const auto found = std::find(added.begin(), added.end(), entry);
        if (found != added.end()) {
            added.erase(found);
        } else {
            dropped.push_back(entry);
        }
    }
    const std::int64_t lowest = after.empty() ? 0 : after.back().score;
    for (const ScoreLine& entry : dropped) {
        if (entry.score > lowest) {
            problem = "the entry " + std::to_string(entry.score) + " '" + entry.name +
                      "' was lost, though it beats the last entry";
            return false;
        }
    }
    return true;
}

inline std::string Describe(const std::vector<ScoreLine>& table) {
    std::string text;
    for (const ScoreLine& entry : table)
        text += "  " + std::to_string(entry.score) + " '" + entry.name + "'\n";
    return text;
}

// A level whose hero starts between traps: three steps into them end the game.
inline std::string TrapLevel() {
    std::string level = std::string(40, '#') + "\r\n";
    level += "#@%" + std::string(36, ' ') + "#\r\n";
    level += "#%" + std::string(37, ' ') + "#\r\n";
    for (int row = 4; row <= 21; ++row) level += "#" + std::string(38, ' ') + "#\r\n";
    level += std::string(40, '#') + "\r\n";
    return level + "Traps\r\n2,2\r\n20,38\r\n0\r\n";
}

}  // namespace reliability
