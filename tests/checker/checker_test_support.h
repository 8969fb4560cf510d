#pragma once
// What the checker's tests share: a fresh directory per test for the files
// they write, a small level that is right in every respect (so that a test
// changes one thing and looks for the one finding it earns), and a way to run
// the checker and read what it printed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/posix_game_files.h"
#include "checker/level_checker.h"

namespace checkertest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vormlin-checker-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = path_ / name;
        if (path.has_parent_path()) fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return path.string();
    }

private:
    fs::path path_;
};

// A level file's fields, written out with the line end chosen.
struct LevelText {
    std::vector<std::string> rows;
    std::string name = "Test";
    std::string heroStart = "2,2";
    std::string enemyStart = "20,37";
    std::string stars = "1";
    std::string lineEnd = "\r\n";
    std::string after;        // anything written behind the last field
    std::size_t lines = 100;  // how many of the lines to write: fewer cut the file short

    std::string Bytes() const {
        std::vector<std::string> all = rows;
        for (const std::string* field : {&name, &heroStart, &enemyStart, &stars}) all.push_back(*field);
        std::string bytes;
        for (std::size_t i = 0; i < all.size() && i < lines; ++i) bytes += all[i] + lineEnd;
        return bytes + after;
    }
    void Put(int row, int column, const std::string& text) {
        std::string& line = rows[static_cast<std::size_t>(row - 1)];
        const auto at = static_cast<std::size_t>(column - 1);
        line.resize(std::max(line.size(), at + text.size()));
        std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
    }
};

// Walls all round; the hero at row 2, column 2, a star at column 6 and the
// exit at column 8 of the same row; the enemy boxed in at row 20, column 37.
// Its one route: six presses of D.
inline LevelText PlainLevel() {
    LevelText level;
    level.rows.assign(22, "#" + std::string(38, ' ') + "#");
    level.rows.front() = std::string(40, '#');
    level.rows.back() = std::string(40, '#');
    level.Put(2, 2, "@");
    level.Put(2, 6, "*");
    level.Put(2, 8, "L");
    for (int row = 18; row <= 21; ++row) level.Put(row, 34, "######");
    level.Put(20, 37, "&");
    return level;
}

struct CheckRun {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines;

    // Whether a line begins with `path`, a colon and `rest` (or, with an empty
    // path, contains `rest`).
    bool Has(const std::string& path, const std::string& rest) const {
        for (const std::string& line : lines) {
            if (path.empty() ? line.find(rest) != std::string::npos : line.rfind(path + ":" + rest, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    int Count(const std::string& part) const {
        int count = 0;
        for (const std::string& line : lines) count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    std::string LastLine() const { return lines.empty() ? std::string() : lines.back(); }
};

inline CheckRun Check(const std::vector<std::string>& files, const checker::CheckOptions& options) {
    CheckRun run;
    std::ostringstream out;
    std::ostringstream err;
    host::common::PosixGameFiles gameFiles;
    run.status = checker::RunCheck(gameFiles, files, options, out, err);
    run.out = out.str();
    run.err = err.str();
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    return run;
}

inline CheckRun Check(const std::vector<std::string>& files, const std::string& solution = "") {
    checker::CheckOptions options;
    options.solutionPath = solution;
    return Check(files, options);
}

}  // namespace checkertest
